#include "platform/MessageBox.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/FormWindow.h"

TMessageBoxPresenter MessageBoxPresenter = ShowMessageBox;

namespace {

bool EnvironmentIsUtf8() {
    const locale_t Locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (Locale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    const bool Utf8 = std::string_view(nl_langinfo_l(CODESET, Locale)) == "UTF-8";
    freelocale(Locale);
    return Utf8;
}

// SDL's X11 box sets the locale from the environment itself and, in any but a UTF-8 one, cuts
// our text at its first non-ASCII byte ("Sie k"). A locale set by us would be overridden, so
// for the time of the box the environment itself says UTF-8 (C.UTF-8 comes with every glibc).
class TUtf8Environment {
public:
    TUtf8Environment() {
        if (EnvironmentIsUtf8()) {
            return;
        }
        if (const char* Previous = std::getenv("LC_ALL")) {
            FPrevious = Previous;
        }
        FChanged = setenv("LC_ALL", "C.UTF-8", 1) == 0;
    }
    ~TUtf8Environment() {
        if (!FChanged) {
            return;
        }
        if (FPrevious) {
            setenv("LC_ALL", FPrevious->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    TUtf8Environment(const TUtf8Environment&) = delete;
    TUtf8Environment& operator=(const TUtf8Environment&) = delete;

private:
    bool FChanged = false;
    std::optional<std::string> FPrevious;
};

} // namespace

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
    const TUtf8Environment Utf8;
    if (SDL_ShowMessageBox(&Box, &Pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), Message.c_str());
        return 0;
    }
    return IDOK;
}
