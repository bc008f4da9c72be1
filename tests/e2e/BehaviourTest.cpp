// What the program does the same in every session, each suite run on a table of sessions: it
// covers the screen in the button face colour, paints the circle under the pointer and ends on
// Alt+F4 (Xvfb bare and under openbox, weston nested in Xvfb); its message box shows, is modal and
// closes (Xvfb bare and under seven window managers, five compositors nested in Xvfb). What only
// one window system does is tested beside it (WindowTest, WaylandTest, …).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "ExpectedPixels.h"
#include "Session.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxLayout.h"

namespace {

class InSession : public testing::TestWithParam<TSessionKind> {
protected:
    InSession() : Server(GetParam()) {}

    void SetUp() override {
        if (!Server.StartFailure().empty()) {
            GTEST_SKIP() << Server.StartFailure();
        }
        Server.MoveTo(Resting.first, Resting.second);
        Pimzel.emplace(Server);
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
    }

    TSession Server;
    // Where the pointer rests as the program starts: at the right edge, out of the way of the
    // places the tests paint at and of the corners that tell the window covers the screen.
    const std::pair<int, int> Resting{Server.Width() - 1, Server.Height() / 2};
    std::optional<TPimzel> Pimzel;
};

TEST_P(InSession, CoversTheScreenInTheButtonFaceColour) {
    // Around the resting pointer, the circle it may leave as the window appears (X counts the
    // pointer's entering the window as a movement): there whole, or not at all.
    const auto [X, Y] = Resting;
    const TRect Circle =
        Intersect({X - 10, Y - 10, X + 10, Y + 10}, {0, 0, Server.Width(), Server.Height()});
    const std::vector<TColor> CircleShown = ExpectedCircle(X, Y, 1, Circle);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<TColor> Around = ScreenIn(Server, Circle);
        return Around == CircleShown ||
               std::ranges::all_of(Around, [](TColor Pixel) { return Pixel == clBtnFace; });
    })) << "a part of a circle where the pointer rests";
    const std::vector<TColor> Screen = Server.Screen();
    int Other = 0;
    for (int Row = 0; Row < Server.Height(); ++Row) {
        for (int Column = 0; Column < Server.Width(); ++Column) {
            const bool InCircle = Column >= Circle.Left && Column < Circle.Right &&
                                  Row >= Circle.Top && Row < Circle.Bottom;
            Other +=
                !InCircle &&
                !(Screen[static_cast<std::size_t>(Row * Server.Width() + Column)] == clBtnFace);
        }
    }
    EXPECT_EQ(Other, 0) << "of " << Screen.size() << " pixels are not the window's";
}

TEST_P(InSession, PaintsTheCircleUnderThePointerPixelForPixel) {
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{285, 185, 315, 215};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area));
    // Cut off at the screen's edge.
    Server.MoveTo(3, 400);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(3, 400) == clWhite; }));
    const TRect Edge{0, 385, 20, 415};
    EXPECT_EQ(ScreenIn(Server, Edge), ExpectedCircle(3, 400, 1, Edge));
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area)) << "older circles stay";
}

TEST_P(InSession, AltF4EndsTheProgram) {
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, InSession,
                         testing::Values(XSessionOf(), XSessionOf(TWindowManager::Openbox),
                                         WaylandSessionOf(TCompositor::Weston)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

constexpr const char* Hint = "Sie können das Programm nur mit Alt-F4 beenden";
constexpr const char* Caption = "Pimzel V0.01 Beta";

// The message box in every session that shows one over the full-screen window. On X it is a
// window of its own, placed and titled by the window manager where there is one; in a compositor
// it is drawn into the main window's surface, centred. Where nothing decorates it, it has a title
// bar of its own for the caption.
class BoxInSession : public testing::TestWithParam<TSessionKind> {
protected:
    BoxInSession() : Server(GetParam()) {}

    void SetUp() override {
        if (!Server.StartFailure().empty()) {
            GTEST_SKIP() << Server.StartFailure();
        }
        // Off the corners that tell the window covers the screen, where a compositor has not
        // put it already.
        if (!Server.OnWayland()) {
            Server.MoveTo(Server.Width() - 1, Server.Height() / 2);
        }
        Pimzel.emplace(Server, std::map<std::string, std::string>{
                                   {"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
        if (Server.OnWayland()) {
            Server.Compositor().LeaveOverview([this] { return Pimzel->Covers(); });
        }
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
        // A window manager may take a moment to give the window the whole screen.
        const TRect Screen{0, 0, Server.Width(), Server.Height()};
        ASSERT_TRUE(WaitFor(
            [&] {
                if (Server.OnWayland()) {
                    return Pimzel->Covers();
                }
                const std::optional<Window> Main = Pimzel->Handle();
                return Main && Server.AreaOf(*Main) == Screen && Pimzel->Covers();
            },
            10s))
            << "the window does not cover the screen";
        // The window takes input once a movement paints there (gnome-shell hands it on only
        // when its overview has gone): a circle out of the way of what the tests look at.
        const int X = Server.Width() - 60;
        const int Y = 60;
        ASSERT_TRUE(WaitFor(
            [&] {
                Server.MoveTo(X, Y + 1);
                Server.MoveTo(X, Y);
                return WaitFor([&] { return Server.PixelAt(X, Y) == clWhite; }, 1s);
            },
            20s))
            << "the window takes no input";
        Server.MoveTo(0, Server.Height() / 2);
    }

    std::optional<Window> BoxWindow() { return Server.FindWindow(Caption); }
    // The box draws a title bar of its own where no window manager decorates it.
    bool OwnTitleBar() const {
        return GetParam().Compositor || GetParam().WindowManager == TWindowManager::Bare;
    }
    // Where the box is: its window on X, the middle of the screen in a compositor.
    TRect BoxArea() {
        if (Server.OnWayland()) {
            const int Left = (Server.Width() - WithTitleBar.Width) / 2;
            const int Top = (Server.Height() - WithTitleBar.Height) / 2;
            return {Left, Top, Left + WithTitleBar.Width, Top + WithTitleBar.Height};
        }
        const std::optional<Window> Handle = BoxWindow();
        return Handle ? Server.AreaOf(*Handle) : TRect{};
    }
    // The box up and on top, with its text (and in a compositor its caption) exactly as the
    // font draws them.
    bool BoxShown() {
        const TRect Area = BoxArea();
        const TMessageBoxPicture& Expected = OwnTitleBar() ? WithTitleBar : WithoutTitleBar;
        return !Area.IsEmpty() &&
               Server.Shows(Expected.Pixels, Expected.Width, Expected.Height, Area.Left, Area.Top);
    }
    // Whether a box is up at all, however far it is drawn: its window on X, its frame in a
    // compositor.
    bool BoxUp() {
        return Server.OnWayland() ? Server.FindColor(clButtonBorder, BoxArea()).has_value()
                                  : BoxWindow().has_value();
    }
    // Shows the box with Opener and gives where it is.
    TRect OpenBox(const char* Opener) {
        Server.Key(Opener);
        if (!WaitFor([&] { return BoxShown(); }, 10s)) {
            ADD_FAILURE() << "no box over the window";
            return {};
        }
        return BoxArea();
    }
    // The box gone from Area: on X its window too, the main window's grey back there and the
    // keyboard back on the main window (a busy window manager gives it back late, and a key
    // pressed before goes nowhere); in a compositor no frame left there (elsewhere a
    // compositor's own cursor may have that grey).
    bool BoxGone(const TRect& Area) {
        return WaitFor([&] {
            if (Server.OnWayland()) {
                return !Server.FindColor(clButtonBorder, Area).has_value();
            }
            const std::vector<TColor> Shown = ScreenIn(Server, Area);
            return !BoxWindow() && Pimzel->HasKeyboard() &&
                   std::ranges::all_of(Shown, [](TColor Pixel) { return Pixel == clBtnFace; });
        });
    }

    TSession Server;
    std::optional<TPimzel> Pimzel;
    const TMessageBoxPicture WithTitleBar = PaintMessageBoxPicture(Hint, Caption, 1.0, true);
    const TMessageBoxPicture WithoutTitleBar = PaintMessageBoxPicture(Hint, Caption, 1.0, false);
};

TEST_P(BoxInSession, EscapeAndF1ShowItsTextModallyAndReturnClosesIt) {
    for (const char* Opener : {"Escape", "F1"}) {
        SCOPED_TRACE(Opener);
        const TRect Area = OpenBox(Opener);
        ASSERT_FALSE(Area.IsEmpty());

        // Nothing of this reaches the window, now or once the box is gone.
        Server.MoveTo(100, 600);
        Server.Click(1);
        Server.MoveTo(150, 650);
        Server.Key("a");
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        Server.Key("Return");
        ASSERT_TRUE(BoxGone(Area)) << "Return did not close the box";
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        EXPECT_EQ(Server.PixelAt(150, 650), clBtnFace);
    }
    Server.MoveTo(700, 500);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(700, 500) == clWhite; }))
        << "input is taken again";
}

// A key held down: not on kwin nested in Xvfb, where the held Escape closes the box and opens it
// again now and then, as fresh presses would (its X11 backend seems to pass the X server's own
// repeats of the key on as presses and releases).
class HeldKey : public BoxInSession {};

TEST_P(HeldKey, AnEscapeHeldDownShowsOneBox) {
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return BoxUp(); }));
    // Long enough for the key to repeat (weston's repeat starts after 400 ms, 40 a second).
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(BoxUp()) << "the repeats closed the box";
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !BoxUp() && Pimzel->HasKeyboard(); }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(BoxUp()) << "the repeats opened the box again";
    Server.KeyState("Escape", false);
    // Without detectable auto-repeat a release and a press in the same millisecond are how X
    // reports a held key's repeat; a user's fresh press never comes that fast.
    std::this_thread::sleep_for(100ms);
    Server.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return BoxUp(); })) << "a new press shows it again";
}

// Alt+F4 reaches the program as a key or as the window manager's or compositor's close: either
// way, with the box up it closes the box alone.
TEST_P(BoxInSession, AltF4ClosesTheBoxAndOnlyTheNextEndsTheProgram) {
    const TRect Area = OpenBox("Escape");
    ASSERT_FALSE(Area.IsEmpty());
    Server.Key("F4", {"Alt_L"});
    EXPECT_TRUE(BoxGone(Area)) << "Alt+F4 did not close the box";
    EXPECT_FALSE(Pimzel->Process().WaitForExit(1s).has_value()) << "Alt+F4 on the box ended it";
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(10s), 0);
}

// Where the box covers the window, what it covered is painted afresh when it closes: the circles
// there are gone. Not under mutter on X, a compositing manager, which keeps the window's pixels
// under the box, so that the window is never told to paint there.
class BoxOverCircles : public BoxInSession {};

TEST_P(BoxOverCircles, WhatTheBoxCoveredIsRepaintedWhenItCloses) {
    const int CoveredX = Server.Width() / 2 - 40;
    const int CoveredY = Server.Height() / 2;
    Server.MoveTo(CoveredX, CoveredY);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clWhite; }));
    Server.MoveTo(0, Server.Height() / 2);
    const TRect Area = OpenBox("Escape");
    ASSERT_FALSE(Area.IsEmpty());
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !Server.FindColor(clButtonBorder, Area).has_value(); }))
        << "Return did not close the box";
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clBtnFace; }))
        << "where the box was";
}

// Sway's nested output has the X11 backend's size, which every session here takes.
TSessionKind BoxSessionOf(TSessionKind Kind) {
    Kind.Width = 1024;
    Kind.Height = 768;
    return Kind;
}

const TSessionKind MutterOnX = BoxSessionOf(XSessionOf(TWindowManager::Mutter));
const TSessionKind BoxSessions[] = {BoxSessionOf(XSessionOf()),
                                    BoxSessionOf(XSessionOf(TWindowManager::Openbox)),
                                    BoxSessionOf(XSessionOf(TWindowManager::KwinX11)),
                                    MutterOnX,
                                    BoxSessionOf(XSessionOf(TWindowManager::Xfwm4)),
                                    BoxSessionOf(XSessionOf(TWindowManager::I3)),
                                    BoxSessionOf(XSessionOf(TWindowManager::Fluxbox)),
                                    BoxSessionOf(XSessionOf(TWindowManager::Icewm)),
                                    BoxSessionOf(WaylandSessionOf(TCompositor::Weston)),
                                    BoxSessionOf(WaylandSessionOf(TCompositor::Sway)),
                                    BoxSessionOf(WaylandSessionOf(TCompositor::Kwin)),
                                    BoxSessionOf(WaylandSessionOf(TCompositor::Mutter)),
                                    BoxSessionOf(WaylandSessionOf(TCompositor::GnomeShell))};

// A quit signal (the session ending, the terminal closed, Ctrl+C) ends the program with the box
// up as it does without it: at once and with status 0, however the box is drawn. The three share
// one handler; each session is sent one of them in turn down the table, so that each is sent
// where X draws the box and where a compositor does.
TEST_P(BoxInSession, AQuitSignalWithTheBoxUpEndsItAtOnce) {
    constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
    const auto Row = std::ranges::find_if(
        BoxSessions, [](const TSessionKind& Kind) { return NameOf(Kind) == NameOf(GetParam()); });
    const int Signal = Signals[(Row - std::begin(BoxSessions)) % std::size(Signals)];
    SCOPED_TRACE(strsignal(Signal));
    ASSERT_FALSE(OpenBox("Escape").IsEmpty());
    kill(Pimzel->Process().Pid(), Signal);
    EXPECT_EQ(Pimzel->Process().WaitForExit(1s), 0) << Pimzel->Log();
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoxInSession, testing::ValuesIn(BoxSessions),
                         [](const auto& Info) { return TestNameOf(Info.param); });

// BoxSessions without Left.
std::vector<TSessionKind> BoxSessionsBut(const TSessionKind& Left) {
    std::vector<TSessionKind> Kinds;
    for (const TSessionKind& Kind : BoxSessions) {
        if (NameOf(Kind) != NameOf(Left)) {
            Kinds.push_back(Kind);
        }
    }
    return Kinds;
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoxOverCircles, testing::ValuesIn(BoxSessionsBut(MutterOnX)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

INSTANTIATE_TEST_SUITE_P(
    Sessions, HeldKey,
    testing::ValuesIn(BoxSessionsBut(BoxSessionOf(WaylandSessionOf(TCompositor::Kwin)))),
    [](const auto& Info) { return TestNameOf(Info.param); });

} // namespace
