// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <thread>

#include "XSession.h"

namespace {

struct TArea {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// Where a window is on the screen.
TArea AreaOf(Display* Connection, Window Handle) {
    XWindowAttributes Attributes;
    XGetWindowAttributes(Connection, Handle, &Attributes);
    TArea Area{0, 0, Attributes.width, Attributes.height};
    Window Child = 0;
    XTranslateCoordinates(Connection, Handle, DefaultRootWindow(Connection), 0, 0, &Area.X, &Area.Y,
                          &Child);
    return Area;
}

// Runs each test with and without a window manager.
class ExitHint : public testing::TestWithParam<bool> {
protected:
    ExitHint() : Server(1280, 800, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    bool WithWindowManager() const { return GetParam(); }
    std::optional<Window> Box() { return Server.FindWindow("Pimzel V0.01 Beta"); }
    bool BoxShown() { return Box().has_value(); }

    // Closes the box as a user would: with Return where the box has the keyboard, which only a
    // window manager gives it; otherwise by clicking its OK button.
    void CloseBox() {
        if (WithWindowManager()) {
            Server.Key("Return");
            return;
        }
        const TArea Area = AreaOf(Server.Connection(), *Box());
        // The button is the one patch of its own colour, below the text; the box may be mapped
        // a moment before it is drawn.
        const TColor ButtonFace{105, 102, 99};
        int Left = 0;
        int Right = 0;
        int Top = 0;
        int Bottom = 0;
        const auto FindButton = [&] {
            const std::vector<TColor> Screen = Server.Screen();
            Left = Area.X + Area.Width;
            Right = Area.X;
            Top = Area.Y + Area.Height;
            Bottom = Area.Y;
            for (int Y = Area.Y; Y < Area.Y + Area.Height; ++Y) {
                for (int X = Area.X; X < Area.X + Area.Width; ++X) {
                    if (Screen[static_cast<std::size_t>(Y * Server.Width() + X)] == ButtonFace) {
                        Left = std::min(Left, X);
                        Right = std::max(Right, X);
                        Top = std::min(Top, Y);
                        Bottom = std::max(Bottom, Y);
                    }
                }
            }
            return Left < Right;
        };
        ASSERT_TRUE(WaitFor(FindButton)) << "no OK button found";
        Server.MoveTo((Left + Right) / 2, (Top + Bottom) / 2);
        Server.Click(1);
    }

    TXServer Server;
};

TEST_P(ExitHint, IsModalAndLeavesTheWindowAsItWas) {
    TPimzel Pimzel(Server, {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // A circle where the box will be, in its left half: away from its button.
    Server.MoveTo(520, 260);
    ASSERT_TRUE(WaitFor([&] { return Server.PixelAt(520, 260) == clWhite; }));

    Server.Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    const TArea Area = AreaOf(Server.Connection(), *Box());
    EXPECT_LT(Area.X, 520);
    EXPECT_LT(Area.Y, 260);
    // The box fits its text: a text cut at its "ö" would leave it at its least width, 200.
    EXPECT_GT(Area.Width, 300);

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

    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(520, 260) == clBtnFace; }))
        << "what the box covered is repainted";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Server.PixelAt(100, 600), clBtnFace);
    EXPECT_EQ(Server.PixelAt(150, 650), clBtnFace);
    EXPECT_FALSE(BoxShown()) << "the F1 given meanwhile opened no second box";

    const TArea Main = AreaOf(Server.Connection(), *Pimzel.Handle());
    EXPECT_EQ(Main.X, 0);
    EXPECT_EQ(Main.Y, 0);
    EXPECT_EQ(Main.Width, Server.Width()) << "still full screen";
    EXPECT_EQ(Main.Height, Server.Height());

    Server.MoveTo(700, 500);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(700, 500) == clWhite; }))
        << "input is taken again";
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

TEST_P(ExitHint, AnEscapeHeldDownShowsOneBox) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    // Long enough for the key to repeat.
    std::this_thread::sleep_for(1s);
    if (BoxShown()) { // a window manager's box closes on the Escape's own repeats
        CloseBox();
    }
    ASSERT_TRUE(WaitFor([&] { return !BoxShown(); }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(BoxShown()) << "the repeats opened the box again";
    Server.KeyState("Escape", false);
    // A release and a press in the same instant look to SDL like the key's own auto-repeat.
    std::this_thread::sleep_for(100ms);

    Server.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return BoxShown(); })) << "a new press shows it again";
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

INSTANTIATE_TEST_SUITE_P(WindowManager, ExitHint, testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "openbox" : "none"; });

} // namespace
