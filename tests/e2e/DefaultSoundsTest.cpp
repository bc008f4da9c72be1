// What a new user hears: the program with no settings file, its output going to a file through
// ALSA's file device, plays a sound of its own for each button.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Session.h"
#include "tests/TempDir.h"
#include "tests/ToneAnalysis.h"

namespace fs = std::filesystem;

namespace {

// The tones listened for: those of the built-in sounds.
constexpr int BuiltInNotes[] = {ChimeNotes[0],   ChimeNotes[1],   ChimeNotes[2], ChimeNotes[3],
                                FanfareNotes[0], FanfareNotes[1], BellNote};

// Whether process Pid holds File open: the file device keeps it open for as long as the output is.
bool HoldsOpen(pid_t Pid, const fs::path& File) {
    struct stat Wanted {};
    if (stat(File.c_str(), &Wanted) != 0) {
        return false;
    }
    std::error_code Error;
    for (fs::directory_iterator Entry("/proc/" + std::to_string(Pid) + "/fd", Error), End;
         !Error && Entry != End; Entry.increment(Error)) {
        struct stat Open {};
        if (stat(Entry->path().c_str(), &Open) == 0 && Open.st_dev == Wanted.st_dev &&
            Open.st_ino == Wanted.st_ino) {
            return true;
        }
    }
    return false;
}

// On X and on Wayland alike, and where cage runs it as its one application, as the login
// session does.
class DefaultSounds : public testing::TestWithParam<TSessionKind> {};

TEST_P(DefaultSounds, EachButtonPlaysASoundOfItsOwn) {
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    // Where cage runs the program as its application, the program is an unprivileged user's: it
    // reaches its copy, and writes the sound into a folder anyone may write to, beside the copy
    // rather than its own folder, whose modules it would then refuse.
    fs::permissions(Folder.Path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    fs::create_directory(Folder.Path() / "sound");
    fs::permissions(Folder.Path() / "sound", fs::perms::all);
    const fs::path Audio = Folder.Path() / "sound" / "audio.raw";

    TSession Server(GetParam());
    if (!Server.StartFailure().empty()) {
        GTEST_SKIP() << Server.StartFailure();
    }
    TPimzel Pimzel(Server, SoundToFile(Folder.Path(), Audio), Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");

    const struct {
        unsigned Button;
        std::vector<int> Notes;
    } Cases[] = {
        {1, {std::begin(ChimeNotes), std::end(ChimeNotes)}},
        {3, {std::begin(FanfareNotes), std::end(FanfareNotes)}},
        {2, {BellNote}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "button " << Case.Button);
        // The output opens the file afresh for each sound and closes it a little after the end.
        fs::remove(Audio);
        Server.Click(Case.Button);
        std::vector<std::int16_t> Played;
        const auto Over = [&] {
            if (!fs::exists(Audio) || HoldsOpen(Pimzel.Process().Pid(), Audio)) {
                return false;
            }
            Played = LeftChannel(Audio);
            return std::ranges::any_of(Played, [](std::int16_t Sample) { return Sample != 0; });
        };
        ASSERT_TRUE(WaitFor(Over, 30s)) << "no sound played to its end";
        EXPECT_EQ(FrequenciesIn(Played, BuiltInNotes), Case.Notes);
    }

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
}

INSTANTIATE_TEST_SUITE_P(Sessions, DefaultSounds,
                         testing::Values(XSessionOf(), WaylandSessionOf(TCompositor::Weston),
                                         WaylandSessionOf(TCompositor::Cage)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

} // namespace
