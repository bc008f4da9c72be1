// A settings file that is huge, sparse or endless holds the first frame back no longer than a
// small one: only its first bytes are read, and only once for all three keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Session.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

// Far above what a start costs, far below the seconds that reading 4 GiB three times takes.
constexpr auto Slack = 1s;
constexpr std::uintmax_t FourGiB = std::uintmax_t{4} << 30;

struct TCase {
    const char* Name;
    // Puts the settings file in the user's configuration folder Config.
    std::function<void(const fs::path& Config)> Prepare;
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// From the start of a copy of the program, whose user configuration folder Prepare fills, to its
// window shown.
TClock::duration TimeToShown(const std::function<void(const fs::path& Config)>& Prepare) {
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    const fs::path Config = Folder.Path() / "config";
    fs::create_directories(Config / "pimzel");
    Prepare(Config / "pimzel" / "pimzel.ini");

    TSession Server;
    const auto Started = TClock::now();
    TPimzel Pimzel(Server, {{"XDG_CONFIG_HOME", Config.string()}}, Program);
    EXPECT_EQ(Pimzel.WaitUntilShown(), "");
    const auto Shown = TClock::now() - Started;
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
    return Shown;
}

class HostileSettingsFile : public testing::TestWithParam<TCase> {};

TEST_P(HostileSettingsFile, LeavesTheFirstFramePrompt) {
    const auto Plain =
        TimeToShown([](const fs::path& File) { std::ofstream(File) << "[Sound]\nleft=a.wav\n"; });
    const auto Hostile = TimeToShown(GetParam().Prepare);
    EXPECT_LT(Hostile, Plain + Slack)
        << "shown after " << std::chrono::duration<double>(Hostile).count() << " s, against "
        << std::chrono::duration<double>(Plain).count() << " s with a small file";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsFile,
                         testing::Values(TCase{"SparseFourGiB",
                                               [](const fs::path& File) {
                                                   std::ofstream(File) << "[Sound]\nleft=a.wav\n";
                                                   fs::resize_file(File, FourGiB);
                                               }},
                                         TCase{"SparseFourGiBWithoutLineEnds",
                                               [](const fs::path& File) {
                                                   std::ofstream(File) << "[Sound]\nleft=";
                                                   fs::resize_file(File, FourGiB);
                                               }},
                                         TCase{"DevZeroByLink",
                                               [](const fs::path& File) {
                                                   fs::create_symlink("/dev/zero", File);
                                               }}),
                         [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

} // namespace
