// The program on a touch screen: kwin nested in Xvfb, a finger put down through kwin's fake input.
// Kwin turns touches into pointer events for a client that takes no touch, so the program's own
// touch events are read from the Wayland library's trace of what it received.
#include <gtest/gtest.h>

#include <sstream>

#include "FakeTouch.h"
#include "WaylandSession.h"

namespace {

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

class KWin : public testing::Test {
protected:
    KWin() : Compositor(Server, TCompositor::KWin) {}

    void SetUp() override {
        if (!Compositor.StartFailure().empty()) {
            GTEST_SKIP() << Compositor.StartFailure();
        }
    }

    TXServer Server;
    TWaylandCompositor Compositor;
};

TEST_F(KWin, TheFirstFingerPaintsThroughTheProgramsOwnTouchEvents) {
    // The trace of every message the program gets, on its stderr.
    TWaylandPimzel Pimzel(Server, Compositor, {{"WAYLAND_DEBUG", "client"}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    TFakeTouch Finger(Compositor.Socket());
    ASSERT_EQ(Finger.Failure(), "");

    Finger.Down(0, 300, 200);
    Finger.Frame();
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }))
        << "the finger's place is not painted";
    // A second finger, while the first is down, does nothing.
    Finger.Down(1, 700, 500);
    Finger.Frame();
    Finger.Motion(1, 720, 500);
    Finger.Motion(0, 340, 200);
    Finger.Frame();
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(340, 200) == clWhite; }))
        << "the finger's motion is not painted";
    Finger.Up(1);
    Finger.Up(0);
    Finger.Frame();
    EXPECT_EQ(Server.PixelAt(700, 500), clBtnFace) << "the second finger painted";
    EXPECT_EQ(Server.PixelAt(720, 500), clBtnFace);

    EXPECT_TRUE(WaitFor([&] { return Received(Pimzel.Log(), "wl_touch", "up") == 2; }))
        << "the lifts came as touches";
    const std::string Trace = Pimzel.Log();
    EXPECT_EQ(Received(Trace, "wl_touch", "down"), 2) << "the touches came as touches";
    EXPECT_EQ(Received(Trace, "wl_pointer", "button"), 0)
        << "the compositor made the touch a click";
}

} // namespace
