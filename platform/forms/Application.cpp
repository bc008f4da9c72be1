#include "platform/forms/Application.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "platform/forms/MessageBox.h"
#include "platform/process/FileNames.h"
#include "platform/process/ProcessStart.h"
#include "platform/sound/Sound.h"

// Application is null until the default application below is constructed; none of the layer's
// code runs before that.
TApplication* Application;

namespace {

TApplication DefaultApplication;

// The one place where the window system's events become a form's events.
void DispatchToForm(TCustomForm& Form, const TWindowEvent& Event) {
    switch (Event.Kind) {
    case TWindowEventKind::MouseMove:
        Form.MouseMove(Event.Shift, Event.X, Event.Y);
        break;
    case TWindowEventKind::MouseDown:
        Form.MouseDown(Event.Button, Event.Shift, Event.X, Event.Y);
        break;
    case TWindowEventKind::KeyDown:
        if (Event.Key != 0) {
            Word Key = Event.Key;
            Form.KeyDown(Key, Event.Shift);
        }
        break;
    case TWindowEventKind::Close:
        Form.Close();
        break;
    case TWindowEventKind::MouseUp:
    case TWindowEventKind::KeyUp:
    case TWindowEventKind::Quit:
    case TWindowEventKind::Shown:
    case TWindowEventKind::Activated:
    case TWindowEventKind::Deactivated:
        break;
    }
}

} // namespace

TApplication::TApplication() : TComponent(nullptr), FPrevious(Application) {
    // The first application is the program's default one, made before the program opens
    // anything.
    if (FPrevious == nullptr) {
        PrepareProcess();
    }
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    FWindowSystem.reset();
    Application = FPrevious;
}

void TApplication::Initialize(std::unique_ptr<TWindowSystem> WindowSystem) {
    FWindowSystem = std::move(WindowSystem);
}

TWindowSystem& TApplication::WindowSystem() const {
    if (!FWindowSystem) {
        throw EPlatformError("no window system: the application was not initialised");
    }
    return *FWindowSystem;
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

// A failure of the window system that reaches here (a compositor that shows no window, a
// connection that breaks) ends the program with its one line: nothing above Run can do more.
void TApplication::Run() {
    if (FMainForm == nullptr) {
        return;
    }
    try {
        FMainForm->Show();
        while (!FTerminated) {
            // What a message box held back is handled before any wait: the window system knows
            // nothing of it and may send nothing more (a quit signal that came while the box was
            // up, on a compositor whose box leaves no event behind).
            if (HandleEventBatch() < BatchSize && !FTerminated && FHeld.empty()) {
                FWindowSystem->Wait();
            }
        }
    } catch (const std::bad_alloc&) {
        FatalError("out of memory");
    } catch (const std::exception& Error) {
        FatalError(Error.what());
    }
}

void TApplication::ProcessMessages() {
    while (!FTerminated && HandleEventBatch() > 0) {
    }
}

// Events are taken in batches: each is handled to its end in turn, then what the batch drew goes
// to the screen at once before the next batch, so a flood never falls behind.
std::size_t TApplication::HandleEventBatch() {
    if (FMainForm == nullptr || !FWindowSystem) {
        return 0;
    }
    // A handler that handles events itself (ProcessMessages) takes a buffer of its own.
    std::vector<TWindowEvent> Batch = std::exchange(FSpareBatch, {});
    Batch.resize(BatchSize);
    // What a message box held back comes first: it was taken before anything still queued.
    std::size_t Count = std::min(FHeld.size(), Batch.size());
    std::copy_n(FHeld.begin(), Count, Batch.begin());
    FHeld.erase(FHeld.begin(), FHeld.begin() + static_cast<std::ptrdiff_t>(Count));
    Count += FWindowSystem->Take(std::span(Batch).subspan(Count));
    for (std::size_t I = 0; I < Count && !FTerminated; ++I) {
        if (FModalInput.Admits(Batch[I])) {
            Dispatch(Batch[I]);
        }
    }
    FSpareBatch = std::move(Batch);
    if (Count > 0) {
        for (const auto& [Id, Form] : FWindows) {
            Form->Window()->Present();
        }
    }
    return Count;
}

void TApplication::Dispatch(const TWindowEvent& Event) {
    if (Event.Kind == TWindowEventKind::Quit) {
        FMainForm->Close();
        return;
    }
    // The sound libraries are loaded once the first frame is on the screen, not while it is
    // still being put there.
    if (Event.Kind == TWindowEventKind::Shown && FWindows.Find(Event.Window) == FMainForm) {
        StartSoundService();
    }
    if (TCustomForm* Form = FWindows.Find(Event.Window)) {
        Guard(Form, [&] { DispatchToForm(*Form, Event); });
    }
}

const std::string& TApplication::ExeName() const {
    if (FExeName.empty()) {
        FExeName = ExecutablePath();
    }
    return FExeName;
}

std::string TApplication::Title() const {
    return PIMZEL_TITLE;
}

// The box shows no icon, for an error neither: its text says what happened.
int TApplication::MessageBox(const char* Text, const char* Caption, int Flags) {
    static_cast<void>(Flags);
    if (!FWindowSystem) {
        return WriteMessageToStderr(Text, Caption).Result;
    }
    std::vector<TWindowEvent> Held;
    const TMessageBoxResult Box = ShowMessageBox(
        *FWindowSystem, FMainForm != nullptr ? FMainForm->Window() : nullptr, Text, Caption, Held);
    FHeld.insert(FHeld.end(), Held.begin(), Held.end());
    if (Box.Shown) {
        FModalInput.ModalEnded(Box.ClosedAt);
    }
    return Box.Result;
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
