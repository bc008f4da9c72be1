#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string_view>

#include "platform/WindowSystem.h"
#include "platform/x11/Connection.h"

// Shows a message box with one OK button over Owner (None: the screen's middle) and runs its
// modal loop until the user closes it: IDOK. Events for other windows go to Forward as they
// come. InterruptFd (-1: none) becoming readable ends the box with 0, its data left unread.
// Where no font can be opened the message goes to stderr instead, and the result is 0.
TMessageBoxResult RunMessageBox(const TX11Connection& Connection, Window Owner,
                                std::string_view Text, std::string_view Caption, int InterruptFd,
                                const std::function<void(XEvent&)>& Forward);

// The box's module (its fonts are loaded with it, on the first box) and its one entry point, by
// this name (the number is the interface's version): RunMessageBox, its result in Result (C
// linkage returns no C++ type).
inline constexpr const char* MessageBoxModuleName = "pimzel-x11-box.so";
inline constexpr const char* RunMessageBoxSymbol = "PimzelRunX11MessageBoxV1";
extern "C" void PimzelRunX11MessageBoxV1(const TX11Connection& Connection, Window Owner,
                                         std::string_view Text, std::string_view Caption,
                                         int InterruptFd,
                                         const std::function<void(XEvent&)>& Forward,
                                         TMessageBoxResult& Result);
