// The program on Wayland compositors nested in Xvfb, where it does what only Wayland has: weston
// (pixman renderer) with an X display there too, and sway's close. What it does the same in every
// session (the circle at scale 2, a fast trail, the box's button among them) is in BehaviourTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ExpectedPixels.h"
#include "Session.h"
#include "platform/forms/MessageBoxLayout.h"
#include "platform/graphics/Graphics.h"
#include "tests/TempDir.h"

namespace {

// The box's frame, the one thing on the screen in the button's border colour once the button
// has the focus ring.
std::optional<TRect> FindBox(TXServer& Server) {
    return Server.FindColor(clButtonBorder, {0, 0, Server.Width(), Server.Height()});
}

// A compositor and its output, skipped where the compositor cannot start on this machine.
class OnCompositor : public testing::Test {
protected:
    explicit OnCompositor(TCompositor Kind) : Server(WaylandSessionOf(Kind)) {}

    void SetUp() override {
        if (!Compositor.StartFailure().empty()) {
            GTEST_SKIP() << Compositor.StartFailure();
        }
    }

    TSession Server;
    TWaylandCompositor& Compositor = Server.Compositor();
};

class Weston : public OnCompositor {
protected:
    Weston() : OnCompositor(TCompositor::Weston) {}
};

class Sway : public OnCompositor {
protected:
    Sway() : OnCompositor(TCompositor::Sway) {}
};

TEST_F(Weston, WithAnXDisplayThereTooItDrawsOnWayland) {
    // As in a Wayland session, whose XWayland is named in DISPLAY: here the test's own X server.
    TPimzel Pimzel(Server, {{"DISPLAY", Server.Name()}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    EXPECT_FALSE(Server.FindWindow("Form1").has_value()) << "a window on the X display";
    // All the window's, but for the circle where the pointer rests as it appears, cut off by the
    // left edge.
    const TRect Output{0, 0, Server.Width(), Server.Height()};
    EXPECT_TRUE(Server.Screen() == ExpectedCircle(0, Server.Height() / 2, 1, Output))
        << "the output is not all the window's";
    Server.MoveTo(300, 200);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(300, 200) == clWhite; }));
    const TRect Area{285, 185, 315, 215};
    EXPECT_EQ(ScreenIn(Server, Area), ExpectedCircle(300, 200, 1, Area));
}

// The X11 backend is a module of its own, so none of Xlib is mapped where Wayland is chosen, an X
// display there too. The copy has no sound module: libpulse maps Xlib itself (for the X11
// properties it reads its server from), which is the sound's cost, not the backend's.
TEST_F(Weston, MapsNoneOfXlib) {
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    std::filesystem::remove(Folder.Path() / "pimzel-sound.so");
    TPimzel Pimzel(Server, {{"DISPLAY", Server.Name()}}, Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const std::string Mapped = MappedFiles(Pimzel.Process().Pid());
    EXPECT_NE(Mapped.find("pimzel-wayland.so"), std::string::npos);
    for (const char* Library : {"pimzel-x11.so", "libX11"}) {
        EXPECT_EQ(Mapped.find(Library), std::string::npos) << Library << " is mapped";
    }
}

// Moves the pointer through Positions at a fast mouse's rate and returns how many of their
// circles are missing from the screen once the last is drawn, or -1 if it never is.
int TrailMissing(TSession& Server, const std::vector<std::pair<int, int>>& Positions) {
    // A flood at XTest's own pace can outrun what weston (libwayland-server 1.21) holds for a
    // client while the machine's load keeps it from reading, and weston then drops the client.
    Server.Trail(Positions, 1000);
    const auto [LastX, LastY] = Positions.back();
    if (!WaitFor([&] { return Server.PixelAt(LastX, LastY) == clWhite; }, 20s)) {
        return -1;
    }
    return CirclesMissing(Server, Positions);
}

// The buffers the program has mapped now.
int MappedBuffers(pid_t Pid) {
    std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
    int Count = 0;
    for (std::string Line; std::getline(Maps, Line);) {
        Count += Line.find("/memfd:pimzel-buffer") != std::string::npos;
    }
    return Count;
}

// The program's window buffers, and the program with the memory for them refused.
class WindowBuffers : public testing::TestWithParam<TCompositor> {
protected:
    void SetUp() override {
        if (!Server.Compositor().StartFailure().empty()) {
            GTEST_SKIP() << Server.Compositor().StartFailure();
        }
    }
    // The program with the memory for more than Allowed buffers at once refused.
    std::map<std::string, std::string> Allowing(int Allowed) const {
        return {{"LD_PRELOAD", SanitizerRuntime() + REFUSE_BUFFERS},
                {"PIMZEL_BUFFERS_ALLOWED", std::to_string(Allowed)}};
    }
    // A sanitized build's program needs its sanitizer's runtime first of all its libraries: the
    // one this test has, followed by a colon, else nothing.
    static std::string SanitizerRuntime() {
        std::ifstream Maps("/proc/self/maps");
        for (std::string Line; std::getline(Maps, Line);) {
            if (const std::size_t Path = Line.find('/');
                Path != std::string::npos && Line.find("/libasan.so") != std::string::npos) {
                return Line.substr(Path) + ":";
            }
        }
        return "";
    }

    TSession Server{{.Compositor = GetParam(), .Scale = 1, .Width = 1024, .Height = 768}};
};

// A second buffer serves only while the pointer moves (where the compositor holds the one shown
// until the next commit): once it rests, one is left. None is kept from the start: the window
// appears under the pointer, whose circle may take a second buffer for a moment, as a motion's.
TEST_P(WindowBuffers, OneIsLeftOnceThePointerRests) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const pid_t Pid = Pimzel.Process().Pid();
    EXPECT_TRUE(WaitFor([&] { return MappedBuffers(Pid) == 1; }, 5s)) << "after the first frame";
    std::vector<std::pair<int, int>> Positions;
    for (int X = 100; X < 900; X += 4) {
        Positions.emplace_back(X, 300);
    }
    Server.Trail(Positions, 1000);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(896, 300) == clWhite; }));
    EXPECT_LE(MappedBuffers(Pid), 2);
    EXPECT_TRUE(WaitFor([&] { return MappedBuffers(Pid) == 1; }, 5s));
}

// Weston and sway hold the buffer shown until the next commit: with no second one, the window
// draws on the one they hold and shows it again.
TEST_P(WindowBuffers, WithoutASecondBufferEveryMotionIsDrawnWithOne) {
    TPimzel Pimzel(Server, Allowing(1));
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const std::vector<std::pair<int, int>> Positions = SeparatePositions(Server);
    EXPECT_EQ(TrailMissing(Server, Positions), 0)
        << "of " << Positions.size() << " motions; the program's stderr: " << Pimzel.Log();
    EXPECT_TRUE(Pimzel.Process().Running());
    EXPECT_EQ(Pimzel.Log(), "") << "a second buffer refused is no failure";
}

TEST_P(WindowBuffers, WithoutTheFirstBufferItEndsWithOneLine) {
    TPimzel Pimzel(Server, Allowing(0));
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 1);
    EXPECT_EQ(Pimzel.Log(),
              "pimzel: cannot share a window buffer with the compositor: Too many open files\n");
}

INSTANTIATE_TEST_SUITE_P(, WindowBuffers,
                         testing::Values(TCompositor::Weston, TCompositor::Sway,
                                         TCompositor::Mutter),
                         [](const testing::TestParamInfo<TCompositor>& Info) {
                             return std::string(NameOf(Info.param));
                         });

TEST_F(Sway, TheCompositorsCloseEndsTheProgram) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // Closed by its title, as a user picks it in a window switcher: the application's.
    EXPECT_NE(Compositor.Command("[title=\"^Form1$\"] kill"), 0);
    ASSERT_EQ(Compositor.Command("[title=\"^Pimzel$\"] kill"), 0);
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

// The compositor's close with the box up is Alt+F4 on the box: it closes the box alone.
TEST_F(Sway, TheCompositorsCloseWhileTheBoxIsUpClosesOnlyTheBox) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("F1");
    ASSERT_TRUE(WaitFor([&] { return FindBox(Server).has_value(); }));
    ASSERT_EQ(Compositor.Command("kill"), 0);
    EXPECT_TRUE(WaitFor([&] { return !FindBox(Server).has_value(); }));
    EXPECT_TRUE(Pimzel.Process().Running());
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
