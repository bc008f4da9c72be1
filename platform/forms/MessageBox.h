#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/windowing/WindowSystem.h"

inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

// The message box is a dialog of the layer's own, the same on every window system: laid out,
// painted and run here, on the window system's ordinary windows and events.

// How a message box ended: whether it was up at all, the button (0 where none closed it: no box
// could be shown, or the session's end ended it), and the window system's time of the action
// that closed it.
struct TMessageBoxResult {
    bool Shown = false;
    int Result = 0;
    TEventTime ClosedAt = 0;
};

// Shows a modal message box with one OK button over Owner (null: none) and handles the window
// system's events until the user closes it: with Return, Space or Escape, a click on OK, or the
// close command (Alt+F4), which closes the box and not the program. Input for other windows
// meanwhile is dropped. What else comes for them (a quit, which ends the box too), and what was
// taken after the box closed, goes to Held in order. Where no box can be shown (no font), the
// message goes to stderr.
TMessageBoxResult ShowMessageBox(TWindowSystem& System, TNativeWindow* Owner, std::string_view Text,
                                 std::string_view Caption, std::vector<TWindowEvent>& Held);

// Where a window system can show no box: the message goes to stderr, and the result is 0.
TMessageBoxResult WriteMessageToStderr(std::string_view Text, std::string_view Caption);

// The box's pixels as they first show, focused, at Scale device pixels per logical pixel; with its
// own frame and title bar where the window system gives it none. What a test compares the screen
// with; throws EPlatformError where no font opens.
struct TMessageBoxPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // TPixelFormat's default layout, row after row
};
TMessageBoxPicture PaintMessageBoxPicture(std::string_view Text, std::string_view Caption,
                                          double Scale, bool OwnTitleBar);
