#pragma once

#include <memory>

#include "platform/WindowSystem.h"

// The Wayland backend on the compositor WAYLAND_DISPLAY names; throws EPlatformError where there
// is none or it lacks what a window needs.
std::unique_ptr<TWindowSystem> OpenWaylandWindowSystem();
