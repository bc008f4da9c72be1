#pragma once

#include <string_view>

class TFormWindow;

inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

// Shows a modal message box over Owner (which may be null) with one OK button and waits until
// the user closes it. Where no box can be shown, the message goes to stderr instead.
int ShowMessageBox(TFormWindow* Owner, std::string_view Text, std::string_view Caption, int Flags);
