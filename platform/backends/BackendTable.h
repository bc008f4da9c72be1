#pragma once

#include <memory>

#include "platform/windowing/WindowSystem.h"

// Connects to the desktop's window system through the backends ChooseBackends picks; throws
// EPlatformError saying what is missing.
std::unique_ptr<TWindowSystem> OpenWindowSystem();
