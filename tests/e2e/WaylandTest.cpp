// The program on Wayland compositors nested in Xvfb, where it does what only Wayland has: weston
// (pixman renderer) with an X display there too, and sway's close. What it does the same in every
// session (the circle at scale 2, a fast trail, the box's button among them) is in BehaviourTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExpectedPixels.h"
#include "Session.h"
#include "platform/Graphics.h"
#include "platform/MessageBoxLayout.h"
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
