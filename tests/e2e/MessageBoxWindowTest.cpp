// The message box's own window on X11, as the real program shows it over its main window, with
// and without a window manager: what only X has. What the box does in every session (its
// modality, a held key, its button, Alt+F4) is in BehaviourTest.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Session.h"
#include "tests/TempDir.h"

namespace {

// Only a property of type UTF8_STRING is taken: for another type Xlib returns no items, so the
// result is empty and a comparison with the caption fails. The length asked for counts in units of
// four bytes, so 1024 reads up to 4096 bytes.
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
    // Puts the pointer in the bottom right corner, at (1023, 639), clear of the box centred around
    // (512, 320).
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
    TSession Server;
    std::optional<TPimzel> Pimzel;
};

TEST_P(MessageBoxWindow, IsADialogOfItsOwnerShowingItsTextThatReturnCloses) {
    Start({{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_TRUE(WaitFor([&] { return Pimzel->BoxUp(); }));
    Display* Connection = Server.Connection();
    const Window Handle = *Server.FindWindow(BoxCaption);
    const std::optional<Window> Owner = Pimzel->Handle();
    ASSERT_TRUE(Owner.has_value());

    EXPECT_EQ(Utf8Property(Connection, Handle, "_NET_WM_NAME"), BoxCaption);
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
    EXPECT_EQ(Area.Width(), Pimzel->BoxPicture().Width);
    EXPECT_TRUE(WaitFor([&] { return Pimzel->BoxShown(); }))
        << "the box does not show its text and caption as painted";

    Server.Key("Return");
    EXPECT_TRUE(Pimzel->BoxGone(Area));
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
        if (WaitFor([&] { return Program.BoxUp(); })) {
            Area = Program.BoxArea();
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

TEST_P(MessageBoxWindow, TheSessionsEndEndsTheProgramWithTheBoxUp) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return Pimzel->BoxUp(); }));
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
        return Pimzel->Log().find(std::string(BoxCaption) + ": " + ExitHintText + "\n") !=
               std::string::npos;
    })) << Pimzel->Log();
    EXPECT_FALSE(Pimzel->BoxUp());
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel->Process().WaitForExit(5s), 0) << "the program went on";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MessageBoxWindow,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
