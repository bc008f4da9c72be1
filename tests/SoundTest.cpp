#include "platform/sound/Sound.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/ToneWave.h"
#include "src/Unit1.h"
#include "tests/Process.h"
#include "tests/ToneAnalysis.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto Deadline = 10s;

// The sounds the tests play: a tone of its own for each, 0.3 s long.
constexpr int LeftTone = 440;
constexpr int RightTone = 660;
constexpr int MiddleTone = 990;
constexpr int ThemeBellTone = 550;
constexpr int BuiltInTone = 880; // what the service plays when there is not even a theme bell
constexpr double ToneSeconds = 0.3;
constexpr int Tones[] = {LeftTone,      RightTone,       MiddleTone,      ThemeBellTone,
                         BuiltInTone,   ChimeNotes[0],   ChimeNotes[1],   ChimeNotes[2],
                         ChimeNotes[3], FanfareNotes[0], FanfareNotes[1], BellNote};

void WriteFile(const fs::path& Path, const std::vector<std::uint8_t>& Bytes) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
}

void WriteTone(const fs::path& Path, int Frequency) {
    WriteFile(Path, ToneWave(Frequency, static_cast<int>(ToneSeconds * 1000)));
}

// Plays to a PulseAudio server of the test's own, whose only sink is a null sink; a recorder
// writes what it mixes to a file in real time, silence included: the file is a recording and its
// length a clock. The sound theme is one of the test's own, whose bell has a tone of its own.
class Sound : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = fs::temp_directory_path() / ("SoundTest-" + std::to_string(getpid()));
        fs::create_directories(Dir / "home");
        fs::create_directories(Dir / "run");
        WriteTone(Dir / "left.wav", LeftTone);
        WriteTone(Dir / "right.wav", RightTone);
        WriteTone(Dir / "middle.wav", MiddleTone);
        WriteTone(ThemeBell(), ThemeBellTone);
        setenv("XDG_DATA_HOME", (Dir / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Dir / "data").c_str(), 1);
        const std::string Socket = (Dir / "run/native").string();
        const std::map<std::string, std::string> Private{
            {"HOME", (Dir / "home").string()}, {"XDG_RUNTIME_DIR", (Dir / "run").string()}};
        Server.emplace("pulseaudio",
                       std::vector<std::string>{
                           "-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                           "module-null-sink sink_name=out rate=48000 channels=2", "-L",
                           "module-native-protocol-unix auth-anonymous=1 socket=" + Socket},
                       Private);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Socket); }, Deadline))
            << "the sound server did not start";
        setenv("PULSE_SERVER", ("unix:" + Socket).c_str(), 1);
        Recorder.emplace("parec",
                         std::vector<std::string>{"-d", "out.monitor", "--raw", "--format=s16le",
                                                  "--rate=48000", "--channels=2",
                                                  "--latency-msec=5", Output().string()},
                         Private);
        ASSERT_TRUE(WaitFor([] { return TRecording::RecordedBytes() > 0; }, Deadline))
            << "the recorder did not start";
        // The program starts its sound service, which loads the module and opens the output,
        // before the first press; the suite does so too, so that its first press finds a
        // service as ready as the program's.
        const TRecording Warming;
        sndPlaySoundA(ThemeBell().c_str(), SND_ASYNC);
        Warming.AwaitTone(ThemeBellTone);
        Warming.Await(0);
    }
    static void TearDownTestSuite() {
        Recorder.reset();
        Server.reset();
        fs::remove_all(Dir);
    }

    static fs::path Output() { return Dir / "output.raw"; }
    static fs::path ThemeBell() { return Dir / "data/sounds/freedesktop/stereo/bell.wav"; }

    // What the device plays from the moment of construction on, as its left channel.
    class TRecording {
    public:
        TRecording() : FStart(RecordedBytes() / BytesPerFrame * BytesPerFrame) {}

        // Waits until Seconds have been played and the sound playing then has ended, and gives
        // what was played: a sound that starts late on a busy machine is heard whole.
        std::vector<std::int16_t> Await(double Seconds) const {
            const auto Wanted = static_cast<std::size_t>(Seconds * SampleRate);
            const auto Until = std::chrono::steady_clock::now() + Deadline;
            std::vector<std::int16_t> Samples = Recorded();
            while ((Samples.size() < Wanted || EndsSounding(Samples)) &&
                   std::chrono::steady_clock::now() < Until) {
                std::this_thread::sleep_for(10ms);
                Samples = Recorded();
            }
            EXPECT_GE(Samples.size(), Wanted) << "the device stopped playing";
            return Samples;
        }

        // Waits until Frequency sounds.
        void AwaitTone(int Frequency) const {
            const auto Until = std::chrono::steady_clock::now() + Deadline;
            while (std::chrono::steady_clock::now() < Until) {
                for (const TTone& Tone : TonesIn(Recorded(), Tones)) {
                    if (Tone.Frequency == Frequency) {
                        return;
                    }
                }
                std::this_thread::sleep_for(10ms);
            }
            ADD_FAILURE() << Frequency << " Hz never sounded";
        }

        static std::uintmax_t RecordedBytes() {
            std::error_code Error;
            const std::uintmax_t Size = fs::file_size(Output(), Error);
            return Error ? 0 : Size;
        }

    private:
        std::vector<std::int16_t> Recorded() const { return LeftChannel(Output(), FStart); }

        static bool EndsSounding(std::span<const std::int16_t> Samples) {
            return Samples.size() >= WindowFrames && ToneOf(Samples.last(WindowFrames), Tones) != 0;
        }

        std::uintmax_t FStart;
    };

    // Long enough for a whole sound and the silence after it.
    static constexpr double Listen = ToneSeconds + 0.2;

    static std::vector<int> PlayedBy(const char* Name) {
        return FrequenciesIn(Recorded(Name, Listen), Tones);
    }

    static std::vector<std::int16_t> Recorded(const char* Name, double Seconds) {
        const TRecording Recording;
        EXPECT_TRUE(sndPlaySoundA(Name, SND_ASYNC));
        return Recording.Await(Seconds);
    }

    static inline fs::path Dir;
    static inline std::optional<TChild> Server;
    static inline std::optional<TChild> Recorder;
};

TEST_F(Sound, EachButtonPlaysItsOwnSoundAndFurtherButtonsNone) {
    TForm1 Form(nullptr);
    Form.LeftSound = (Dir / "left.wav").string();
    Form.RightSound = (Dir / "right.wav").string();
    Form.MiddleSound = (Dir / "middle.wav").string();
    const struct {
        TMouseButton Button;
        std::vector<int> Expected;
    } Cases[] = {
        {mbLeft, {LeftTone}},     {mbRight, {RightTone}},
        {mbMiddle, {MiddleTone}}, {mbLeft, {LeftTone}}, // again, now from the cache
        {mbExtra1, {}},           {mbExtra2, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "button " << int{Case.Button});
        const TRecording Recording;
        Form.FormMouseDown(&Form, Case.Button, {}, 10, 10);
        const std::vector<TTone> Heard = TonesIn(Recording.Await(Listen), Tones);
        ASSERT_EQ(Heard.size(), Case.Expected.size());
        if (!Heard.empty()) {
            EXPECT_EQ(Heard[0].Frequency, Case.Expected[0]);
            EXPECT_NEAR(Heard[0].Seconds, ToneSeconds, 0.05);
        }
    }
}

// The sound cut off is a long one, so that a press that comes late on a busy machine still
// comes well before its end.
TEST_F(Sound, APressCutsOffTheSoundPlaying) {
    constexpr int LongMilliseconds = 3000;
    const fs::path Long = Dir / "long.wav";
    WriteFile(Long, ToneWave(LeftTone, LongMilliseconds));
    const TRecording Recording;
    sndPlaySoundA(Long.c_str(), SND_ASYNC);
    Recording.AwaitTone(LeftTone);
    sndPlaySoundA((Dir / "right.wav").c_str(), SND_ASYNC);
    const std::vector<TTone> Heard = TonesIn(Recording.Await(2 * Listen), Tones);
    ASSERT_EQ(Heard.size(), 2U);
    EXPECT_EQ(Heard[0].Frequency, LeftTone);
    EXPECT_LT(Heard[0].Seconds, LongMilliseconds / 1000.0 / 2);
    EXPECT_EQ(Heard[1].Frequency, RightTone);
    EXPECT_NEAR(Heard[1].Seconds, ToneSeconds, 0.05);
}

// Presses faster than an Ogg Vorbis sound decodes: each decode gives way to the newer press, and
// the worker is free for the next one, which plays whole after what still sounds of them.
TEST_F(Sound, APressCutsADecodeShort) {
    const fs::path Ogg = "/usr/share/sounds/freedesktop/stereo/complete.oga";
    if (!fs::exists(Ogg)) {
        GTEST_SKIP() << "needs the freedesktop sound theme";
    }
    // The newer press comes at every stage of the decode in turn.
    for (auto Delay = 0us; Delay < 3ms; Delay += 20us) {
        sndPlaySoundA(Ogg.c_str(), SND_ASYNC);
        std::this_thread::sleep_for(Delay);
        sndPlaySoundA((Dir / "left.wav").c_str(), SND_ASYNC);
    }
    const std::vector<TTone> Heard = TonesIn(Recorded((Dir / "right.wav").c_str(), Listen), Tones);
    ASSERT_FALSE(Heard.empty());
    EXPECT_EQ(Heard.back().Frequency, RightTone);
    EXPECT_NEAR(Heard.back().Seconds, ToneSeconds, 0.05);
}

// A file at another rate than the output's plays at its own pitch and length: a 1320 Hz tone of
// 0.3 s at 48 kHz, told to be at 24 kHz, is one of 660 Hz and 0.6 s.
TEST_F(Sound, AFilePlaysAtItsOwnRate) {
    std::vector<std::uint8_t> Wave = ToneWave(2 * RightTone, static_cast<int>(ToneSeconds * 1000));
    const auto Patch = [&](std::size_t Offset, std::uint32_t Value) {
        for (std::size_t Byte = 0; Byte < 4; ++Byte) {
            Wave[Offset + Byte] = static_cast<std::uint8_t>(Value >> (8 * Byte));
        }
    };
    Patch(24, SampleRate / 2);                 // frames a second
    Patch(28, SampleRate / 2 * BytesPerFrame); // bytes a second
    const fs::path Slow = Dir / "slow.wav";
    WriteFile(Slow, Wave);
    const std::vector<TTone> Heard = TonesIn(Recorded(Slow.c_str(), 2 * ToneSeconds + 0.3), Tones);
    ASSERT_EQ(Heard.size(), 1U);
    EXPECT_EQ(Heard[0].Frequency, RightTone);
    EXPECT_NEAR(Heard[0].Seconds, 2 * ToneSeconds, 0.05);
}

TEST_F(Sound, AChangedFileIsReadAgain) {
    const fs::path Changing = Dir / "changing.wav";
    WriteTone(Changing, LeftTone);
    EXPECT_EQ(PlayedBy(Changing.c_str()), std::vector{LeftTone});
    WriteTone(Changing, MiddleTone);
    EXPECT_EQ(PlayedBy(Changing.c_str()), std::vector{MiddleTone});
}

TEST_F(Sound, WhatCannotPlayGivesTheDefaultSound) {
    const fs::path Fifo = Dir / "fifo.wav";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    const fs::path Corrupt = Dir / "corrupt.wav";
    WriteFile(Corrupt, {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V', 'E'});
    const fs::path Empty = Dir / "empty.wav";
    WriteFile(Empty, {});
    for (const std::string& Name :
         {std::string("missing.wav"), std::string(), std::string("c:\\windows\\media\\unknown.wav"),
          Fifo.string(), Corrupt.string(), Empty.string(), Dir.string(),
          std::string("/dev/zero")}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(PlayedBy(Name.c_str()), std::vector{ThemeBellTone});
    }
}

// The theme's bell is looked up once, as the service starts; a bell that goes later gives way
// to a tone until it is back.
TEST_F(Sound, WithoutTheThemesBellATonePlays) {
    EXPECT_EQ(PlayedBy("missing.wav"), std::vector{ThemeBellTone});
    const fs::path Hidden = Dir / "bell.wav";
    fs::rename(ThemeBell(), Hidden);
    EXPECT_EQ(PlayedBy("missing.wav"), std::vector{BuiltInTone});
    fs::rename(Hidden, ThemeBell());
    EXPECT_EQ(PlayedBy("missing.wav"), std::vector{ThemeBellTone});
}

// Where no file of the name exists, each of the three default names has a sound of its own.
TEST_F(Sound, TheDefaultNamesPlayThreeDifferentBuiltInSounds) {
    const auto Energy = [](std::span<const std::int16_t> Samples, double From, double To) {
        double Sum = 0;
        for (auto I = static_cast<std::size_t>(From * SampleRate);
             I < static_cast<std::size_t>(To * SampleRate) && I < Samples.size(); ++I) {
            Sum += static_cast<double>(Samples[I]) * Samples[I];
        }
        return Sum;
    };

    EXPECT_EQ(FrequenciesIn(Recorded("c:\\windows\\media\\chimes.wav", 1.2), Tones),
              std::vector<int>(std::begin(ChimeNotes), std::end(ChimeNotes)));

    const std::vector<TTone> Fanfare =
        TonesIn(Recorded("c:\\windows\\media\\tada.wav", 1.2), Tones);
    ASSERT_EQ(Fanfare.size(), 2U);
    EXPECT_EQ(Fanfare[0].Frequency, FanfareNotes[0]);
    EXPECT_EQ(Fanfare[1].Frequency, FanfareNotes[1]);
    EXPECT_GT(Fanfare[1].Seconds, 3 * Fanfare[0].Seconds) << "short, then long";

    const std::vector<std::int16_t> Bell = Recorded("c:\\windows\\media\\ding.wav", 1.2);
    EXPECT_EQ(FrequenciesIn(Bell, Tones), std::vector{BellNote});
    // A struck bell is loud at once, then dies away.
    const std::vector<TTone> Heard = TonesIn(Bell, Tones);
    ASSERT_FALSE(Heard.empty());
    std::size_t Onset = 0;
    while (Onset < Bell.size() && std::abs(int{Bell[Onset]}) < 1000) {
        ++Onset;
    }
    const std::span<const std::int16_t> Struck = std::span(Bell).subspan(Onset);
    EXPECT_GT(Energy(Struck, 0, 0.1), 4 * Energy(Struck, 0.4, 0.5));
    EXPECT_GT(Energy(Struck, 0.4, 0.5), 0) << "still ringing";
}

// The service's worker and the threads of the libraries it plays through allocate from the
// program's main arena: an arena of their own would keep its slack resident.
TEST_F(Sound, ItsThreadsMakeNoArenaOfTheirOwn) {
    EXPECT_EQ(PlayedBy((Dir / "left.wav").c_str()), std::vector{LeftTone});
    char* Text = nullptr;
    std::size_t Size = 0;
    FILE* Out = open_memstream(&Text, &Size);
    ASSERT_NE(Out, nullptr);
    malloc_info(0, Out);
    std::fclose(Out);
    const std::string Info(Text, Size);
    std::free(Text);
    int Heaps = 0;
    for (std::size_t At = Info.find("<heap nr="); At != std::string::npos;
         At = Info.find("<heap nr=", At + 1)) {
        ++Heaps;
    }
    EXPECT_EQ(Heaps, 1) << Info;
}

} // namespace
