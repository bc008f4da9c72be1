// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Session.h"
#include "tests/TempDir.h"

namespace {

// A point where the box would be, in its left half, away from its button.
constexpr int CoveredX = 540;
constexpr int CoveredY = 400;

// Runs each test with and without a window manager. What the box does in every session (its
// text, its modality, what closes it) is in BehaviourTest.
class ExitHint : public testing::TestWithParam<TWindowManager> {
protected:
    ExitHint() : Server(1280, 800, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    TSession Server;
};

TEST_P(ExitHint, AnAltLetGoWhileTheBoxIsUpLeavesF4AloneHarmless) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.KeyState("Alt_L", true);
    Server.Key("F1"); // Alt+Escape is the window manager's
    ASSERT_TRUE(WaitFor([&] { return Pimzel.BoxUp(); }));
    Server.KeyState("Alt_L", false);
    Server.Key("Return");
    ASSERT_TRUE(WaitFor([&] { return !Pimzel.BoxUp(); }));
    Server.Key("F4");
    EXPECT_FALSE(Pimzel.Process().WaitForExit(1s).has_value()) << "F4 alone ended the program";
}

// The box's module opens on the first box; a program without it says the text on stderr.
TEST(ExitHintWithoutItsModule, GoesToStderrAndTheProgramGoesOn) {
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    std::filesystem::remove(Folder.Path() / "pimzel-text.so");
    TSession Server;
    TPimzel Pimzel(Server, {}, Program);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");

    Server.Key("Escape");
    EXPECT_TRUE(WaitFor([&] {
        return Pimzel.Log().find(std::string(BoxCaption) + ": " + ExitHintText) !=
               std::string::npos;
    })) << Pimzel.Log();
    Server.MoveTo(CoveredX, CoveredY);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clWhite; }));
    EXPECT_FALSE(Pimzel.BoxUp());

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ExitHint,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
