#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"
#include "platform/WindowEvent.h"

// The seam between the layer and a window system. A backend (platform/x11/, and any other in a
// folder of its own) implements it; nothing above it sees the window system's own types.

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

// What a window is made from: a form's settings.
struct TWindowSettings {
    std::string Caption;
    TFormBorderStyle BorderStyle = bsSizeable;
    TWindowState WindowState = wsNormal;
    TColor Color = clBtnFace;
    // The restored window: its position on the monitor and its client size, in the pixels of
    // the resolution it was designed at (PixelsPerInch).
    TRect Restored;
    int PixelsPerInch = 96;
    // The embedded bitmap the window shows as its icon; none if empty.
    std::string IconResource;
};

// A window of the window system. Drawing goes straight onto it and is not retained: where the
// window system loses its contents, it refills them with the window's colour.
class TNativeWindow {
public:
    virtual ~TNativeWindow() = default;

    virtual TWindowId Id() const = 0;
    // Shows the window in its initial state; it covers its place from the first frame shown.
    virtual void Show() = 0;
    virtual TPaintDevice& PaintDevice() = 0;
    // Sends what was drawn since the last call to the screen.
    virtual void Present() = 0;
};

// How a message box ended: the button (0 where no box could be shown) and the window system's
// time of the action that closed it.
struct TMessageBoxResult {
    int Result = 0;
    TEventTime ClosedAt = 0;
};

class TWindowSystem : public TEventSource {
public:
    // Makes a window, still hidden; throws EPlatformError with the window system's reason.
    virtual std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) = 0;
    // Shows a modal message box over Owner (which may be null) and returns once it is closed.
    // Where no box can be shown, the message goes to stderr and the result is 0.
    virtual TMessageBoxResult ShowMessageBox(TNativeWindow* Owner, std::string_view Text,
                                             std::string_view Caption, int Flags) = 0;
};

enum class TBackend : std::uint8_t { X11, Wayland };

// The backends a start tries, in order, given DISPLAY, WAYLAND_DISPLAY and PIMZEL_BACKEND ("" where
// unset); where there is none to try, Refusal says why.
struct TBackendChoice {
    std::vector<TBackend> Order;
    std::string Refusal;

    bool operator==(const TBackendChoice&) const = default;
};
TBackendChoice ChooseBackends(std::string_view Display, std::string_view WaylandDisplay,
                              std::string_view Forced);

// Connects to the desktop's window system; throws EPlatformError saying what is missing.
std::unique_ptr<TWindowSystem> OpenWindowSystem();
