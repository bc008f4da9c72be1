// What the program does with whatever a user gives it as settings and sounds: it always comes up,
// draws, plays a sound where it can and ends on Alt+F4.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Session.h"
#include "platform/sound/ToneWave.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::vector<std::uint8_t>& Data) {
    return {Data.begin(), Data.end()};
}

// Bytes without structure but the same on every run, so that a failure can be repeated.
std::string Garbage(std::size_t Size) {
    std::string Text(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I) {
        // The cast keeps the low eight bits: byte 0 is 0, and byte 1 is 187, from 2654435761 >> 13
        // = 324027.
        Text[I] = static_cast<char>((I * 2654435761u) >> 13);
    }
    return Text;
}

void Sparse(const fs::path& File, std::uintmax_t Size) {
    // The temporary stream creates the file and closes it at once, since resize_file needs one
    // that exists. The added length reads as zeros and takes little disk space where the file
    // system supports holes.
    std::ofstream{File};
    fs::resize_file(File, Size);
}

// The settings file naming Sound as the left button's.
std::string LeftIs(const fs::path& Sound) {
    return "[Sound]\nleft=" + Sound.string() + "\n";
}

struct TCase {
    const char* Name;
    // Puts the settings file (and what it names) beside the program in Folder.
    std::function<void(const TTempDir& Folder)> Prepare;
    // Whether ALSA has a device (a file) to play on.
    bool Audible = true;
};

// Shared by both suites. "Missing" or "Fifo" may stand in each, as the suite's prefix tells them
// apart.
std::string UnitTestName(const testing::TestParamInfo<TCase>& Info) {
    return Info.param.Name;
}

class BadInput : public testing::TestWithParam<TCase> {};

TEST_P(BadInput, NeverStopsTheProgram) {
    const TTempDir Folder;
    // The program runs from a copy in the test's own folder, so the settings Prepare puts there
    // are the ones beside it. Prepare must run before the program starts.
    const std::string Program = CopyPimzelTo(Folder.Path());
    GetParam().Prepare(Folder);
    const fs::path Audio = Folder.Path() / "audio.raw";

    TSession Server;
    // Done before the start, so that the resting pointer is away from the two places whose pixels
    // are read below.
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    TPimzel Pimzel(Server, GetParam().Audible ? SoundToFile(Folder.Path(), Audio) : QuietSound(),
                   Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");

    Server.MoveTo(200, 200);
    Server.Click(1);
    // A second motion after the press: if the press left the program stuck on the sound, this
    // circle would not appear and the wait would run out.
    Server.MoveTo(300, 300);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(300, 300) == clWhite; }))
        << "drawing goes on after the press";
    // Needs no wait of its own, as this motion came before the one just seen.
    EXPECT_EQ(Server.PixelAt(200, 200), clWhite);

    // Opens the file afresh on each try, as it grows while the program plays. A file that is
    // missing or holds only zeros, which is silence, gives false. The audible rows with an
    // unusable sound file expect a sound too.
    const auto Sounded = [&] {
        std::ifstream File(Audio, std::ios::binary);
        char Sample = 0;
        while (File.get(Sample)) {
            if (Sample != 0) {
                return true;
            }
        }
        return false;
    };
    if (GetParam().Audible) {
        EXPECT_TRUE(WaitFor(Sounded, 10s)) << "the press played a sound";
    } else {
        // That nothing comes cannot be waited for, so the test gives it a fixed time.
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(fs::exists(Audio));
    }

    Server.Key("F4", {"Alt_L"});
    // A program that hangs gives no status and one that fails gives another, so comparing with 0
    // catches both.
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadInput,
    testing::Values(
        TCase{"Missing", [](const TTempDir&) {}},
        TCase{"Empty", [](const TTempDir& F) { F.Write("pimzel.ini", ""); }},
        TCase{"Garbage", [](const TTempDir& F) { F.Write("pimzel.ini", Garbage(100000)); }},
        TCase{"HundredMegabytes",
              [](const TTempDir& F) { Sparse(F.Path() / "pimzel.ini", 100 << 20); }},
        TCase{"Directory",
              [](const TTempDir& F) { fs::create_directory(F.Path() / "pimzel.ini"); }},
        TCase{"Fifo", [](const TTempDir& F) { mkfifo((F.Path() / "pimzel.ini").c_str(), 0600); }},
        TCase{"Utf16",
              [](const TTempDir& F) {
                  const std::string Text = LeftIs(F.Write("tone.wav", Bytes(ToneWave(440, 300))));
                  // The byte order mark of little-endian UTF-16. Each byte of the text then gets a
                  // zero after it, '[' becoming 5B 00, which is right only for ASCII text.
                  std::string Wide = "\xFF\xFE";
                  for (const char C : Text) {
                      Wide += C;
                      Wide += '\0';
                  }
                  F.Write("pimzel.ini", Wide);
              }},
        TCase{"Unreadable",
              [](const TTempDir& F) {
                  // The mode is taken away only after the file is written. A test run as root can
                  // still read it.
                  chmod(F.Write("pimzel.ini", "[Sound]\nleft=x\n").c_str(), 0);
              }}),
    UnitTestName);

INSTANTIATE_TEST_SUITE_P(
    Sounds, BadInput,
    testing::Values(
        TCase{"Missing",
              [](const TTempDir& F) { F.Write("pimzel.ini", LeftIs(F.Path() / "none.wav")); }},
        TCase{"Empty",
              [](const TTempDir& F) { F.Write("pimzel.ini", LeftIs(F.Write("empty.wav", ""))); }},
        TCase{"Corrupt",
              [](const TTempDir& F) {
                  F.Write("pimzel.ini", LeftIs(F.Write("corrupt.wav", Garbage(50000))));
              }},
        TCase{"TruncatedHeader",
              [](const TTempDir& F) {
                  // A plain PCM header is 44 bytes long, so 30 bytes end inside the format chunk,
                  // before any samples.
                  const std::string Wave = Bytes(ToneWave(440, 300)).substr(0, 30);
                  F.Write("pimzel.ini", LeftIs(F.Write("cut.wav", Wave)));
              }},
        TCase{"Directory",
              [](const TTempDir& F) {
                  fs::create_directory(F.Path() / "folder.wav");
                  F.Write("pimzel.ini", LeftIs(F.Path() / "folder.wav"));
              }},
        TCase{"Fifo",
              [](const TTempDir& F) {
                  // Opening a FIFO to read normally blocks until a writer opens it, and none does
                  // here.
                  mkfifo((F.Path() / "pipe.wav").c_str(), 0600);
                  F.Write("pimzel.ini", LeftIs(F.Path() / "pipe.wav"));
              }},
        TCase{"DevZero", [](const TTempDir& F) { F.Write("pimzel.ini", LeftIs("/dev/zero")); }},
        TCase{"TwoHundredMegabytes",
              [](const TTempDir& F) {
                  Sparse(F.Path() / "huge.wav", 200 << 20);
                  F.Write("pimzel.ini", LeftIs(F.Path() / "huge.wav"));
              }},
        TCase{"NoAudioDevice", [](const TTempDir&) {}, false}),
    UnitTestName);

} // namespace
