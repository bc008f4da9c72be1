/*
 * Checks how a sound name turns into the path of a file, or into one of the built-in sounds,
 * without playing anything. The fixture lays out a scratch tree of stub files and hands its two
 * data directories to ResolveSoundName and DefaultSoundFile as an argument. Relative names depend
 * on the working directory too, so the fixture moves the process there for each test and back
 * afterwards. BuiltInSoundFor gets a name and nothing else, so its test uses neither fixture nor
 * files.
 */
#include "platform/sound/SoundNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch directory as the working directory, with two sound themes as data directories:
// the user's first, the system's second.
class SoundNames : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        Root = fs::temp_directory_path() / ("SoundNamesTest-" + std::to_string(getpid()));
        fs::create_directories(Root);
        Previous = fs::current_path();
        fs::current_path(Root);
        // The order counts: a sound found in an earlier directory wins over the same sound in a
        // later one.
        DataDirs = {(Root / "user").string(), (Root / "system").string()};
    }
    void TearDown() override {
        // The working directory goes back first, so that the process isn't left in a directory
        // that has been removed.
        fs::current_path(Previous);
        fs::remove_all(Root);
    }

    // Four bytes do for content, as the expectations concern paths and nothing decodes the files.
    static void Touch(const fs::path& Path) {
        fs::create_directories(Path.parent_path());
        std::ofstream(Path) << "RIFF";
    }
    fs::path ThemeFile(const char* DataDir, const char* FileName) const {
        return Root / DataDir / "sounds/freedesktop/stereo" / FileName;
    }

    fs::path Root;
    fs::path Previous;
    std::vector<std::string> DataDirs;
};

TEST_F(SoundNames, FindsAliasesThemeSoundsAndFilesOrNothing) {
    for (const char* File : {"bell.wav", "dialog-warning.ogg"}) {
        Touch(ThemeFile("user", File));
    }
    for (const char* File : {"bell.oga", "message.wav", "message.oga", "complete.ogg"}) {
        Touch(ThemeFile("system", File));
    }
    // On Linux a backslash is an ordinary character in a file name, so the last entry makes one
    // file directly in Root, while "c:/windows/media/ding.wav" makes nested directories that start
    // with one called "c:".
    for (const char* File : {"boing.wav", "boing", "sounds/boing.wav", "c:/windows/media/ding.wav",
                             "sounds\\odd.wav"}) {
        Touch(Root / File);
    }
    fs::create_directories(Root / "folder");
    const std::string UserBell = ThemeFile("user", "bell.wav").string();
    const std::string Absolute = (Root / "boing.wav").string();

    // Expected is the exact spelling of the result: a relative name stays relative, and
    // backslashes become slashes only where no file has the name as given. The drive path gives
    // nothing even though its slashed form exists under Root.
    const struct {
        std::string Name;
        std::string Expected;
    } Cases[] = {
        {"SystemExclamation", ThemeFile("user", "dialog-warning.ogg").string()},
        {"SystemDefault", UserBell},
        {"bell", UserBell}, // the user's theme before the system's
        {"message", ThemeFile("system", "message.oga").string()}, // .oga before .wav
        {"complete", ThemeFile("system", "complete.ogg").string()},
        {"SystemQuestion", ""}, // an alias whose sound the theme lacks
        {"boing", "boing"},     // a bare name that is no theme sound, but a file
        {"boing.wav", "boing.wav"},
        {Absolute, Absolute},
        {"sounds\\boing.wav", "sounds/boing.wav"},
        {"sounds\\odd.wav", "sounds\\odd.wav"}, // a file named so, as it is
        {(Root / "sounds\\boing.wav").string(), (Root / "sounds/boing.wav").string()},
        {"c:\\windows\\media\\ding.wav", ""},
        {"folder", ""},
        {"missing.wav", ""},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ResolveSoundName(Case.Name, DataDirs), Case.Expected);
    }
    EXPECT_EQ(DefaultSoundFile(DataDirs), UserBell);
    // With no data directories there is no theme to search, and Root holds no file called "bell"
    // to fall back on.
    EXPECT_EQ(DefaultSoundFile({}), "");
    EXPECT_EQ(ResolveSoundName("bell", {}), "");
}

} // namespace

// The part after the last slash or backslash decides, with ".wav" optional. It has to match whole,
// so "dings.wav" is unknown, and a trailing backslash leaves an empty part that matches nothing.
TEST(BuiltInSoundFor, KnowsTheWindowsMediaNamesInAnyFolderAndCase) {
    const struct {
        const char* Name;
        std::optional<TBuiltInSound> Expected;
    } Cases[] = {
        {"c:\\windows\\media\\chimes.wav", TBuiltInSound::Chimes},
        {"c:\\windows\\media\\tada.wav", TBuiltInSound::Tada},
        {"c:\\windows\\media\\ding.wav", TBuiltInSound::Ding},
        {"C:\\WINDOWS\\Media\\CHORD.WAV", TBuiltInSound::Chord},
        {"/somewhere/notify.wav", TBuiltInSound::Notify},
        {"ding", TBuiltInSound::Ding},
        {"media/tada.Wav", TBuiltInSound::Tada},
        {"", std::nullopt},
        {".wav", std::nullopt},
        {"dings.wav", std::nullopt},
        {"ding.ogg", std::nullopt},
        {"c:\\windows\\media\\ding.wav\\", std::nullopt},
        {"c:\\windows\\media\\recycle.wav", std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(BuiltInSoundFor(Case.Name), Case.Expected) << Case.Name;
    }
}
