#pragma once

#include <memory>
#include <string>

#include "platform/WindowSystem.h"

// The X11 backend on the display named; throws EPlatformError where it cannot be opened.
std::unique_ptr<TWindowSystem> OpenX11WindowSystem(const std::string& DisplayName);
