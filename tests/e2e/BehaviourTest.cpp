// What the program does the same in every session, each suite run on a table of sessions: it
// covers the screen in the button face colour, paints the circle under the pointer and ends on
// Alt+F4 (Xvfb bare and under openbox, weston nested in Xvfb); at two device pixels to a logical
// one it draws a circle twice the size without blur, and every motion of a fast trail leaves its
// circle (Xvfb bare and weston); the window appearing under the pointer at rest is a movement
// (Xvfb bare and under seven window managers, five compositors nested in Xvfb, cage among
// them), and so is the pointer's entering it (where the session tells of that); its message box
// shows exactly as the font draws it, is modal, closes on its keys, its button and Alt+F4 and
// leaves the window's colour where it was (the same sessions and gnome-shell); a window manager
// that hides the box hides the program for no longer than it takes to show it again, and the
// window it minimised is restored with nothing of what it showed (under the seven window
// managers, but i3, which minimises nothing). The session answers where they differ (the box's
// place, a cursor of the compositor's own, the pace of a trail): no suite asks which it is. What
// only one window system does is tested beside it (WindowTest, WaylandTest, MessageBoxWindowTest,
// …).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iostream>
#include <span>
#include <thread>

#include "ExpectedPixels.h"
#include "Session.h"

namespace {

// The program started in a session with the pointer resting where the suite puts it.
class InSession : public testing::TestWithParam<TSessionKind> {
protected:
    // Where the pointer rests as the program starts, on a screen of that size: by default at the
    // right edge, out of the way of the places the tests paint at and of the corners that tell
    // the window covers the screen.
    using TRestingPlace = std::pair<int, int> (*)(int Width, int Height);
    explicit InSession(TRestingPlace RestingOn =
                           [](int Width, int Height) {
                               return std::pair{Width - 1, Height / 2};
                           })
        : Server(GetParam()), Resting(RestingOn(Server.Width(), Server.Height())) {}

    void SetUp() override {
        if (!Server.StartFailure().empty()) {
            GTEST_SKIP() << Server.StartFailure();
        }
        Server.MoveTo(Resting.first, Resting.second);
        Pimzel.emplace(Server);
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
    }

    TSession Server;
    const std::pair<int, int> Resting;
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

// At two device pixels to a logical one, as the compositor's scale or the desktop's resolution
// says: the circle is twenty logical pixels, drawn at the device's resolution without blur.
class AtScale2 : public InSession {};

TEST_P(AtScale2, TheCircleIsTwentyLogicalPixelsDrawnWithoutBlur) {
    // 300, 200 on the screen is 150, 100 in logical pixels.
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{270, 170, 330, 230};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(150, 100, 2, Area))
        << "a 40-pixel circle with a 2-pixel outline, no grey between";
}

INSTANTIATE_TEST_SUITE_P(Sessions, AtScale2,
                         testing::Values(TSessionKind{.Scale = 2},
                                         WaylandSessionOf(TCompositor::Weston, 2)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

// A fast trail, as fast as the session takes it: every motion leaves its circle.
class FastTrail : public InSession {};

TEST_P(FastTrail, EveryMotionLeavesItsCircle) {
    const std::vector<std::pair<int, int>> Positions = SeparatePositions(Server);
    Server.FastTrail(Positions);
    const auto [LastX, LastY] = Positions.back();
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(LastX, LastY) == clWhite; }, 20s))
        << "the program's stderr: " << Pimzel->Log()
        << "the compositor's log: " << Server.CompositorLog();
    EXPECT_EQ(CirclesMissing(Server, Positions), 0) << "of " << Positions.size() << " motions";
}

INSTANTIATE_TEST_SUITE_P(Sessions, FastTrail,
                         testing::Values(TSessionKind{.Width = 1920, .Height = 1080},
                                         WaylandSessionOf(TCompositor::Weston)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

// Sway's nested output has the X11 backend's size (its row's), which the sessions of the suites
// below take.
TSessionKind SizedForSway(TSessionKind Kind) {
    Kind.Width = RowOf(TCompositor::Sway).OutputWidth;
    Kind.Height = RowOf(TCompositor::Sway).OutputHeight;
    return Kind;
}

// Where the screen differs from the window's colour with the circles of motions to Centres on it,
// in a sentence; empty where it does not. Where the compositor draws a cursor of its own
// (mutter, gnome-shell), it draws it right of and below the last of them: that is left out.
std::string DifferenceFromCircles(TSession& Server, const std::vector<std::pair<int, int>>& Centres,
                                  bool OwnCursor) {
    const TRect Screen{0, 0, Server.Width(), Server.Height()};
    const std::vector<TColor> Expected = ExpectedCircles(Centres, 1, Screen);
    const std::vector<TColor> Shown = Server.Screen();
    const auto [CursorX, CursorY] = Centres.back();
    int Different = 0;
    TRect Within{Screen.Right, Screen.Bottom, 0, 0};
    for (int Y = 0; Y < Server.Height(); ++Y) {
        for (int X = 0; X < Server.Width(); ++X) {
            const auto At = static_cast<std::size_t>(Y * Server.Width() + X);
            const bool UnderCursor =
                OwnCursor && X >= CursorX && X < CursorX + 48 && Y >= CursorY && Y < CursorY + 48;
            if (!UnderCursor && Shown[At] != Expected[At]) {
                ++Different;
                Within = Union(Within, {X, Y, X + 1, Y + 1});
            }
        }
    }
    return Different == 0
               ? ""
               : std::to_string(Different) + " pixels differ, within (" +
                     std::to_string(Within.Left) + ", " + std::to_string(Within.Top) + ") to (" +
                     std::to_string(Within.Right) + ", " + std::to_string(Within.Bottom) + ")";
}

// Where the one circle on the screen is centred, as its outline's top row tells; none where the
// screen shows only the window's colour.
std::optional<std::pair<int, int>> CircleCentre(TSession& Server) {
    const std::vector<TColor> Shown = Server.Screen();
    for (int Y = 0; Y < Server.Height(); ++Y) {
        int Left = Server.Width();
        int Right = -1;
        for (int X = 0; X < Server.Width(); ++X) {
            if (Shown[static_cast<std::size_t>(Y * Server.Width() + X)] != clBtnFace) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        }
        if (Right >= 0) {
            return std::pair{(Left + Right + 1) / 2, Y + 10};
        }
    }
    return std::nullopt;
}

// The pointer's coming to lie over the window is a movement, whatever moved: the window appearing
// under the pointer at rest, or another window going from over it. One circle shows exactly under
// the pointer, and nothing anywhere else, also where a window manager moves the window after the
// pointer entered it (fluxbox) or the compositor tells of nothing but the entering (cage).
class FirstMovement : public InSession {
protected:
    // Away from the edges, the middle of the screen and the corners that tell the window covers
    // it.
    FirstMovement()
        : InSession([](int Width, int Height) {
              return std::pair{Width / 2, Height / 2 + 100};
          }) {}

    // What the screen shows differs from the circles at Centres; waits for a window manager that
    // takes a moment to give the window the whole screen.
    std::string Difference(const std::vector<std::pair<int, int>>& Centres) {
        std::string Said;
        WaitFor(
            [&] {
                return (Said =
                            DifferenceFromCircles(Server, Centres, GetParam().DrawsItsOwnCursor()))
                    .empty();
            },
            5s);
        return Said;
    }
};

TEST_P(FirstMovement, TheWindowAppearingUnderThePointerPaintsOneCircleThere) {
    // Kwin and mutter nested here put their pointer elsewhere than the X server's as the window
    // appears: the circle shows where they say the pointer is.
    if (GetParam().KeepsItsOwnPointer()) {
        std::optional<std::pair<int, int>> Centre;
        ASSERT_TRUE(WaitFor([&] { return (Centre = CircleCentre(Server)).has_value(); }, 5s))
            << "no circle";
        // Where the outline's top row says, or a pixel beside.
        const auto [X, Y] = *Centre;
        const bool Whole = std::ranges::any_of(std::array{X, X - 1, X + 1}, [&](int Each) {
            return DifferenceFromCircles(Server, {{Each, Y}}, GetParam().DrawsItsOwnCursor())
                .empty();
        });
        EXPECT_TRUE(Whole) << Difference({{X, Y}});
        return;
    }
    EXPECT_EQ(Difference({Resting}), "");
    // It takes nothing but the pointer's place: a while later, nothing more came.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(Difference({Resting}), "");
}

// On a nested compositor the pointer leaves its output for the test's window and enters it again;
// only weston tells its client of that entering.
class Entering : public FirstMovement {};

TEST_P(Entering, ThePointerEnteringTheWindowPaintsOneCircleThere) {
    ASSERT_EQ(Difference({Resting}), "");
    // A window of the test's own over part of the screen, which no window manager places, with
    // the pointer put over it: then it goes, and the pointer lies over the program's.
    Display* Connection = Server.Connection();
    XSetWindowAttributes Attributes{};
    Attributes.override_redirect = True;
    Attributes.background_pixel = BlackPixel(Connection, DefaultScreen(Connection));
    const TRect Over{200, 150, 400, 350};
    const Window Cover = XCreateWindow(
        Connection, DefaultRootWindow(Connection), Over.Left, Over.Top,
        static_cast<unsigned>(Over.Width()), static_cast<unsigned>(Over.Height()), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &Attributes);
    XMapRaised(Connection, Cover);
    XSync(Connection, False);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 250) == clBlack; }));
    const std::pair<int, int> Entered{300, 250};
    Server.MoveTo(Entered.first, Entered.second);
    std::this_thread::sleep_for(300ms);
    XDestroyWindow(Connection, Cover);
    XSync(Connection, False);
    EXPECT_EQ(Difference({Resting, Entered}), "");
}

// Xvfb bare and under each window manager of the table.
std::vector<TSessionKind> XSessions() {
    std::vector<TSessionKind> Kinds;
    for (const TWindowManagerRow& Row : WindowManagerRows()) {
        Kinds.push_back(SizedForSway(XSessionOf(Row.Kind)));
    }
    return Kinds;
}
// Gnome-shell, which starts in its overview over the window as it appears (what the window hears
// first is the click that leaves it), shows the box alone.
const TSessionKind Compositors[] = {SizedForSway(WaylandSessionOf(TCompositor::Weston)),
                                    SizedForSway(WaylandSessionOf(TCompositor::Sway)),
                                    SizedForSway(WaylandSessionOf(TCompositor::Kwin)),
                                    SizedForSway(WaylandSessionOf(TCompositor::Mutter)),
                                    WaylandSessionOf(TCompositor::Cage)};

std::vector<TSessionKind> Joined(std::span<const TSessionKind> First,
                                 std::span<const TSessionKind> Second) {
    std::vector<TSessionKind> Kinds(First.begin(), First.end());
    Kinds.insert(Kinds.end(), Second.begin(), Second.end());
    return Kinds;
}

// The sessions of Kinds for which Holds says yes.
std::vector<TSessionKind> Where(const std::vector<TSessionKind>& Kinds,
                                const std::function<bool(const TSessionKind&)>& Holds) {
    std::vector<TSessionKind> Chosen;
    std::ranges::copy_if(Kinds, std::back_inserter(Chosen), Holds);
    return Chosen;
}

INSTANTIATE_TEST_SUITE_P(Sessions, FirstMovement,
                         testing::ValuesIn(Joined(XSessions(), Compositors)),
                         [](const auto& Info) { return TestNameOf(Info.param); });
INSTANTIATE_TEST_SUITE_P(Sessions, Entering,
                         testing::ValuesIn(Where(Joined(XSessions(), Compositors),
                                                 &TSessionKind::TellsOfEntering)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

// The message box in every session that shows one over the full-screen window, asked the same
// everywhere (TPimzel::BoxArea, BoxShown, BoxUp, BoxGone).
class BoxInSession : public testing::TestWithParam<TSessionKind> {
protected:
    BoxInSession() : Server(GetParam()) {}

    void SetUp() override {
        if (!Server.StartFailure().empty()) {
            GTEST_SKIP() << Server.StartFailure();
        }
        // Off the corners that tell the window covers the screen (where a compositor put it
        // already).
        Server.MoveTo(0, Server.Height() / 2);
        Pimzel.emplace(Server, std::map<std::string, std::string>{
                                   {"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
        ASSERT_EQ(Pimzel->TakeInput(), "");
    }

    // Shows the box with Opener and gives where it is.
    TRect OpenBox(const char* Opener) {
        Server.Key(Opener);
        if (!WaitFor([&] { return Pimzel->BoxShown(); }, 10s)) {
            ADD_FAILURE() << "no box over the window";
            return {};
        }
        return Pimzel->BoxArea();
    }

    TSession Server;
    std::optional<TPimzel> Pimzel;
};

TEST_P(BoxInSession, EscapeAndF1ShowItsTextModallyAndReturnClosesIt) {
    for (const char* Opener : {"Escape", "F1"}) {
        SCOPED_TRACE(Opener);
        const TRect Area = OpenBox(Opener);
        ASSERT_FALSE(Area.IsEmpty());
        // A text cut at its "ö" would leave the box at its least width, 260.
        EXPECT_GT(Area.Width(), 300) << "the box does not fit its text";

        // Nothing of this reaches the window, now or once the box is gone.
        Server.MoveTo(100, 600);
        Server.Click(1);
        Server.MoveTo(150, 650);
        Server.Key("F1");
        Server.Key("a");
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        Server.Key("Return");
        ASSERT_TRUE(Pimzel->BoxGone(Area)) << "Return did not close the box";
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        EXPECT_EQ(Server.PixelAt(150, 650), clBtnFace);
        EXPECT_FALSE(Pimzel->BoxUp()) << "the F1 given meanwhile opened a second box";
        EXPECT_TRUE(Pimzel->FillsTheScreen()) << "no longer full screen";
    }
    Server.MoveTo(700, 500);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(700, 500) == clWhite; }))
        << "input is taken again";
}

// The box's button closes it on a click, and only from button to button: it shows pressed while
// held with the pointer on it and not while the pointer is off it, and a release beside it leaves
// the box up. Where the screen shows the box's repaints.
class BoxButton : public BoxInSession {};

TEST_P(BoxButton, AClickClosesItOnlyFromButtonToButton) {
    const TRect Area = OpenBox("F1");
    ASSERT_FALSE(Area.IsEmpty());
    // The button is the one patch of its face colour in the box.
    const std::optional<TRect> OnButton = Server.FindColor(clButtonFace, Area);
    ASSERT_TRUE(OnButton.has_value()) << "no OK button found";
    // On the face, beside its label.
    const int X = OnButton->Left + 2;
    const int Y = (OnButton->Top + OnButton->Bottom) / 2;

    Server.MoveTo(X, Y);
    Server.Button(1, true);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(X, Y) == clButtonPressed; }))
        << "not pressed while held";
    Server.MoveTo(X, OnButton->Top - 20);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(X, Y) == clButtonFace; }))
        << "pressed while the pointer is off it";
    Server.Button(1, false);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(Pimzel->BoxUp()) << "closed by a release beside the button";

    Server.MoveTo(X, Y);
    Server.Click(1);
    // The pointer then lies over the window where the box was, and paints there.
    EXPECT_TRUE(WaitFor([&] { return !Pimzel->BoxUp() && Pimzel->HasKeyboard(); }))
        << "the click on the button did not close the box";
}

// A key held down: not where the compositor passes the key's repeats on as fresh presses (kwin
// nested in Xvfb), where the held Escape closes the box and opens it again now and then.
class HeldKey : public BoxInSession {};

TEST_P(HeldKey, AnEscapeHeldDownShowsOneBox) {
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return Pimzel->BoxUp(); }));
    // Long enough for the key to repeat (weston's repeat starts after 400 ms, 40 a second).
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(Pimzel->BoxUp()) << "the repeats closed the box";
    // Let go with the box up, the key that opened it leaves the next fresh press to close it.
    Server.KeyState("Escape", false);
    std::this_thread::sleep_for(100ms);
    Server.Key("space");
    ASSERT_TRUE(WaitFor([&] { return !Pimzel->BoxUp() && Pimzel->HasKeyboard(); }))
        << "Space did not close the box";

    // Held again a while later, and the box closed while it is held.
    std::this_thread::sleep_for(1s);
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return Pimzel->BoxUp(); }));
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !Pimzel->BoxUp() && Pimzel->HasKeyboard(); }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(Pimzel->BoxUp()) << "the repeats opened the box again";
    Server.KeyState("Escape", false);
    // Without detectable auto-repeat a release and a press in the same millisecond are how X
    // reports a held key's repeat; a user's fresh press never comes that fast.
    std::this_thread::sleep_for(100ms);
    Server.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return Pimzel->BoxUp(); })) << "a new press shows it again";
}

// Alt+F4 reaches the program as a key or as the window manager's or compositor's close: either
// way, with the box up it closes the box alone.
TEST_P(BoxInSession, AltF4ClosesTheBoxAndOnlyTheNextEndsTheProgram) {
    const TRect Area = OpenBox("Escape");
    ASSERT_FALSE(Area.IsEmpty());
    Server.Key("F4", {"Alt_L"});
    EXPECT_TRUE(Pimzel->BoxGone(Area)) << "Alt+F4 did not close the box";
    EXPECT_FALSE(Pimzel->Process().WaitForExit(1s).has_value()) << "Alt+F4 on the box ended it";
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(10s), 0);
}

// Where the box covers the window, what it covered is painted afresh when it closes: the circles
// there are gone, also under mutter on X, a compositing manager, which keeps the window's pixels
// under the box and never tells the window to paint there.
class BoxOverCircles : public BoxInSession {};

TEST_P(BoxOverCircles, WhatTheBoxCoveredIsRepaintedWhenItCloses) {
    const int CoveredX = Server.Width() / 2 - 40;
    const int CoveredY = Server.Height() / 2;
    Server.MoveTo(CoveredX, CoveredY);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clWhite; }));
    Server.MoveTo(0, Server.Height() / 2);
    const TRect Area = OpenBox("Escape");
    ASSERT_FALSE(Area.IsEmpty());
    EXPECT_TRUE(Area.Left < CoveredX && CoveredX < Area.Right && Area.Top < CoveredY &&
                CoveredY < Area.Bottom)
        << "the box is not centred over the circle";
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !Server.FindColor(clButtonBorder, Area).has_value(); }))
        << "Return did not close the box";
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clBtnFace; }))
        << "where the box was";
}

// The sessions of the first movement, and gnome-shell.
const TSessionKind GnomeShell = SizedForSway(WaylandSessionOf(TCompositor::GnomeShell));
const std::vector<TSessionKind> BoxSessions =
    Joined(Joined(XSessions(), Compositors), std::span(&GnomeShell, 1));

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

INSTANTIATE_TEST_SUITE_P(Sessions, BoxOverCircles, testing::ValuesIn(BoxSessions),
                         [](const auto& Info) { return TestNameOf(Info.param); });

INSTANTIATE_TEST_SUITE_P(Sessions, BoxButton,
                         testing::ValuesIn(Where(BoxSessions, &TSessionKind::ShowsBoxRepaints)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

INSTANTIATE_TEST_SUITE_P(Sessions, HeldKey,
                         testing::ValuesIn(Where(BoxSessions,
                                                 [](const TSessionKind& Kind) {
                                                     return !Kind.KeyRepeatsBecomePresses();
                                                 })),
                         [](const auto& Info) { return TestNameOf(Info.param); });

// A window manager's iconify request for Handle, as its button or key sends it: xdotool's
// windowminimize sends the ICCCM's WM_CHANGE_STATE.
void Iconify(TSession& Server, Window Handle) {
    TChild Tool("xdotool", {"windowminimize", std::to_string(Handle)},
                Server.TXServer::ClientEnvironment());
    Tool.WaitForExit(5s);
}

// Whether the window manager offers Action (_NET_WM_ACTION_MINIMIZE, say) for Handle.
bool Offers(TSession& Server, Window Handle, const char* Action) {
    const std::vector<unsigned long> Actions =
        PropertyValues(Server.Connection(), Handle, "_NET_WM_ALLOWED_ACTIONS");
    return std::ranges::find(Actions, XInternAtom(Server.Connection(), Action, False)) !=
           Actions.end();
}

// Has the test's own connection hear what happens to Handle from now on, for WaitUntilHidden.
void Watch(TSession& Server, Window Handle) {
    XSelectInput(Server.Connection(), Handle, StructureNotifyMask | PropertyChangeMask);
    XSync(Server.Connection(), False);
}

// The state the window manager gave Handle (NormalState, IconicState), if any.
std::optional<long> WmState(TSession& Server, Window Handle) {
    const std::vector<unsigned long> State =
        PropertyValues(Server.Connection(), Handle, "WM_STATE");
    return State.empty() ? std::nullopt : std::optional(static_cast<long>(State.front()));
}

// Waits until the window manager hid Handle (unmapped it, or made it iconic), as the test's own
// connection hears since Watch.
bool WaitUntilHidden(TSession& Server, Window Handle, std::chrono::milliseconds Timeout = 5s) {
    Display* Connection = Server.Connection();
    return WaitFor(
        [&] {
            XEvent Event;
            bool Hidden = false;
            while (XCheckWindowEvent(Connection, Handle, StructureNotifyMask | PropertyChangeMask,
                                     &Event)) {
                Hidden = Hidden || Event.type == UnmapNotify ||
                         (Event.type == PropertyNotify && WmState(Server, Handle) == IconicState);
            }
            return Hidden;
        },
        Timeout);
}

bool Viewable(TSession& Server, Window Handle) {
    XWindowAttributes Attributes{};
    return XGetWindowAttributes(Server.Connection(), Handle, &Attributes) != 0 &&
           Attributes.map_state == IsViewable;
}

// A window manager that hides the box (its iconify button or key) hides the program with it
// (openbox, xfwm4, fluxbox and kwin do, on a request; icewm, mutter and i3 refuse it): the box and
// the main window are back within a second, the box above and still modal.
class BoxIconified : public BoxInSession {};

TEST_P(BoxIconified, IsBackAtOnceOverTheWindowAndStillModal) {
    const TRect Area = OpenBox("Escape");
    ASSERT_FALSE(Area.IsEmpty());
    const Window Box = *Server.FindWindow(BoxCaption);
    const Window Main = *Pimzel->Handle();
    std::cout << "[ FIGURE   ] " << NameOf(GetParam()) << " offers to iconify the box: "
              << (Offers(Server, Box, "_NET_WM_ACTION_MINIMIZE") ? "yes" : "no") << "\n";
    Watch(Server, Box);
    Iconify(Server, Box);
    // Icewm, mutter and i3 refuse to.
    const bool Hid = WaitUntilHidden(Server, Box, 2s);
    const auto Hidden = std::chrono::steady_clock::now();
    std::cout << "[ FIGURE   ] the box hidden on the request: " << (Hid ? "yes" : "no") << "\n";
    // The window where it was, whole: with the box up, icewm shows its task bar over it.
    const TRect Screen{0, 0, Server.Width(), Server.Height()};
    EXPECT_TRUE(WaitFor(
        [&] {
            return Viewable(Server, Main) && Server.AreaOf(Main) == Screen && Pimzel->BoxShown();
        },
        1s))
        << "the box and the window are not back within a second";
    if (Hid) {
        std::cout << "[ FIGURE   ] back after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - Hidden)
                         .count()
                  << " ms\n";
    }
    // Still modal: nothing reaches the window, and the keys are the box's.
    Server.MoveTo(100, 600);
    Server.Click(1);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
    Server.Key("Return");
    EXPECT_TRUE(Pimzel->BoxGone(Area)) << "Return did not close the box";
}

// The main window keeps the design's behaviour: a window manager may minimise it, and restored it
// shows only its colour, the circles it showed gone.
class Minimised : public BoxInSession {};

TEST_P(Minimised, TheRestoredWindowShowsOnlyItsColour) {
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const std::pair<int, int> Away{Server.Width() / 2, Server.Height() - 100};
    Server.MoveTo(Away.first, Away.second);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(Away.first, Away.second) == clWhite; }));
    const Window Main = *Pimzel->Handle();
    Watch(Server, Main);
    Iconify(Server, Main);
    ASSERT_TRUE(WaitUntilHidden(Server, Main)) << "the window manager did not minimise it";
    ASSERT_TRUE(WaitFor([&] { return !Pimzel->Covers(); }, 5s)) << "still on the screen";
    TChild Restore("xdotool", {"windowactivate", std::to_string(Main)},
                   Server.TXServer::ClientEnvironment());
    Restore.WaitForExit(5s);
    ASSERT_TRUE(WaitFor([&] { return Viewable(Server, Main) && Pimzel->Covers(); }, 5s))
        << "not restored";
    // The pointer, where it rests, comes to lie over the window again: that is a movement.
    std::string Said;
    EXPECT_TRUE(WaitFor(
        [&] {
            Said = DifferenceFromCircles(Server, {Away}, false);
            return Said.empty();
        },
        5s))
        << Said;
}

// Every window manager, which may hide the box.
const std::vector<TSessionKind> Iconifying = Where(XSessions(), [](const TSessionKind& Kind) {
    return Kind.WindowManager != TWindowManager::Bare;
});

INSTANTIATE_TEST_SUITE_P(Sessions, BoxIconified, testing::ValuesIn(Iconifying),
                         [](const auto& Info) { return TestNameOf(Info.param); });
INSTANTIATE_TEST_SUITE_P(Sessions, Minimised,
                         testing::ValuesIn(Where(Iconifying, &TSessionKind::Minimises)),
                         [](const auto& Info) { return TestNameOf(Info.param); });

} // namespace
