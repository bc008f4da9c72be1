// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "ExpectedPixels.h"
#include "Session.h"

namespace {

// Whether the circle of a motion to (X, Y) is on the screen, whole.
bool CircleAt(TXServer& Server, int X, int Y) {
    const TRect Area{X - 10, Y - 10, X + 10, Y + 10};
    return ScreenIn(Server, Area) == ExpectedCircle(X, Y, 1, Area);
}

// With and without a window manager; what the window shows is the same in every session
// (BehaviourTest).
class MainWindow : public testing::TestWithParam<TWindowManager> {
protected:
    MainWindow() : Server(1280, 800, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }
    TSession Server;
};

TEST_P(MainWindow, TakesTheWholeScreenWithoutDecorations) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const Window Handle = *Pimzel.Handle();

    // The window's outermost frame (the window manager's, where there is one) is the screen.
    Window Outer = Handle;
    for (;;) {
        Window Root = 0;
        Window Parent = 0;
        Window* Children = nullptr;
        unsigned Count = 0;
        XQueryTree(Server.Connection(), Outer, &Root, &Parent, &Children, &Count);
        XFree(Children);
        if (Parent == Root) {
            break;
        }
        Outer = Parent;
    }
    XWindowAttributes Frame;
    XGetWindowAttributes(Server.Connection(), Outer, &Frame);
    XWindowAttributes Client;
    XGetWindowAttributes(Server.Connection(), Handle, &Client);
    EXPECT_EQ(Frame.x, 0);
    EXPECT_EQ(Frame.y, 0);
    EXPECT_EQ(Client.width, Server.Width()) << "no border or caption takes room";
    EXPECT_EQ(Client.height, Server.Height());
}

TEST(Start, WhereTheWaylandCompositorCannotBeReachedTakesTheXDisplayQuietly) {
    TSession Server;
    TPimzel Pimzel(Server, {{"WAYLAND_DISPLAY", "pimzel-no-such-compositor"}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    EXPECT_EQ(Pimzel.Log(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MainWindow,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

// A monitor switched to a larger mode while the program runs, as a kiosk's screen is set up
// after the session started: the window covers the new screen whole, by itself where there is no
// window manager to do it.
class GrowingScreen : public testing::TestWithParam<TWindowManager> {
protected:
    GrowingScreen() : Server(1920, 1080, GetParam()) {
        Server.ResizeScreen(1280, 720);
        // Far from the area to come, which the circle under the pointer would reach into.
        Server.MoveTo(100, 100);
    }
    TSession Server;
};

TEST_P(GrowingScreen, IsCoveredPaintedOnAndEndsOnAltF4) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.ResizeScreen(1920, 1080);
    const auto GrownAreaIsGrey = [&] {
        const std::vector<TColor> Screen = Server.Screen();
        for (int Y = 0; Y < 1080; Y += 9) {
            for (int X = Y < 720 ? 1280 : 0; X < 1920; X += 9) {
                if (!(Screen[static_cast<std::size_t>(Y * 1920 + X)] == clBtnFace)) {
                    return false;
                }
            }
        }
        return true;
    };
    ASSERT_TRUE(WaitFor(GrownAreaIsGrey, 10s)) << "the new area shows the root window";

    Server.MoveTo(1700, 950);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(1700, 950) == clWhite; }));
    EXPECT_TRUE(CircleAt(Server, 1700, 950));
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0) << "Alt+F4 over the new area";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, GrowingScreen,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

// Far more motions than any mouse makes pile up in the server while the program cannot run (as
// on a machine that stalls it): the last still arrives. Drawing them all takes as long as the
// machine's load makes it, so the wait lasts while the program works, not for a fixed time.
TEST(Trail, ABacklogPiledUpWhileStoppedArrivesWhole) {
    TSession Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    kill(Pimzel.Process().Pid(), SIGSTOP);
    for (int I = 0; I < 100000; ++I) {
        Server.MoveTo(100 + I % 2, 100, false);
    }
    Server.MoveTo(600, 400, false);
    XSync(Server.Connection(), False);
    kill(Pimzel.Process().Pid(), SIGCONT);
    EXPECT_TRUE(WaitWhileWorking(Pimzel.Process().Pid(),
                                 [&] { return Server.PixelAt(600, 400) == clWhite; }));
}

TEST(Repaint, UncoveringErasesTheCirclesThere) {
    TSession Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.MoveTo(100, 100);
    Server.MoveTo(400, 100);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(400, 100) == clWhite; }));

    // Cover the second circle with a window of our own, then take it away.
    Display* Connection = Server.Connection();
    XSetWindowAttributes Attributes;
    Attributes.override_redirect = True;
    Attributes.background_pixel = BlackPixel(Connection, 0);
    const Window Cover = XCreateWindow(Connection, DefaultRootWindow(Connection), 350, 50, 100, 100,
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &Attributes);
    XMapRaised(Connection, Cover);
    XSync(Connection, False);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(400, 100) == clBlack; }));
    // Away from the cover: uncovering the pointer counts as a movement and draws there.
    Server.MoveTo(700, 500);
    XDestroyWindow(Connection, Cover);
    XSync(Connection, False);

    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(400, 100) == clBtnFace; }));
    EXPECT_EQ(Server.PixelAt(350, 50), clBtnFace);
    EXPECT_EQ(Server.PixelAt(449, 149), clBtnFace);
    EXPECT_TRUE(CircleAt(Server, 100, 100)) << "only the uncovered part is repainted";
}

// As at the start of a session: a window manager that is still starting drops map requests.
TEST(Start, ShowsWhileTheWindowManagerIsStillStarting) {
    TSession Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    const TChild WindowManager("openbox", {"--sm-disable"}, {{"DISPLAY", Server.Name()}});
    // Into the stretch where openbox has taken over the screen but not yet begun to listen.
    std::this_thread::sleep_for(50ms);
    TPimzel Pimzel(Server);
    EXPECT_EQ(Pimzel.WaitUntilShown(), "");
}

TEST(Start, WithoutADisplayFailsWithAReadableMessage) {
    const std::string Log = testing::TempDir() + "pimzel-no-display.log";
    TChild Pimzel(PimzelExecutable(), {}, {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", ""}}, Log);
    EXPECT_EQ(Pimzel.WaitForExit(10s), 1);
    std::ifstream File(Log);
    std::stringstream Read;
    Read << File.rdbuf();
    const std::string Text = Read.str();
    EXPECT_EQ(Text.rfind("pimzel: cannot open the display (DISPLAY=:9999: ", 0), 0u) << Text;
    EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 1) << Text;
}

} // namespace
