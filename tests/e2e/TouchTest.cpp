// The program on a touch screen: kwin nested in Xvfb, fingers put down through kwin's fake input.
// Kwin turns touches into pointer events for a client that takes no touch, so the program's own
// touch events are read from the Wayland library's trace of what it received. The press is
// heard: with no settings file the left button plays the built-in chime, which ALSA's file device
// writes to a file.
#include <gtest/gtest.h>

#include <sstream>

#include "FakeTouch.h"
#include "Session.h"
#include "tests/TempDir.h"
#include "tests/ToneAnalysis.h"

namespace fs = std::filesystem;

namespace {

// The tones listened for: those of the built-in sounds.
constexpr int BuiltInNotes[] = {ChimeNotes[0],   ChimeNotes[1],   ChimeNotes[2], ChimeNotes[3],
                                FanfareNotes[0], FanfareNotes[1], BellNote};

// Lines of the trace that tell of events of Kind (say "wl_touch") named Name (say "down").
int Received(const std::string& Trace, const std::string& Kind, const std::string& Name) {
    std::istringstream Lines(Trace);
    int Count = 0;
    for (std::string Line; std::getline(Lines, Line);) {
        const auto At = Line.find(Kind + "@");
        Count += At != std::string::npos && Line.find("." + Name + "(", At) != std::string::npos &&
                 Line.find("-> ") == std::string::npos;
    }
    return Count;
}

// Kwin, with XWayland or without, and a copy of the program that finds no settings file.
class OnKWin : public testing::Test {
protected:
    explicit OnKWin(bool WithXWayland)
        : Server({.Compositor = TCompositor::Kwin, .WithXWayland = WithXWayland}),
          Program(CopyPimzelTo(Folder.Path())), Audio(Folder.Path() / "audio.raw") {}

    void SetUp() override {
        if (!Compositor.StartFailure().empty()) {
            GTEST_SKIP() << Compositor.StartFailure();
        }
    }

    // Its output goes to Audio.
    std::map<std::string, std::string> Heard(std::map<std::string, std::string> Environment) {
        Environment.merge(SoundToFile(Folder.Path(), Audio));
        return Environment;
    }

    // Whether the chime has been played to its end.
    bool ChimePlayed() const {
        return fs::exists(Audio) &&
               FrequenciesIn(LeftChannel(Audio), BuiltInNotes) ==
                   std::vector<int>(std::begin(ChimeNotes), std::end(ChimeNotes));
    }

    // The first finger down at 300, 200 and moved to 340, 200, a second one down and moved
    // meanwhile at 700, 500, both lifted; true once the first finger's two places are painted.
    bool TwoFingers(TFakeTouch& Finger) {
        Finger.Down(0, 300, 200);
        Finger.Frame();
        if (!WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; })) {
            ADD_FAILURE() << "the finger's place is not painted";
            return false;
        }
        Finger.Down(1, 700, 500);
        Finger.Frame();
        Finger.Motion(1, 720, 500);
        Finger.Motion(0, 340, 200);
        Finger.Frame();
        if (!WaitFor([&] { return Server.PixelAt(340, 200) == clWhite; })) {
            ADD_FAILURE() << "the finger's motion is not painted";
            return false;
        }
        Finger.Up(1);
        Finger.Up(0);
        Finger.Frame();
        EXPECT_EQ(Server.PixelAt(700, 500), clBtnFace) << "the second finger painted";
        EXPECT_EQ(Server.PixelAt(720, 500), clBtnFace);
        return true;
    }

    TSession Server;
    TWaylandCompositor& Compositor = Server.Compositor();
    const TTempDir Folder;
    const std::string Program;
    const fs::path Audio;
};

class KWin : public OnKWin {
protected:
    KWin() : OnKWin(false) {}
};

class KWinWithXWayland : public OnKWin {
protected:
    KWinWithXWayland() : OnKWin(true) {}
};

TEST_F(KWin, TheFirstFingerPaintsAndPressesTheLeftButtonThroughTheProgramsOwnTouchEvents) {
    // The trace of every message the program gets, on its stderr.
    TPimzel Pimzel(Server, Heard({{"WAYLAND_DEBUG", "client"}}), Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    TFakeTouch Finger(Compositor.Socket());
    ASSERT_EQ(Finger.Failure(), "");
    ASSERT_TRUE(TwoFingers(Finger));
    EXPECT_TRUE(WaitFor([&] { return ChimePlayed(); }, 30s)) << "the left button's sound";

    EXPECT_TRUE(WaitFor([&] { return Received(Pimzel.Log(), "wl_touch", "up") == 2; }))
        << "the lifts came as touches";
    const std::string Trace = Pimzel.Log();
    EXPECT_EQ(Received(Trace, "wl_touch", "down"), 2) << "the touches came as touches";
    EXPECT_EQ(Received(Trace, "wl_pointer", "button"), 0)
        << "the compositor made the touch a click";
}

// On X11 the X server turns the first finger into the core pointer's motions and button 1.
TEST_F(KWinWithXWayland, OnX11TheServerMakesTheFirstFingerTheMouse) {
    std::string Display;
    ASSERT_TRUE(WaitFor([&] { return !(Display = Compositor.XWaylandDisplay()).empty(); }))
        << "kwin started no XWayland";
    TPimzel Pimzel(
        Server, Heard({{"DISPLAY", Display}, {"WAYLAND_DISPLAY", ""}, {"PIMZEL_BACKEND", "x11"}}),
        Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    TFakeTouch Finger(Compositor.Socket());
    ASSERT_EQ(Finger.Failure(), "");
    ASSERT_TRUE(TwoFingers(Finger));
    EXPECT_TRUE(WaitFor([&] { return ChimePlayed(); }, 30s)) << "the left button's sound";
}

} // namespace
