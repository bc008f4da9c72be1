// What the main window tells the window manager and the desktop, and how it answers them.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Session.h"

namespace {

// A property's 32-bit items (longs to Xlib) or its bytes, as the server holds them.
struct TProperty {
    // Stays 0 (None) where the window lacks the property; Items and Bytes are then both empty.
    Atom Type = 0;
    std::vector<long> Items;
    std::string Bytes;
};

// Fills Items from a property of format 32 and Bytes from one of format 8; format 16 leaves both
// empty.
TProperty ReadProperty(Display* Connection, Window Target, const char* Name) {
    TProperty Property;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long Remaining = 0;
    unsigned char* Data = nullptr;
    // The length counts 32-bit units, so 1 << 20 reads up to 4 MiB from the start. The False
    // before AnyPropertyType keeps the property on the window.
    XGetWindowProperty(Connection, Target, XInternAtom(Connection, Name, False), 0, 1 << 20, False,
                       AnyPropertyType, &Property.Type, &Format, &Count, &Remaining, &Data);
    if (Data != nullptr && Format == 32) {
        // Xlib hands out format 32 as an array of long even where long has 64 bits; stepping
        // through it as 32-bit ints would misread it.
        const auto* Items = reinterpret_cast<const long*>(Data);
        Property.Items.assign(Items, Items + Count);
    } else if (Data != nullptr && Format == 8) {
        Property.Bytes.assign(reinterpret_cast<const char*>(Data), Count);
    }
    XFree(Data);
    return Property;
}

// False for a property that is missing or empty, since Items is empty then.
bool HasAtom(Display* Connection, const TProperty& Property, const char* Name) {
    const auto Wanted = static_cast<long>(XInternAtom(Connection, Name, False));
    return std::find(Property.Items.begin(), Property.Items.end(), Wanted) != Property.Items.end();
}

class Protocols : public testing::TestWithParam<TWindowManager> {
protected:
    Protocols() : Server(1280, 800, GetParam()) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    }
    // Sends what a window manager would: the protocol's atom first, then Argument (a timestamp),
    // then the window, which a ping carries as well.
    void SendProtocol(Window Target, const char* Name, long Argument) {
        Display* Connection = Server.Connection();
        XEvent Message{};
        Message.xclient.type = ClientMessage;
        Message.xclient.window = Target;
        Message.xclient.message_type = XInternAtom(Connection, "WM_PROTOCOLS", False);
        Message.xclient.format = 32;
        Message.xclient.data.l[0] = static_cast<long>(XInternAtom(Connection, Name, False));
        Message.xclient.data.l[1] = Argument;
        Message.xclient.data.l[2] = static_cast<long>(Target);
        // With an empty event mask the server delivers to the client that created Target, whatever
        // events it selected.
        XSendEvent(Connection, Target, False, NoEventMask, &Message);
        XSync(Connection, False);
    }

    TSession Server;
};

TEST_P(Protocols, TheWindowSaysWhatItIsAndHowItWantsToBeShown) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Display* Connection = Server.Connection();
    const Window Handle = *Pimzel.Handle();

    XClassHint Class{};
    ASSERT_NE(XGetClassHint(Connection, Handle, &Class), 0);
    EXPECT_STREQ(Class.res_name, "pimzel");
    EXPECT_STREQ(Class.res_class, "pimzel");
    XFree(Class.res_name);
    XFree(Class.res_class);
    // Task bars and window switchers show the application's title, not the form's caption.
    EXPECT_EQ(ReadProperty(Connection, Handle, "WM_NAME").Bytes, "Pimzel");
    EXPECT_EQ(ReadProperty(Connection, Handle, "_NET_WM_NAME").Bytes, "Pimzel");
    EXPECT_EQ(ReadProperty(Connection, Handle, "_NET_WM_PID").Items,
              std::vector<long>{Pimzel.Process().Pid()});
    const TProperty Supported = ReadProperty(Connection, Handle, "WM_PROTOCOLS");
    EXPECT_TRUE(HasAtom(Connection, Supported, "WM_DELETE_WINDOW"));
    EXPECT_TRUE(HasAtom(Connection, Supported, "_NET_WM_PING"));
    EXPECT_TRUE(HasAtom(Connection, ReadProperty(Connection, Handle, "_NET_WM_STATE"),
                        "_NET_WM_STATE_FULLSCREEN"));
    const TProperty Motif = ReadProperty(Connection, Handle, "_MOTIF_WM_HINTS");
    // Item 0 holds the flags, whose bit 2 marks the decorations in item 2 as set, so three items
    // must be there before they are read.
    ASSERT_GE(Motif.Items.size(), 3u);
    EXPECT_NE(Motif.Items[0] & 2, 0) << "the decorations are given";
    EXPECT_EQ(Motif.Items[2], 0) << "and there are none";
    const TProperty Icon = ReadProperty(Connection, Handle, "_NET_WM_ICON");
    ASSERT_GE(Icon.Items.size(), 2u);
    // Width, height, then one item per pixel: a single 16 by 16 image would be 2 + 256 = 258
    // items.
    EXPECT_EQ(Icon.Items.size(), static_cast<std::size_t>(2 + Icon.Items[0] * Icon.Items[1]));
    // The sum above also holds for an empty icon: {0, 0} has 2 + 0 items.
    EXPECT_GT(Icon.Items[0], 0);
    EXPECT_EQ(ReadProperty(Connection, Handle, "_NET_WM_BYPASS_COMPOSITOR").Items,
              std::vector<long>{1});
}

TEST_P(Protocols, AnswersTheWindowManagersPing) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Display* Connection = Server.Connection();
    const Window Root = DefaultRootWindow(Connection);
    // The answer goes to the root window, so this must be selected before the ping is sent.
    // Several clients may select this mask, so it works beside a window manager.
    XSelectInput(Connection, Root, SubstructureNotifyMask);
    constexpr long Stamp = 424242;
    SendProtocol(*Pimzel.Handle(), "_NET_WM_PING", Stamp);
    const Atom Ping = XInternAtom(Connection, "_NET_WM_PING", False);
    bool Answered = false;
    WaitFor([&] {
        // XNextEvent blocks on an empty queue, hence XPending first. Other events on the root's
        // children arrive here too, and |= keeps an answer already seen.
        while (XPending(Connection) > 0) {
            XEvent Event;
            XNextEvent(Connection, &Event);
            Answered |= Event.type == ClientMessage && Event.xclient.window == Root &&
                        static_cast<Atom>(Event.xclient.data.l[0]) == Ping &&
                        Event.xclient.data.l[1] == Stamp;
        }
        return Answered;
    });
    XSelectInput(Connection, Root, NoEventMask);
    EXPECT_TRUE(Answered);
}

TEST_P(Protocols, TheCloseCommandAndTheQuitSignalsEndItWithExitStatusZero) {
    for (const char* Ending : {"WM_DELETE_WINDOW", "SIGTERM", "SIGINT"}) {
        TPimzel Pimzel(Server);
        ASSERT_EQ(Pimzel.WaitUntilShown(), "") << Ending;
        // Compared as a std::string, because == on two char pointers would compare addresses.
        if (Ending == std::string("WM_DELETE_WINDOW")) {
            SendProtocol(*Pimzel.Handle(), Ending, CurrentTime);
        } else {
            kill(Pimzel.Process().Pid(), Ending == std::string("SIGTERM") ? SIGTERM : SIGINT);
        }
        EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0) << Ending;
        // The next one must not find this one's window.
        ASSERT_TRUE(WaitFor([&] { return !Pimzel.Handle().has_value(); })) << Ending;
    }
}

TEST_P(Protocols, ALostConnectionEndsItWithOneLine) {
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // The server drops the connection of the client that owns the window; the process gets no
    // signal and must notice the loss itself.
    XKillClient(Server.Connection(), *Pimzel.Handle());
    XSync(Server.Connection(), False);
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 1);
    const std::string Log = Pimzel.Log();
    EXPECT_EQ(Log, "pimzel: lost the connection to the X server on " + Server.Name() + "\n");
}

// Each test above runs once per value, and NameOf supplies the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(WindowManager, Protocols,
                         testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return NameOf(Info.param); });

} // namespace
