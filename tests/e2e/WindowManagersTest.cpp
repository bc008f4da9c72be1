// The message box under the X11 window managers of common desktops: each must show it over the
// full-screen window, let Return close it, and close only the box on the first Alt+F4.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <algorithm>

#include "Session.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* Hint = "Sie können das Programm nur mit Alt-F4 beenden";
constexpr const char* Caption = "Pimzel V0.01 Beta";

class UnderWindowManager : public testing::TestWithParam<TWindowManager> {
protected:
    UnderWindowManager() : Server(1024, 640, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    std::optional<Window> Box() { return Server.FindWindow(Caption); }
    // The box up and on top, showing its text as painted (a window manager draws its title).
    bool BoxShown() {
        const std::optional<Window> Handle = Box();
        if (!Handle) {
            return false;
        }
        const TRect Area = Server.AreaOf(*Handle);
        const TMessageBoxPicture Expected = PaintMessageBoxPicture(Hint, Caption, 1.0, false);
        return Server.Shows(Expected.Pixels, Expected.Width, Expected.Height, Area.Left, Area.Top);
    }
    // The box's window gone and the main window's grey back where it was.
    bool BoxGone(const TRect& Area) {
        if (Box()) {
            return false;
        }
        const std::vector<TColor> Pixels = Server.Screen();
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            const auto Row = Pixels.begin() + Y * Server.Width();
            if (!std::all_of(Row + Area.Left, Row + Area.Right,
                             [](TColor Pixel) { return Pixel == clBtnFace; })) {
                return false;
            }
        }
        return true;
    }
    // Shows the box and gives where it is.
    TRect OpenBox() {
        Server.Key("Escape");
        if (!WaitFor([&] { return BoxShown(); }, 10s)) {
            ADD_FAILURE() << "no box shown over the window";
            return {};
        }
        return Server.AreaOf(*Box());
    }

    TSession Server;
};

TEST_P(UnderWindowManager, ShowsTheBoxOverTheFullScreenWindowAndClosesOnlyTheBox) {
    TPimzel Pimzel(Server, {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const TRect Screen{0, 0, Server.Width(), Server.Height()};
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::optional<Window> Main = Pimzel.Handle();
            return Main && Server.AreaOf(*Main) == Screen && Server.PixelAt(0, 0) == clBtnFace &&
                   Server.PixelAt(Screen.Right - 1, 0) == clBtnFace &&
                   Server.PixelAt(0, Screen.Bottom - 1) == clBtnFace;
        },
        10s))
        << "the window does not cover the screen";

    TRect Area = OpenBox();
    ASSERT_FALSE(Area.IsEmpty());
    Server.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return BoxGone(Area); })) << "Return did not close the box";

    Area = OpenBox();
    ASSERT_FALSE(Area.IsEmpty());
    Server.Key("F4", {"Alt_L"});
    EXPECT_TRUE(WaitFor([&] { return BoxGone(Area); })) << "Alt+F4 did not close the box";
    ASSERT_FALSE(Pimzel.Process().WaitForExit(1s).has_value()) << "Alt+F4 on the box ended it";

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, UnderWindowManager,
                         testing::Values(TWindowManager::KwinX11, TWindowManager::Mutter,
                                         TWindowManager::Xfwm4, TWindowManager::I3,
                                         TWindowManager::Fluxbox, TWindowManager::Icewm),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
