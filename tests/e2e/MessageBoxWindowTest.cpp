// The message box's own window, shown by a probe over a window of the probe's.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "XSession.h"
#include "platform/MessageBoxLayout.h"

namespace {

constexpr const char* Hint = "Sie können das Programm nur mit Alt-F4 beenden";
constexpr const char* Caption = "Pimzel V0.01 Beta";

std::vector<unsigned long> Property(Display* Connection, Window Holder, const char* Name) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::vector<unsigned long> Values;
    if (XGetWindowProperty(Connection, Holder, XInternAtom(Connection, Name, False), 0, 64, False,
                           AnyPropertyType, &Type, &Format, &Count, &After, &Data) == Success &&
        Format == 32) {
        const auto* Longs = reinterpret_cast<const unsigned long*>(Data);
        Values.assign(Longs, Longs + Count);
    }
    XFree(Data);
    return Values;
}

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
class MessageBoxWindow : public testing::TestWithParam<bool> {
protected:
    MessageBoxWindow() : Server(1024, 640, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }

    void Start(const char* Text = Hint, std::map<std::string, std::string> Environment = {}) {
        Environment["DISPLAY"] = Server.Name();
        Probe.emplace(PROBE, std::vector<std::string>{Text, Caption}, Environment, LogFile());
    }
    std::optional<Window> Box() { return Server.FindWindow(Caption); }
    bool BoxShown() { return Box().has_value(); }
    // What the probe said: its closing line, or the message where no box could be shown.
    std::string Log() const {
        std::ifstream File(LogFile());
        std::stringstream Text;
        Text << File.rdbuf();
        return Text.str();
    }
    // The probe's closing line once it ended.
    std::string Outcome() {
        if (!Probe->WaitForExit(5s).has_value()) {
            return "still running";
        }
        return Log();
    }
    TRect Button() {
        std::optional<TRect> Found;
        const TRect Area = Server.AreaOf(*Box());
        WaitFor([&] { return (Found = Server.FindColor(clButtonFace, Area)).has_value(); });
        return Found.value_or(TRect{});
    }

    TXServer Server;
    std::optional<TChild> Probe;

private:
    std::string LogFile() const {
        return (std::filesystem::temp_directory_path() /
                ("message-box-probe-" + std::to_string(getpid()) + ".log"))
            .string();
    }
};

TEST_P(MessageBoxWindow, IsADialogOfItsOwnerThatReturnCloses) {
    Start(Hint, {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}});
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    Display* Connection = Server.Connection();
    const Window Handle = *Box();
    const std::optional<Window> Owner = Server.FindWindow("Owner");
    ASSERT_TRUE(Owner.has_value());

    EXPECT_EQ(Utf8Property(Connection, Handle, "_NET_WM_NAME"), Caption);
    Window TransientFor = 0;
    XGetTransientForHint(Connection, Handle, &TransientFor);
    EXPECT_EQ(TransientFor, *Owner);
    EXPECT_EQ(Property(Connection, Handle, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{XInternAtom(Connection, "_NET_WM_WINDOW_TYPE_DIALOG", 0)});
    const std::vector<unsigned long> State = Property(Connection, Handle, "_NET_WM_STATE");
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
    EXPECT_GT(Area.Width(), 320) << "the whole text fits, its ö too";
    ASSERT_GT(Button().Width(), 70);

    // Even with no window manager the box has the keyboard, and gives it back.
    Server.Key("Return");
    const std::string Said = Outcome();
    EXPECT_EQ(Said.substr(0, 9), "closed 1 ");
    if (!GetParam()) {
        EXPECT_NE(Said.find(" owner\n"), std::string::npos) << Said;
    }
    EXPECT_FALSE(BoxShown());
}

TEST_P(MessageBoxWindow, GrowsWithTheDesktopsResolution) {
    const auto AreaAt = [&](std::string_view Resources) {
        XChangeProperty(Server.Connection(), DefaultRootWindow(Server.Connection()),
                        XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Resources.data()),
                        static_cast<int>(Resources.size()));
        XSync(Server.Connection(), False);
        Start();
        TRect Area;
        if (WaitFor([&] { return BoxShown(); })) {
            Area = Server.AreaOf(*Box());
        }
        Server.Key("Return");
        EXPECT_EQ(Outcome().substr(0, 9), "closed 1 ");
        return Area;
    };
    const TRect Normal = AreaAt("Xft.dpi:\t96\n");
    const TRect Doubled = AreaAt("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ASSERT_GT(Normal.Width(), 0);
    // The font's own metrics round differently at each size.
    EXPECT_NEAR(Doubled.Width(), 2 * Normal.Width(), Normal.Width() / 20);
    EXPECT_NEAR(Doubled.Height(), 2 * Normal.Height(), Normal.Height() / 10);
}

TEST_P(MessageBoxWindow, AKeyHeldWhenItOpensDoesNotCloseIt) {
    Server.KeyState("Escape", true);
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    std::this_thread::sleep_for(1s); // long enough for the key to repeat
    EXPECT_TRUE(BoxShown()) << "closed by the repeats of the key held";
    Server.KeyState("Escape", false);
    std::this_thread::sleep_for(100ms);
    Server.Key("space");
    EXPECT_EQ(Outcome().substr(0, 9), "closed 1 ");
}

TEST_P(MessageBoxWindow, AClickClosesItOnlyFromButtonToButton) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    const TRect OnButton = Button();
    ASSERT_FALSE(OnButton.IsEmpty()) << "no OK button found";
    const int X = (OnButton.Left + OnButton.Right) / 2;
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
    EXPECT_EQ(Outcome().substr(0, 9), "closed 1 ");
}

TEST_P(MessageBoxWindow, AnInterruptEndsItWithNoAnswer) {
    Start();
    ASSERT_TRUE(WaitFor([&] { return BoxShown(); }));
    kill(Probe->Pid(), SIGTERM);
    EXPECT_EQ(Outcome().substr(0, 9), "closed 0 ");
}

TEST_P(MessageBoxWindow, WithNoFontTheMessageGoesToStderr) {
    const std::filesystem::path Config =
        std::filesystem::temp_directory_path() / ("no-fonts-" + std::to_string(getpid()) + ".conf");
    std::ofstream(Config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/nonexistent</dir>"
                             "<cachedir>/nonexistent</cachedir></fontconfig>\n";
    Start(Hint, {{"FONTCONFIG_FILE", Config.string()}});
    const std::string Said = Outcome();
    std::filesystem::remove(Config);
    EXPECT_NE(Said.find(std::string(Caption) + ": " + Hint + "\n"), std::string::npos) << Said;
    EXPECT_NE(Said.find("closed 0 "), std::string::npos) << Said;
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MessageBoxWindow, testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "openbox" : "none"; });

} // namespace
