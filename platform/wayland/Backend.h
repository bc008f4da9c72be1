#pragma once

#include <memory>

#include "platform/WindowSystem.h"

// The Wayland backend on the compositor WAYLAND_DISPLAY names; throws EPlatformError where there
// is none or it lacks what a window needs.
std::unique_ptr<TWindowSystem> OpenWaylandWindowSystem();

// The backend's module and its one entry point, by this name (the number is the interface's
// version): OpenWaylandWindowSystem for a program that does not link this backend.
inline constexpr const char* WaylandModuleName = "pimzel-wayland.so";
inline constexpr const char* OpenWaylandWindowSystemSymbol = "PimzelOpenWaylandWindowSystemV1";
extern "C" TWindowSystem* PimzelOpenWaylandWindowSystemV1();
