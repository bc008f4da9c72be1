/*
 * Goes past SDL to Xlib for repaint rectangles, the window background, raw pointer events and
 * repeated map requests. Work on a window starts by fetching its native handle through
 * NativeX11Window, and is skipped where that fails. WatchExposedAreas turns on the SDL messages
 * that NoteWindowSystemMessage turns into rectangles for the main form's window. The map reminder
 * works on a thread of its own until its destructor stops it.
 */
#include "platform/X11Extras.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XInput2.h>

#include <chrono>

#include "platform/Application.h"
#include "platform/FormWindow.h"

namespace {

bool Watching = false;

bool NativeX11Window(SDL_Window* Target, SDL_SysWMinfo& Info) {
    // SDL checks this version to know which layout of Info the caller expects, so it is set before
    // the query.
    SDL_VERSION(&Info.version);
    return SDL_GetWindowWMInfo(Target, &Info) == SDL_TRUE && Info.subsystem == SDL_SYSWM_X11;
}

} // namespace

void WatchExposedAreas() {
    const char* Driver = SDL_GetCurrentVideoDriver();
    if (Driver == nullptr || SDL_strcmp(Driver, "x11") != 0) {
        return;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    Watching = true;
}

void NoteWindowSystemMessage(const SDL_Event& Event) {
    const SDL_SysWMmsg* Message = Event.syswm.msg;
    if (Message == nullptr || Message->subsystem != SDL_SYSWM_X11 ||
        Message->msg.x11.event.type != Expose || Application == nullptr ||
        Application->MainForm() == nullptr || Application->MainForm()->Window() == nullptr) {
        return;
    }
    TFormWindow& Target = *Application->MainForm()->Window();
    SDL_SysWMinfo Info;
    const XExposeEvent& Area = Message->msg.x11.event.xexpose;
    // An expose event may name another window, so the ids must match.
    if (NativeX11Window(Target.Handle(), Info) && Info.info.x11.window == Area.window) {
        // Position and size become edges: x 10 with width 30 gives left 10 and right 40.
        Target.NoteExposed({Area.x, Area.y, Area.x + Area.width, Area.y + Area.height});
    }
}

bool ExposedAreasKnown() {
    return Watching;
}

void SetWindowBackground(SDL_Window* Target, TPixelFormat Format, TColor Color) {
    SDL_SysWMinfo Info;
    if (NativeX11Window(Target, Info)) {
        XSetWindowBackground(Info.info.x11.display, Info.info.x11.window, Format.Pack(Color));
    }
}

void IgnoreRawPointerEvents(SDL_Window* Target) {
    SDL_SysWMinfo Info;
    if (!NativeX11Window(Target, Info)) {
        return;
    }
    int Opcode = 0;
    int FirstEvent = 0;
    int FirstError = 0;
    if (XQueryExtension(Info.info.x11.display, "XInputExtension", &Opcode, &FirstEvent,
                        &FirstError) == False) {
        return;
    }
    // An empty mask removes this client's selection for the master devices on the root window.
    XIEventMask Cleared{XIAllMasterDevices, 0, nullptr};
    XISelectEvents(Info.info.x11.display, DefaultRootWindow(Info.info.x11.display), &Cleared, 1);
}

TMapReminder::TMapReminder(SDL_Window* Target) {
    SDL_SysWMinfo Info;
    if (NativeX11Window(Target, Info)) {
        // The display name is copied before the thread starts, so the thread never uses SDL's
        // connection.
        FThread =
            std::thread(&TMapReminder::Remind, this,
                        std::string(DisplayString(Info.info.x11.display)), Info.info.x11.window);
    }
}

TMapReminder::~TMapReminder() {
    if (!FThread.joinable()) {
        return;
    }
    {
        // Setting the flag under the lock keeps the notification from falling between the thread's
        // check and its sleep.
        const std::lock_guard Lock(FLock);
        FDone = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TMapReminder::Remind(std::string DisplayName, unsigned long Target) {
    constexpr auto Interval = std::chrono::seconds(1);
    Display* Connection = nullptr;
    std::unique_lock Lock(FLock);
    // Yields false after a second without FDone, so the first request comes one second after the
    // start.
    while (!FWake.wait_for(Lock, Interval, [this] { return FDone; })) {
        if (Connection == nullptr) {
            Connection = XOpenDisplay(DisplayName.c_str());
        }
        if (Connection != nullptr) {
            XMapRaised(Connection, Target);
            // Xlib buffers requests, and nothing else here would send this one before the next
            // wait.
            XFlush(Connection);
        }
    }
    if (Connection != nullptr) {
        XCloseDisplay(Connection);
    }
}
