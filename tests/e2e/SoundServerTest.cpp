// The real program against a sound server of the test's own (PulseAudio) whose sink and life the
// test controls, and without any server at all: it never ends or makes noise over it, and the
// first press after a sink or the server is back plays.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "PrivateSoundServer.h"
#include "Session.h"
#include "platform/sound/ToneWave.h"
#include "tests/TempDir.h"
#include "tests/ToneAnalysis.h"

namespace fs = std::filesystem;

namespace {

constexpr int LeftTone = 440;
constexpr int Tones[] = {LeftTone};

// Each test on both servers: true for PipeWire.
class SoundServer : public testing::TestWithParam<bool> {
protected:
    SoundServer() : FServer(GetParam(), FFolder.Path()) {
        const std::vector<std::uint8_t> Wave = ToneWave(LeftTone, 300);
        FFolder.Write("tone.wav", std::string(Wave.begin(), Wave.end()));
        FFolder.Write("pimzel.ini", "[Sound]\nleft=" + (FFolder.Path() / "tone.wav").string());
    }

    void LaunchPimzel() {
        std::map<std::string, std::string> Environment = FServer.Environment();
        // No sound card either: whatever the server does not play stays silent.
        Environment["ALSA_CONFIG_PATH"] = "/dev/null";
        FPimzel.emplace(FX, Environment, CopyPimzelTo(FFolder.Path()));
    }
    void StartPimzel() {
        LaunchPimzel();
        ASSERT_EQ(FPimzel->WaitUntilShown(), "");
    }

    // Whether a click of the left button is heard on the sink.
    bool ClickIsHeard() {
        const fs::path File = FFolder.Path() / ("heard-" + std::to_string(++FRecordings) + ".raw");
        const std::unique_ptr<TChild> Recorder = FServer.Record(File);
        if (Recorder == nullptr) {
            ADD_FAILURE() << "the recorder did not start";
            return false;
        }
        FX.Click(1);
        return WaitFor([&] { return !FrequenciesIn(LeftChannel(File), Tones).empty(); }, 10s);
    }

    // A click that nothing can play: the program takes it and goes on drawing.
    void ClickUnheard() {
        FX.Click(1);
        FX.MoveTo(100 + 30 * FRecordings, 100);
        EXPECT_TRUE(WaitFor([&] { return FX.PixelAt(100 + 30 * FRecordings, 100) == clWhite; }))
            << "drawing goes on";
        ++FRecordings;
        EXPECT_TRUE(FPimzel->Process().Running()) << FPimzel->Log();
    }

    // Whether the program has a file whose name holds Name mapped.
    bool Maps(std::string_view Name) {
        std::ifstream Mappings("/proc/" + std::to_string(FPimzel->Process().Pid()) + "/maps");
        for (std::string Line; std::getline(Mappings, Line);) {
            if (Line.find(Name) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    void TearDown() override {
        if (FPimzel) {
            FX.Key("F4", {"Alt_L"});
            EXPECT_EQ(FPimzel->Process().WaitForExit(10s), 0) << FPimzel->Log();
            EXPECT_EQ(FPimzel->Log(), "");
        }
    }

    const TTempDir FFolder;
    TSoundServer FServer;
    TSession FX;
    std::optional<TPimzel> FPimzel;
    int FRecordings = 0;
};

TEST_P(SoundServer, WithoutASinkPressesAreSilentUntilOneComes) {
    ASSERT_TRUE(FServer.Start());
    StartPimzel();
    ClickUnheard();
    ASSERT_TRUE(FServer.AddSink());
    EXPECT_TRUE(ClickIsHeard());
}

TEST_P(SoundServer, ASinkThatGoesAndComesBack) {
    ASSERT_TRUE(FServer.Start());
    ASSERT_TRUE(FServer.AddSink());
    StartPimzel();
    EXPECT_TRUE(ClickIsHeard());
    ASSERT_TRUE(FServer.RemoveSink());
    ClickUnheard();
    ASSERT_TRUE(FServer.AddSink());
    EXPECT_TRUE(ClickIsHeard()) << "the first press after the sink is back";
}

// alsa-lib is loaded only once a press finds no server, and stays loaded once it is.
TEST_P(SoundServer, AServerKilledAndStartedAgain) {
    ASSERT_TRUE(FServer.Start());
    ASSERT_TRUE(FServer.AddSink());
    StartPimzel();
    EXPECT_TRUE(ClickIsHeard());
    EXPECT_FALSE(Maps("libasound.so")) << "with a server answering";
    FServer.Kill();
    ClickUnheard();
    EXPECT_TRUE(WaitFor([&] { return Maps("libasound.so"); }, 10s)) << "with no server";
    ASSERT_TRUE(FServer.Start());
    ASSERT_TRUE(FServer.AddSink());
    EXPECT_TRUE(ClickIsHeard()) << "the first press after the server is back";
}

// While nothing sounds, the program keeps its output ready without a single wake-up: not before
// the first press, whose output is made after the first frame, nor once a sound has ended. Each
// span is longer than the program's longest wait for the server to answer.
TEST_P(SoundServer, IdleItNeverWakes) {
    constexpr auto Span = 4s;
    const auto Switches = [&] {
        return ReadProcessStats(FPimzel->Process().Pid()).ContextSwitches;
    };
    ASSERT_TRUE(FServer.Start());
    ASSERT_TRUE(FServer.AddSink());
    StartPimzel();
    ASSERT_TRUE(WaitFor([&] { return Maps("pimzel-sound.so"); }, 10s));
    // The output is made and the sounds decoded a moment after the module is loaded.
    std::this_thread::sleep_for(500ms);
    const long long BeforeAnyPress = Switches();
    std::this_thread::sleep_for(Span);
    EXPECT_EQ(Switches() - BeforeAnyPress, 0) << "before any press";

    EXPECT_TRUE(ClickIsHeard());
    // The tone and the output's rest after it.
    std::this_thread::sleep_for(1500ms);
    const long long AfterASound = Switches();
    std::this_thread::sleep_for(Span);
    EXPECT_EQ(Switches() - AfterASound, 0) << "after a sound";
}

// The sound libraries start loading only once the first frame is on the screen: a press at that
// moment waits for them and is heard all the same.
TEST_P(SoundServer, APressAtTheFirstFrameIsHeard) {
    ASSERT_TRUE(FServer.Start());
    ASSERT_TRUE(FServer.AddSink());
    const fs::path File = FFolder.Path() / "first.raw";
    const std::unique_ptr<TChild> Recorder = FServer.Record(File);
    ASSERT_NE(Recorder, nullptr) << "the recorder did not start";
    LaunchPimzel();
    // The press comes the moment the window is on the screen, before it is even painted.
    ASSERT_TRUE(WaitFor([&] {
        XWindowAttributes Attributes{};
        const std::optional<Window> Handle = FPimzel->Handle();
        return Handle && XGetWindowAttributes(FX.Connection(), *Handle, &Attributes) != 0 &&
               Attributes.map_state == IsViewable;
    }));
    FX.Click(1);
    ASSERT_EQ(FPimzel->WaitUntilShown(), "");
    EXPECT_TRUE(WaitFor([&] { return !FrequenciesIn(LeftChannel(File), Tones).empty(); }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "PipeWire" : "PulseAudio";
                         });

// The children of this process now: where anything the program starts ends up once the program
// is gone, this process being their reaper.
std::set<pid_t> Children() {
    std::set<pid_t> Found;
    for (const auto& Entry : fs::directory_iterator("/proc")) {
        std::ifstream Stat(Entry.path() / "stat");
        std::string Pid, Name, State;
        pid_t Parent = 0;
        // The name is in parentheses and has no spaces for the programs looked for here.
        if (Stat >> Pid >> Name >> State >> Parent && Parent == getpid()) {
            Found.insert(std::stoi(Pid));
        }
    }
    return Found;
}

// With neither a sound server nor a session bus, nor a sound card, presses are silent, nothing
// is written to stderr, and no program is started: not a server, not a bus.
TEST(NoSoundServer, SilentQuietAndStartsNothing) {
    const TTempDir Folder;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Programs a library might start, found first on the PATH: each leaves a mark.
    const fs::path Bin = Folder.Path() / "bin";
    fs::create_directories(Bin);
    for (const char* Program : {"dbus-launch", "dbus-daemon", "pulseaudio", "pipewire"}) {
        const fs::path Script = Folder.Write(
            Bin / Program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-$(basename \"$0\")\"\n");
        fs::permissions(Script, fs::perms::owner_all);
    }
    // The program's own view: no server named, none where one would be, no bus.
    unsetenv("PULSE_SERVER");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("ALSA_CONFIG_PATH");
    fs::create_directories(Folder.Path() / "run");
    const std::map<std::string, std::string> Environment{
        {"PATH", Bin.string() + ":" + std::getenv("PATH")},
        {"XDG_RUNTIME_DIR", (Folder.Path() / "run").string()},
        {"HOME", Folder.Path().string()}};

    TSession X;
    const std::set<pid_t> Before = Children();
    {
        TPimzel Pimzel(X, Environment, CopyPimzelTo(Folder.Path()));
        ASSERT_EQ(Pimzel.WaitUntilShown(), "");
        for (const unsigned Button : {1U, 3U, 2U, 1U}) {
            X.Click(Button);
        }
        X.MoveTo(50, 50);
        EXPECT_TRUE(WaitFor([&] { return X.PixelAt(50, 50) == clWhite; })) << "drawing goes on";
        // Long enough for every press to have tried the server and the card.
        std::this_thread::sleep_for(1s);
        X.Key("F4", {"Alt_L"});
        EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
        EXPECT_EQ(Pimzel.Log(), "");
    }
    for (const auto& Mark : fs::directory_iterator(Bin)) {
        EXPECT_FALSE(Mark.path().filename().string().starts_with("started-"))
            << Mark.path().filename();
    }
    EXPECT_EQ(Children(), Before) << "a program the sound libraries started outlived Pimzel";
}

} // namespace
