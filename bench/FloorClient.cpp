// The floor Pimzel is measured against: the least an X client must do for the same trail. One
// override-redirect window over the whole screen whose background pixel, the button-face grey,
// the server paints itself; on every pointer movement the 20-pixel circle drawn straight onto
// it, no buffering, the requests flushed once per batch of events read. Between batches it
// sleeps in poll on the connection, with no timeout: idle, it never wakes. Xlib only.
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>

namespace {

unsigned long Pixel(Display* Connection, unsigned short R, unsigned short G, unsigned short B) {
    XColor Color{};
    Color.red = static_cast<unsigned short>(R * 257);
    Color.green = static_cast<unsigned short>(G * 257);
    Color.blue = static_cast<unsigned short>(B * 257);
    XAllocColor(Connection, DefaultColormap(Connection, DefaultScreen(Connection)), &Color);
    return Color.pixel;
}

GC PenOf(Display* Connection, Window Target, unsigned long Color) {
    XGCValues Values{};
    Values.foreground = Color;
    return XCreateGC(Connection, Target, GCForeground, &Values);
}

} // namespace

int main() {
    Display* Connection = XOpenDisplay(nullptr);
    if (Connection == nullptr) {
        std::fprintf(stderr, "floor: cannot open the display\n");
        return 1;
    }
    const int Number = DefaultScreen(Connection);
    XSetWindowAttributes Attributes{};
    Attributes.override_redirect = True;
    Attributes.background_pixel = Pixel(Connection, 240, 240, 240);
    Attributes.event_mask = PointerMotionMask;
    const Window Surface = XCreateWindow(
        Connection, RootWindow(Connection, Number), 0, 0,
        static_cast<unsigned>(DisplayWidth(Connection, Number)),
        static_cast<unsigned>(DisplayHeight(Connection, Number)), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &Attributes);
    const GC Brush = PenOf(Connection, Surface, WhitePixel(Connection, Number));
    const GC Pen = PenOf(Connection, Surface, BlackPixel(Connection, Number));
    XMapRaised(Connection, Surface);
    pollfd Server{ConnectionNumber(Connection), POLLIN, 0};
    for (;;) {
        // Reads what the server sent without waiting, until nothing is left.
        while (XEventsQueued(Connection, QueuedAfterReading) > 0) {
            XEvent Event;
            XNextEvent(Connection, &Event);
            if (Event.type == MotionNotify) {
                const int X = Event.xmotion.x - 10;
                const int Y = Event.xmotion.y - 10;
                XFillArc(Connection, Surface, Brush, X, Y, 20, 20, 0, 360 * 64);
                XDrawArc(Connection, Surface, Pen, X, Y, 19, 19, 0, 360 * 64);
            }
        }
        XFlush(Connection);
        // A flush that had to wait for the server may have read events meanwhile. A lost
        // connection wakes the poll, and the next read ends the program through Xlib.
        if (XEventsQueued(Connection, QueuedAlready) == 0) {
            poll(&Server, 1, -1);
        }
    }
}
