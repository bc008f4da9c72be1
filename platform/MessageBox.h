#pragma once

#include <functional>
#include <string_view>

class TFormWindow;

inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

// Shows a modal message box over Owner (which may be null) with one OK button and waits until
// the user closes it: IDOK. Where no box can be shown, the message goes to stderr instead: 0.
int ShowMessageBox(TFormWindow* Owner, std::string_view Text, std::string_view Caption, int Flags);

using TMessageBoxPresenter = std::function<int(TFormWindow* Owner, std::string_view Text,
                                               std::string_view Caption, int Flags)>;

// What the application's message boxes are shown with: ShowMessageBox. Tests put a recorder in
// its place, since a real box waits for a user.
extern TMessageBoxPresenter MessageBoxPresenter;
