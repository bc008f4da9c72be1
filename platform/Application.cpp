#include "platform/Application.h"

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/FileNames.h"
#include "platform/FormWindow.h"
#include "platform/MessageBox.h"
#include "platform/SdlEvents.h"
#include "platform/Sound.h"
#include "platform/X11Extras.h"

// Zero until the default application below is constructed; no code runs before that.
TApplication* Application;

namespace {

TApplication DefaultApplication;

// The desktop window systems, each with the variable that names its display. SDL would otherwise
// fall back to drawing off screen where there is no display, and run unseen for ever.
constexpr std::array<std::pair<const char*, const char*>, 2> DesktopVideoDrivers{{
    {"x11", "DISPLAY"},
    {"wayland", "WAYLAND_DISPLAY"},
}};

void StartVideo() {
    // The window's surface goes to the screen through X shared memory rather than a GL texture:
    // it paints at once, and costs far less memory and time per frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A message box taking the focus must not minimise the full-screen window behind it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that activates the window is a press like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Desktops match a window to its desktop entry and icon by its class (X11) or application id
    // (Wayland), which SDL would take from the executable's name; this keeps them to the entry's
    // name however the program is installed or renamed. SDL 2.26 reads them from the environment
    // only, not as hints; a class the user set there stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "pimzel", 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "pimzel", 0);
    // Opening the X input method parses the locale's whole compose table, thousands of lines and
    // some 30 ms before the window can appear. Key presses are all this program reads, never
    // composed text, so an empty table does; one the user chose is kept.
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);

    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            FatalError(std::string("cannot open the display: ") + SDL_GetError());
        }
        return;
    }
    std::string Reasons;
    for (const auto& [Driver, Variable] : DesktopVideoDrivers) {
        const char* Name = SDL_getenv(Variable);
        if (Name == nullptr || *Name == '\0') {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, Driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return;
        }
        Reasons += (Reasons.empty() ? "" : ", ") + std::string(Variable) + "=" + Name + ": " +
                   SDL_GetError();
    }
    FatalError(Reasons.empty() ? std::string("cannot open the display: neither DISPLAY nor "
                                             "WAYLAND_DISPLAY is set")
                               : "cannot open the display (" + Reasons + ")");
}

} // namespace

void FatalError(std::string_view Reason) {
    std::fprintf(stderr, "pimzel: %.*s\n", static_cast<int>(Reason.size()), Reason.data());
    std::exit(EXIT_FAILURE);
}

TApplication::TApplication()
    : TComponent(nullptr), FPrevious(Application),
      FStaleInput(std::make_unique<TStaleInputFilter>()) {
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    FEvents.reset();
    if (FInitialized) {
        SDL_Quit();
    }
    Application = FPrevious;
}

void TApplication::Initialize() {
    if (FInitialized) {
        return;
    }
    StartVideo();
    FInitialized = true;
    // Key presses are all this program reads from the keyboard; composing text would only cost.
    SDL_StopTextInput();
    FEvents = std::make_unique<TEventQueue>();
    WatchExposedAreas();
}

void TApplication::AddForm(std::unique_ptr<TCustomForm> Form) {
    TCustomForm* Created = Form.get();
    InsertComponent(std::move(Form));
    if (FMainForm == nullptr) {
        FMainForm = Created;
    }
    try {
        Created->AfterConstruction();
    } catch (const EPlatformError& Error) {
        FatalError(Error.what());
    }
}

void TApplication::Run() {
    if (FMainForm == nullptr) {
        return;
    }
    FMainForm->Show();
    StartSoundService();
    while (!FTerminated) {
        if (!HandleEventBatch() && SDL_WaitEvent(nullptr) == 0) {
            FatalError(std::string("lost the window system: ") + SDL_GetError());
        }
    }
}

void TApplication::ProcessMessages() {
    while (!FTerminated && HandleEventBatch()) {
    }
}

// Events are taken in batches: each is handled to its end in turn, then what the batch drew goes
// to the screen in one update before the next batch, so a flood never falls behind.
bool TApplication::HandleEventBatch() {
    if (FMainForm == nullptr || FEvents == nullptr) {
        return false;
    }
    std::array<SDL_Event, 256> Batch;
    const int Count = FEvents->Take(Batch);
    if (Count == 0) {
        return false;
    }
    for (int I = 0; I < Count && !FTerminated; ++I) {
        const SDL_Event& Event = Batch[static_cast<std::size_t>(I)];
        if (FStaleInput->Admits(Event)) {
            Guard(FMainForm, [&] { DispatchEvent(*FMainForm, Event); });
        }
    }
    FStaleInput->BatchDone();
    if (TFormWindow* Window = FMainForm->Window()) {
        Window->Present();
    }
    return true;
}

const std::string& TApplication::ExeName() const {
    if (FExeName.empty()) {
        std::array<char, 4096> Path{};
        const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
        if (Length > 0 && static_cast<std::size_t>(Length) < Path.size()) {
            FExeName.assign(Path.data(), static_cast<std::size_t>(Length));
        }
    }
    return FExeName;
}

std::string TApplication::Title() const {
    return ExtractFileName(ExeName());
}

int TApplication::MessageBox(const char* Text, const char* Caption, int Flags) {
    const int Result = MessageBoxPresenter(FMainForm != nullptr ? FMainForm->Window() : nullptr,
                                           Text, Caption, Flags);
    if (Result != 0) {
        FStaleInput->ModalEnded();
        FEvents->DropInput();
    }
    return Result;
}

void TApplication::HandleException(TObject*) {
    std::string Message = "An unknown error occurred.";
    try {
        throw;
    } catch (const std::exception& Error) {
        Message = Error.what();
    } catch (...) {
    }
    MessageBox(Message.c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}
