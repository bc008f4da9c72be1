// Shows the message box over a window of its own ("Owner"), as the program does, and tells on
// stderr how it ended: "closed <result> <closed at> <events forwarded> <who has the keyboard>".
// Arguments: the text and the caption. A SIGTERM ends the box through its interrupt.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Graphics.h"
#include "platform/x11/Connection.h"
#include "platform/x11/MessageBoxWindow.h"

namespace {

int InterruptPipe[2] = {-1, -1};

void Interrupt(int) {
    const char Byte = 0;
    // A full pipe already says that the box is to end.
    [[maybe_unused]] const ssize_t Written = write(InterruptPipe[1], &Byte, 1);
}

} // namespace

int main(int Count, char** Arguments) {
    if (Count != 3) {
        std::fprintf(stderr, "usage: %s TEXT CAPTION\n", Arguments[0]);
        return 2;
    }
    const char* DisplayName = std::getenv("DISPLAY");
    const TX11Connection Server(DisplayName != nullptr ? DisplayName : "");
    Display* Connection = Server.Handle();
    if (pipe(InterruptPipe) != 0) {
        return 1;
    }
    signal(SIGTERM, Interrupt);
    const int ScreenNumber = DefaultScreen(Connection);
    const Window Owner =
        XCreateSimpleWindow(Connection, RootWindow(Connection, ScreenNumber), 0, 0,
                            static_cast<unsigned>(DisplayWidth(Connection, ScreenNumber)),
                            static_cast<unsigned>(DisplayHeight(Connection, ScreenNumber)), 0, 0,
                            TPixelFormat{}.Pack(clBtnFace));
    XStoreName(Connection, Owner, "Owner");
    XSelectInput(Connection, Owner, StructureNotifyMask | KeyPressMask | ButtonPressMask);
    XMapWindow(Connection, Owner);
    for (XEvent Event; XNextEvent(Connection, &Event) == 0 && Event.type != MapNotify;) {
    }
    XSetInputFocus(Connection, Owner, RevertToParent, CurrentTime);

    int Forwarded = 0;
    const TMessageBoxResult Result =
        RunMessageBox(Server, Owner, Arguments[1], Arguments[2], InterruptPipe[0],
                      [&Forwarded](XEvent&) { ++Forwarded; });
    Window Focus = None;
    int RevertTo = 0;
    XGetInputFocus(Connection, &Focus, &RevertTo);
    std::fprintf(stderr, "closed %d %u %d %s\n", Result.Result, Result.ClosedAt, Forwarded,
                 Focus == Owner ? "owner" : "elsewhere");
    return 0;
}
