// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Session.h"
#include "platform/forms/MessageBoxLayout.h"
#include "tests/TempDir.h"

namespace {

// A point the box covers once it is up, in its left half, away from its button: the box is centred
// on the main window and fits its text.
constexpr int CoveredX = 540;
constexpr int CoveredY = 400;

// Runs each test with and without a window manager.
class ExitHint : public testing::TestWithParam<TWindowManager> {
protected:
    ExitHint() : Server(1280, 800, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    bool WithWindowManager() const { return GetParam() != TWindowManager::Bare; }
    std::optional<Window> Box() { return Server.FindWindow("Pimzel V0.01 Beta"); }
    bool BoxShown() { return Box().has_value(); }

    // Closes the box as a user would: with Return under a window manager, and by clicking its
    // OK button without one, so that both ways are tried (the box takes the keyboard itself
    // where no window manager gives it, so Return would do there too).
    void CloseBox() {
        if (WithWindowManager()) {
            Server.Key("Return");
            return;
        }
        const TRect Area = Server.AreaOf(*Box());
        // The button is the one patch of its face colour; the box may be mapped a moment before
        // it is drawn.
        std::optional<TRect> Button;
        ASSERT_TRUE(WaitFor([&] {
            return (Button = Server.FindColor(clButtonFace, Area)).has_value();
        })) << "no OK button found";
        Server.MoveTo((Button->Left + Button->Right) / 2, (Button->Top + Button->Bottom) / 2);
        Server.Click(1);
    }

    TSession Server;
};

TEST_P(ExitHint, IsModalAndLeavesTheWindowAsItWas) {
    TPimzel Pimzel(Server, {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.MoveTo(CoveredX, CoveredY);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clWhite; }));

    Server.Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    const TRect Area = Server.AreaOf(*Box());
    EXPECT_LT(Area.Left, CoveredX);
    EXPECT_LT(Area.Top, CoveredY);
    // The box fits its text: a text cut at its "ö" would leave it at its least width, 260.
    EXPECT_GT(Area.Width(), 300);

    // Nothing of this may reach the main window, now or once the box is gone.
    Server.MoveTo(100, 600);
    Server.Click(1);
    Server.MoveTo(150, 650);
    Server.Key("F1");
    Server.Key("a");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
    CloseBox();
    ASSERT_TRUE(WaitFor([&] { return !BoxShown(); }));

    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clBtnFace; }))
        << "what the box covered is repainted";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
    EXPECT_EQ(Server.PixelAt(150, 650), clBtnFace);
    EXPECT_FALSE(BoxShown()) << "the F1 given meanwhile opened no second box";

    const TRect Main = Server.AreaOf(*Pimzel.Handle());
    EXPECT_EQ(Main.Left, 0);
    EXPECT_EQ(Main.Top, 0);
    EXPECT_EQ(Main.Width(), Server.Width()) << "still full screen";
    EXPECT_EQ(Main.Height(), Server.Height());

    Server.MoveTo(700, 500);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(700, 500) == clWhite; }))
        << "input is taken again";
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST_P(ExitHint, AnAltLetGoWhileTheBoxIsUpLeavesF4AloneHarmless) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.KeyState("Alt_L", true);
    Server.Key("F1"); // Alt+Escape is the window manager's
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    Server.KeyState("Alt_L", false);
    CloseBox();
    ASSERT_TRUE(WaitFor([&] { return !BoxShown(); }));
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
        return Pimzel.Log().find("Pimzel V0.01 Beta: Sie können das Programm nur mit Alt-F4 "
                                 "beenden") != std::string::npos;
    })) << Pimzel.Log();
    Server.MoveTo(CoveredX, CoveredY);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(CoveredX, CoveredY) == clWhite; }));
    EXPECT_FALSE(Server.FindWindow("Pimzel V0.01 Beta").has_value());

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ExitHint,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
