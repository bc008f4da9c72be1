#pragma once

#include <memory>

#include "platform/WindowSystem.h"

// Opens the Wayland backend on the compositor that WAYLAND_DISPLAY names; throws EPlatformError
// where there is none or where it lacks what a window needs.
std::unique_ptr<TWindowSystem> OpenWaylandWindowSystem();

// A program that does not link this backend opens its module by this name and calls its one
// entry point, which does what OpenWaylandWindowSystem does, by this symbol; the number in the
// symbol is the version of the interface.
inline constexpr const char* WaylandModuleName = "pimzel-wayland.so";
inline constexpr const char* OpenWaylandWindowSystemSymbol = "PimzelOpenWaylandWindowSystemV1";
extern "C" TWindowSystem* PimzelOpenWaylandWindowSystemV1();
