#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/WindowEvent.h"

// The seam between the layer and a window system. Each backend implements it in a folder of its
// own (platform/backends/x11/, platform/backends/wayland/), and the table above them opens the
// one chosen; nothing above the seam sees the window system's own types.

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
// A form's window, or a dialog: a small window of fixed size over its owner, which it is modal
// to while it is up. The window system keeps a dialog's contents as last presented.
enum TWindowKind : std::uint8_t { wkForm, wkDialog };

class TNativeWindow;

// What a window is made from: a form's settings.
struct TWindowSettings {
    // What the desktop names the window by: in its task bar, window switcher and title bar.
    std::string Title;
    TFormBorderStyle BorderStyle = bsSizeable;
    TWindowState WindowState = wsNormal;
    TColor Color = clBtnFace;
    // The restored window: its position on the monitor and its client size, in the pixels of
    // the resolution it was designed at (PixelsPerInch).
    TRect Restored;
    int PixelsPerInch = 96;
    // The bitmap file the window shows as its icon, built into the program; none if empty. The
    // layer looks it up: a backend's module has a resource registry of its own, which is empty.
    TResourceData Icon;
    TWindowKind Kind = wkForm;
    // A dialog's owner, over which it is centred; its size is Restored's, in device pixels.
    TNativeWindow* Owner = nullptr;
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

// Whether the window system frames a dialog with a title bar that shows its caption (where it
// does not, the dialog draws its own), and the device pixels to a logical pixel there.
struct TDialogLook {
    bool Framed = true;
    double Scale = 1.0;
};

class TWindowSystem : public TEventSource {
public:
    // Makes a window, still hidden; throws EPlatformError with the window system's reason.
    virtual std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) = 0;
    // How a dialog over Owner (which may be null) shows, to be laid out before it is made.
    virtual TDialogLook DialogLook(const TNativeWindow* Owner) const = 0;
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
