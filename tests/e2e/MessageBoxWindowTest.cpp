// The message box's own window on X11, as the real program shows it over its main window, with
// and without a window manager.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Session.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/MessageBoxLayout.h"
#include "tests/TempDir.h"

namespace {

constexpr const char* Hint = "Sie können das Programm nur mit Alt-F4 beenden";
constexpr const char* Caption = "Pimzel V0.01 Beta";

std::string Utf8Property(Display* Connection, Window Holder, const char* Name) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::string Value;
    if (XGetWindowProperty(Connection, Holder, XInternAtom(Connection, Name, False), 0, 1024, False,
                           XInternAtom(Connection, "UTF8_STRING", False), &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data != nullptr) {
        Value.assign(reinterpret_cast<const char*>(Data), Count);
    }
    XFree(Data);
    return Value;
}

// Runs each test with and without a window manager.
class MessageBoxWindow : public testing::TestWithParam<TWindowManager> {
protected:
    MessageBoxWindow() : Server(1024, 640, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    bool WithWindowManager() const { return GetParam() != TWindowManager::Bare; }
    // The program, started and asked for the box.
    void Start(std::map<std::string, std::string> Environment = {}) {
        Pimzel.emplace(Server, Environment);
        ASSERT_EQ(Pimzel->WaitUntilShown(), "");
        Server.Key("Escape");
    }
    std::optional<Window> Box() { return Server.FindWindow(Caption); }
    bool BoxShown() { return Box().has_value(); }
    bool BoxGone() {
        return WaitFor([&] { return !BoxShown(); });
    }
    TRect Button() {
        std::optional<TRect> Found;
        const TRect Area = Server.AreaOf(*Box());
        WaitFor([&] { return (Found = Server.FindColor(clButtonFace, Area)).has_value(); });
        return Found.value_or(TRect{});
    }

    TSession Server;
    std::optional<TPimzel> Pimzel;
};

TEST_P(MessageBoxWindow, IsADialogOfItsOwnerShowingItsTextThatReturnCloses) {
    Start({{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    Display* Connection = Server.Connection();
    const Window Handle = *Box();
    const std::optional<Window> Owner = Pimzel->Handle();
    ASSERT_TRUE(Owner.has_value());

    EXPECT_EQ(Utf8Property(Connection, Handle, "_NET_WM_NAME"), Caption);
    Window TransientFor = 0;
    XGetTransientForHint(Connection, Handle, &TransientFor);
    EXPECT_EQ(TransientFor, *Owner);
    EXPECT_EQ(PropertyValues(Connection, Handle, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{XInternAtom(Connection, "_NET_WM_WINDOW_TYPE_DIALOG", 0)});
    const std::vector<unsigned long> State = PropertyValues(Connection, Handle, "_NET_WM_STATE");
    EXPECT_NE(std::find(State.begin(), State.end(),
                        XInternAtom(Connection, "_NET_WM_STATE_MODAL", False)),
              State.end());
    XClassHint Class{};
    ASSERT_NE(XGetClassHint(Connection, Handle, &Class), 0);
    EXPECT_STREQ(Class.res_name, "pimzel");
    XFree(Class.res_name);
    XFree(Class.res_class);

    const TRect Area = Server.AreaOf(Handle);
    XSizeHints Size{};
    long Supplied = 0;
    XGetWMNormalHints(Connection, Handle, &Size, &Supplied);
    EXPECT_EQ(Size.min_width, Area.Width()) << "of fixed size";
    EXPECT_EQ(Size.max_width, Area.Width());
    EXPECT_EQ(Size.min_height, Area.Height());
    EXPECT_EQ(Size.max_height, Area.Height());
    // A window manager's frame may move it by the height of its title.
    EXPECT_NEAR((Area.Left + Area.Right) / 2, Server.Width() / 2, 2) << "centred on its owner";
    EXPECT_NEAR((Area.Top + Area.Bottom) / 2, Server.Height() / 2, 30);

    // Its text, and without a window manager its own title bar with the caption, as the font
    // draws them; focused, so with the keyboard even where no window manager gives it.
    const TMessageBoxPicture Expected =
        PaintMessageBoxPicture(Hint, Caption, 1.0, !WithWindowManager());
    EXPECT_EQ(Area.Width(), Expected.Width);
    EXPECT_TRUE(WaitFor([&] {
        return Server.Shows(Expected.Pixels, Expected.Width, Expected.Height, Area.Left, Area.Top);
    })) << "the box does not show its text and caption as painted";

    Server.Key("Return");
    EXPECT_TRUE(BoxGone());
    if (!WithWindowManager()) {
        Window Focus = 0;
        int RevertTo = 0;
        XGetInputFocus(Connection, &Focus, &RevertTo);
        EXPECT_EQ(Focus, *Owner) << "the keyboard is given back";
    }
    EXPECT_TRUE(Pimzel->Process().Running());
}

TEST_P(MessageBoxWindow, GrowsWithTheDesktopsResolution) {
    // Each on a server of its own, as a desktop set to that resolution.
    const auto AreaAt = [&](std::string_view Resources) {
        TSession Desktop(1024, 640, GetParam());
        Desktop.SetResources(Resources);
        TPimzel Program(Desktop);
        EXPECT_EQ(Program.WaitUntilShown(), "");
        Desktop.Key("Escape");
        TRect Area;
        if (WaitFor([&] { return Desktop.FindWindow(Caption).has_value(); })) {
            Area = Desktop.AreaOf(*Desktop.FindWindow(Caption));
        }
        return Area;
    };
    const TRect Normal = AreaAt("Xft.dpi:\t96\n");
    const TRect Doubled = AreaAt("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ASSERT_GT(Normal.Width(), 0);
    // The font's hinted advances round differently at each size.
    EXPECT_NEAR(Doubled.Width(), 2 * Normal.Width(), Normal.Width() / 5);
    EXPECT_NEAR(Doubled.Height(), 2 * Normal.Height(), Normal.Height() / 10);
}

TEST_P(MessageBoxWindow, TheEscapeThatOpenedItHeldDownDoesNotCloseIt) {
    Pimzel.emplace(Server);
    ASSERT_EQ(Pimzel->WaitUntilShown(), "");
    Server.KeyState("Escape", true);
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    std::this_thread::sleep_for(1s); // long enough for the key to repeat
    EXPECT_TRUE(BoxShown()) << "closed by the repeats of the key held";
    Server.KeyState("Escape", false);
    std::this_thread::sleep_for(100ms);
    Server.Key("space");
    EXPECT_TRUE(BoxGone());
}

TEST_P(MessageBoxWindow, AClickClosesItOnlyFromButtonToButton) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    const TRect OnButton = Button();
    ASSERT_FALSE(OnButton.IsEmpty()) << "no OK button found";
    // On the face, beside its label.
    const int X = OnButton.Left + 2;
    const int Y = (OnButton.Top + OnButton.Bottom) / 2;

    Server.MoveTo(X, Y);
    Server.Button(1, true);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(X, Y) == clButtonPressed; }))
        << "pressed while held";
    Server.MoveTo(X, OnButton.Top - 20);
    EXPECT_TRUE(WaitFor([&] { return Server.PixelAt(X, Y) == clButtonFace; }))
        << "not pressed while the pointer is off it";
    Server.Button(1, false);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(BoxShown()) << "closed by a release beside the button";

    Server.MoveTo(X, Y);
    Server.Click(1);
    EXPECT_TRUE(BoxGone());
}

// The close command on the box closes the box, and only the next one ends the program: the
// window manager's Alt+F4 goes to the box it keeps above, and without one the key reaches it.
TEST_P(MessageBoxWindow, AltF4ClosesTheBoxAndOnlyTheNextEndsTheProgram) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    Server.Key("F4", {"Alt_L"});
    EXPECT_TRUE(BoxGone());
    EXPECT_FALSE(Pimzel->Process().WaitForExit(1s).has_value()) << "Alt+F4 on the box ended it";
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0);
}

TEST_P(MessageBoxWindow, TheSessionsEndEndsTheProgramWithTheBoxUp) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    kill(Pimzel->Process().Pid(), SIGTERM);
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0);
}

TEST_P(MessageBoxWindow, WithNoFontTheMessageGoesToStderr) {
    const TTempDir Folder;
    const std::filesystem::path Config = Folder.Path() / "no-fonts.conf";
    std::ofstream(Config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/nonexistent</dir>"
                             "<cachedir>/nonexistent</cachedir></fontconfig>\n";
    Start({{"FONTCONFIG_FILE", Config.string()}});
    EXPECT_TRUE(WaitFor([&] {
        return Pimzel->Log().find(std::string(Caption) + ": " + Hint + "\n") != std::string::npos;
    })) << Pimzel->Log();
    EXPECT_FALSE(BoxShown());
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0) << "the program went on";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MessageBoxWindow,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
