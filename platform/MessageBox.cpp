#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/FormWindow.h"

int ShowMessageBox(TFormWindow* Owner, std::string_view Text, std::string_view Caption, int Flags) {
    const std::string Message(Text);
    const std::string Title(Caption);
    const SDL_MessageBoxButtonData Ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                          SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                      IDOK, "OK"};
    const SDL_MessageBoxData Box{
        static_cast<Uint32>((Flags & MB_ICONERROR) != 0 ? SDL_MESSAGEBOX_ERROR : 0),
        Owner != nullptr ? Owner->Handle() : nullptr,
        Title.c_str(),
        Message.c_str(),
        1,
        &Ok,
        nullptr};
    int Pressed = IDOK;
    if (SDL_ShowMessageBox(&Box, &Pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), Message.c_str());
    }
    return IDOK;
}
