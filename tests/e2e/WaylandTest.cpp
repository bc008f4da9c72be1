// The program on Wayland compositors nested in Xvfb: weston (pixman renderer) at scale 1 and 2,
// and sway once for the box over a full-screen window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "ExpectedPixels.h"
#include "WaylandSession.h"
#include "platform/Graphics.h"
#include "platform/MessageBoxLayout.h"

namespace {

// The box's frame, the one thing on the screen in the button's border colour once the button
// has the focus ring.
std::optional<TRect> FindBox(TXServer& Server) {
    return Server.FindColor(clButtonBorder, {0, 0, Server.Width(), Server.Height()});
}

// A compositor and its output, skipped where the compositor cannot start on this machine.
class OnCompositor : public testing::Test {
protected:
    OnCompositor(TCompositor Kind, int Scale, int Width = 1280, int Height = 800)
        : Server(Width, Height), Compositor(Server, Kind, Scale) {}

    void SetUp() override {
        if (!Compositor.StartFailure().empty()) {
            GTEST_SKIP() << Compositor.StartFailure();
        }
    }

    TXServer Server;
    TWaylandCompositor Compositor;
};

class Weston : public OnCompositor {
protected:
    Weston() : OnCompositor(TCompositor::Weston, 1) {}
};

class WestonAtScale2 : public OnCompositor {
protected:
    WestonAtScale2() : OnCompositor(TCompositor::Weston, 2) {}
};

class Sway : public OnCompositor {
protected:
    // Sway's nested output has the X11 backend's size.
    Sway() : OnCompositor(TCompositor::Sway, 1, 1024, 768) {}
};

TEST_F(Weston, CoversTheOutputInTheButtonFaceColour) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const std::vector<TColor> Screen = Server.Screen();
    int Other = 0;
    for (const TColor& Pixel : Screen) {
        Other += !(Pixel == clBtnFace);
    }
    EXPECT_EQ(Other, 0) << "of " << Screen.size() << " pixels are not the window's";
}

TEST_F(Weston, WithAnXDisplayThereTooItDrawsOnWayland) {
    // As in a Wayland session, whose XWayland is named in DISPLAY: here the test's own X server.
    TWaylandPimzel Pimzel(Server, Compositor, {{"DISPLAY", Server.Name()}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    EXPECT_FALSE(Server.FindWindow("Form1").has_value()) << "a window on the X display";
    const std::vector<TColor> Screen = Server.Screen();
    EXPECT_EQ(std::count(Screen.begin(), Screen.end(), clBtnFace),
              static_cast<std::ptrdiff_t>(Screen.size()))
        << "the output is not all the window's";
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{285, 185, 315, 215};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area));
}

TEST_F(Weston, PaintsTheCirclePixelForPixel) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{285, 185, 315, 215};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area));
    // Cut off at the output's edge.
    Server.MoveTo(3, 400);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(3, 400) == clWhite; }));
    const TRect Edge{0, 385, 20, 415};
    EXPECT_EQ(ScreenIn(Server, Edge), ExpectedCircle(3, 400, 1, Edge));
}

TEST_F(WestonAtScale2, PaintsTheCircleAtTheBufferScaleWithoutBlur) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // 300, 200 on the X server is 150, 100 in the output's logical pixels.
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{270, 170, 330, 230};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(150, 100, 2, Area))
        << "a 40-pixel circle with a 2-pixel outline, no grey between";
}

TEST_F(Weston, EveryMotionOfAFastTrailIsDrawn) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // Positions far enough apart that no circle covers another's centre or top.
    std::vector<std::pair<int, int>> Positions;
    for (int Y = 15; Y < Server.Height() - 20; Y += 22) {
        for (int X = 15; X < Server.Width() - 20; X += 22) {
            Positions.emplace_back(X, Y);
        }
    }
    // At a fast mouse's rate: a flood at XTest's own pace can outrun what weston (libwayland-server
    // 1.21) holds for a client while the machine's load keeps it from reading, and weston then
    // drops the client.
    Server.Trail(Positions, 1000);
    const auto [LastX, LastY] = Positions.back();
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(LastX, LastY) == clWhite; }, 20s))
        << "the program's stderr: " << Pimzel.Log() << "the compositor's log: " << Compositor.Log();
    const std::vector<TColor> Screen = Server.Screen();
    const auto At = [&](int X, int Y) {
        return Screen[static_cast<std::size_t>(Y * Server.Width() + X)];
    };
    int Missing = 0;
    for (const auto& [X, Y] : Positions) {
        Missing += !(At(X, Y) == clWhite && At(X, Y - 10) == clBlack && At(X, Y - 11) == clBtnFace);
    }
    EXPECT_EQ(Missing, 0) << "of " << Positions.size() << " motions";
}

TEST_F(Weston, TheBoxShowsItsWholeTextIsModalAndClosesOnReturn) {
    TWaylandPimzel Pimzel(Server, Compositor, {{"LANG", ""}, {"LC_ALL", ""}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // A circle the box will cover, which is still there after it: nothing is lost on Wayland.
    Server.MoveTo(560, 400);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(560, 400) == clWhite; }));
    for (const char* Opener : {"Escape", "F1"}) {
        SCOPED_TRACE(Opener);
        Server.Key(Opener);
        std::optional<TRect> Box;
        ASSERT_TRUE(WaitFor([&] { return (Box = FindBox(Server)).has_value(); }));
        EXPECT_NEAR((Box->Left + Box->Right) / 2, Server.Width() / 2, 1) << "centred";
        EXPECT_NEAR((Box->Top + Box->Bottom) / 2, Server.Height() / 2, 1);
        // The text sets the width: cut at its "ö", the box would be at its least, 260.
        EXPECT_GT(Box->Width(), 300);
        const std::optional<TRect> Ink =
            Server.FindColor(clWindowText, {Box->Left, Box->Top, Box->Right, Box->Top + 60});
        ASSERT_TRUE(Ink.has_value()) << "no text";
        EXPECT_LT(Box->Right - Ink->Right, 40) << "the text reaches across the box";
        EXPECT_TRUE(Server.FindColor(clFocusRing, *Box).has_value()) << "no OK button";

        // Nothing of this reaches the window, now or once the box is gone.
        Server.MoveTo(100, 600);
        Server.Click(1);
        Server.MoveTo(150, 650);
        Server.Key("a");
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        Server.Key("Return");
        ASSERT_TRUE(WaitFor([&] { return !FindBox(Server).has_value(); })) << "still open";
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
        EXPECT_EQ(Server.PixelAt(150, 650), clBtnFace);
        EXPECT_EQ(Server.PixelAt(560, 400), clWhite) << "what the box covered is kept";
    }
    Server.MoveTo(700, 500);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(700, 500) == clWhite; }))
        << "input is taken again";
}

TEST_F(Weston, TheBoxClosesOnAClickOnItsButton) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("F1");
    std::optional<TRect> Button;
    ASSERT_TRUE(WaitFor([&] {
        return (Button = Server.FindColor(clButtonFace, {0, 0, Server.Width(), Server.Height()}))
            .has_value();
    }));
    Server.MoveTo((Button->Left + Button->Right) / 2, (Button->Top + Button->Bottom) / 2);
    Server.Click(1);
    EXPECT_TRUE(WaitFor([&] { return !FindBox(Server).has_value(); }));
}

TEST_F(Weston, AnEscapeHeldDownShowsOneBox) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return FindBox(Server).has_value(); }));
    // Long enough for the compositor's repeat to start (weston: after 400 ms, 40 a second).
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(FindBox(Server).has_value()) << "the repeats closed the box";
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !FindBox(Server).has_value(); }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(FindBox(Server).has_value()) << "the repeats opened the box again";
    Server.KeyState("Escape", false);
    std::this_thread::sleep_for(100ms);
    Server.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return FindBox(Server).has_value(); })) << "a new press shows it";
}

TEST_F(Weston, AltF4EndsTheProgram) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST_F(Sway, TheBoxIsShownOverTheFullScreenWindow) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("Escape");
    std::optional<TRect> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = FindBox(Server)).has_value(); }))
        << "no box over the window";
    EXPECT_GT(Box->Width(), 300);
    EXPECT_TRUE(Server.FindColor(clFocusRing, *Box).has_value()) << "no OK button";
    Server.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !FindBox(Server).has_value(); }));
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST_F(Sway, TheCompositorsCloseEndsTheProgram) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    ASSERT_EQ(Compositor.Command("kill"), 0);
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST_F(Sway, TheCompositorsCloseEndsTheProgramWhileTheBoxIsUp) {
    TWaylandPimzel Pimzel(Server, Compositor);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("F1");
    ASSERT_TRUE(WaitFor([&] { return FindBox(Server).has_value(); }));
    ASSERT_EQ(Compositor.Command("kill"), 0);
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST(NoDisplay, WithNeitherDisplayFailsWithOneClearLine) {
    const std::string Log = testing::TempDir() + "pimzel-no-display-at-all.log";
    TChild Pimzel(PimzelExecutable(), {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, Log);
    EXPECT_EQ(Pimzel.WaitForExit(10s), 1);
    std::ifstream File(Log);
    std::stringstream Read;
    Read << File.rdbuf();
    const std::string Text = Read.str();
    EXPECT_EQ(Text,
              "pimzel: cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
}

} // namespace
