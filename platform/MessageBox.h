#pragma once

#include <string_view>

#include "platform/WindowSystem.h"

inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

// Where a window system can show no box: the message goes to stderr, and the result is 0.
TMessageBoxResult WriteMessageToStderr(std::string_view Text, std::string_view Caption);
