#include "platform/SdlEvents.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/Form.h"
#include "platform/FormWindow.h"
#include "platform/SdlKeys.h"
#include "platform/X11Extras.h"

namespace {

// The modifiers as of the event being handled. SDL_GetModState() tells them as of the newest
// event taken from the window system, which in a batch may be well past this one: an Alt released
// just after F4 would already be gone.
Uint16 HeldModifiers = KMOD_NONE;

TShiftState KeyShift() {
    const Uint16 Modifiers = HeldModifiers;
    TShiftState Shift;
    if ((Modifiers & KMOD_SHIFT) != 0) {
        Shift << ssShift;
    }
    if ((Modifiers & KMOD_CTRL) != 0) {
        Shift << ssCtrl;
    }
    if ((Modifiers & KMOD_ALT) != 0) {
        Shift << ssAlt;
    }
    return Shift;
}

TShiftState MouseShift(Uint32 Buttons) {
    TShiftState Shift = KeyShift();
    if ((Buttons & SDL_BUTTON_LMASK) != 0) {
        Shift << ssLeft;
    }
    if ((Buttons & SDL_BUTTON_RMASK) != 0) {
        Shift << ssRight;
    }
    if ((Buttons & SDL_BUTTON_MMASK) != 0) {
        Shift << ssMiddle;
    }
    return Shift;
}

// SDL counts left 1, middle 2, right 3, then the side buttons from 4 on.
TMouseButton ButtonFor(Uint8 Button) {
    switch (Button) {
    case SDL_BUTTON_LEFT:
        return mbLeft;
    case SDL_BUTTON_MIDDLE:
        return mbMiddle;
    case SDL_BUTTON_RIGHT:
        return mbRight;
    default:
        return static_cast<TMouseButton>(Button - 1);
    }
}

// Every kind of SDL event that a user's hand makes, as ranges of event types.
constexpr std::array<std::pair<Uint32, Uint32>, 4> InputEventTypes{{
    {SDL_KEYDOWN, SDL_TEXTINPUT},
    {SDL_TEXTEDITING_EXT, SDL_TEXTEDITING_EXT},
    {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},
    {SDL_FINGERDOWN, SDL_FINGERMOTION},
}};

bool IsInput(Uint32 Type) {
    for (const auto& [First, Last] : InputEventTypes) {
        if (Type >= First && Type <= Last) {
            return true;
        }
    }
    return false;
}

void DispatchWindowEvent(TCustomForm& Form, TFormWindow& Window, const SDL_WindowEvent& Event) {
    switch (Event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        Window.RepaintExposed();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Window.Resized();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Form.Close();
        break;
    default:
        break;
    }
}

} // namespace

void DispatchEvent(TCustomForm& Form, const SDL_Event& Event) {
    TFormWindow* Window = Form.Window();
    if (Window == nullptr) {
        return;
    }
    const Uint32 Id = Window->Id();
    switch (Event.type) {
    case SDL_MOUSEMOTION:
        if (Event.motion.windowID == Id) {
            Form.MouseMove(MouseShift(Event.motion.state), Event.motion.x, Event.motion.y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (Event.button.windowID == Id) {
            TShiftState Shift = MouseShift(SDL_BUTTON(Event.button.button));
            if (Event.button.clicks == 2) {
                Shift << ssDouble;
            }
            Form.MouseDown(ButtonFor(Event.button.button), Shift, Event.button.x, Event.button.y);
        }
        break;
    case SDL_KEYUP:
        HeldModifiers = Event.key.keysym.mod;
        break;
    case SDL_KEYDOWN:
        HeldModifiers = Event.key.keysym.mod;
        // Without a window manager SDL may not know yet that the keyboard is ours (it ignores
        // focus that follows the pointer) and names no window; the key still came to ours.
        if (Event.key.windowID == Id || Event.key.windowID == 0) {
            Word Key = VirtualKeyFor(Event.key.keysym);
            if (Key != 0) {
                Form.KeyDown(Key, KeyShift());
            }
        }
        break;
    case SDL_WINDOWEVENT:
        if (Event.window.windowID == Id) {
            DispatchWindowEvent(Form, *Window, Event.window);
        }
        break;
    case SDL_QUIT: // the session ends, or SIGTERM or SIGINT
        Form.Close();
        break;
    default:
        break;
    }
}

void TStaleInputFilter::ModalEnded() {
    // The window system is still handing over what it kept for us while the box was up; a few
    // rounds of reading over some tens of milliseconds take in the stragglers too.
    constexpr int Rounds = 5;
    constexpr Uint32 Pause = 10; // ms
    for (int Round = 0; Round < Rounds; ++Round) {
        SDL_PumpEvents();
        SDL_Delay(Pause);
    }
    SDL_PumpEvents();
    for (const auto& [First, Last] : InputEventTypes) {
        SDL_FlushEvents(First, Last);
    }
    // The modifiers as the dropped key events left them: an Alt let go while the box was up
    // must not turn a later F4 into Alt+F4.
    HeldModifiers = SDL_GetModState();
    int Count = 0;
    const Uint8* Keys = SDL_GetKeyboardState(&Count);
    FHeldAtModalEnd.reset();
    for (int Key = 0; Key < Count && Key < SDL_NUM_SCANCODES; ++Key) {
        FHeldAtModalEnd[static_cast<std::size_t>(Key)] = Keys[Key] != 0;
    }
    FBatchStale = true;
}

bool TStaleInputFilter::Admits(const SDL_Event& Event) {
    if (FBatchStale && IsInput(Event.type)) {
        return false;
    }
    if (Event.type != SDL_KEYDOWN && Event.type != SDL_KEYUP) {
        return true;
    }
    const auto Key = static_cast<std::size_t>(Event.key.keysym.scancode);
    if (Key >= FHeldAtModalEnd.size() || !FHeldAtModalEnd[Key]) {
        return true;
    }
    if (Event.type == SDL_KEYUP) {
        FHeldAtModalEnd[Key] = false;
        return true;
    }
    return Event.key.repeat == 0;
}

namespace {

// Well below SDL's limit of 65,535, which its own events (and ones pushed from other threads,
// which this queue does not count) also use.
constexpr int SdlQueueShare = 32768;
// A million events is minutes of the fastest mouse while the program could not run; past that
// the newest are let go rather than memory.
constexpr std::size_t MaxOverflow = std::size_t{1} << 20;

} // namespace

TEventQueue::TEventQueue() {
    SDL_SetEventFilter(&TEventQueue::Filter, this);
}

TEventQueue::~TEventQueue() {
    SDL_SetEventFilter(nullptr, nullptr);
}

int TEventQueue::Filter(void* Self, SDL_Event* Event) {
    if (Event->type == SDL_SYSWMEVENT) {
        NoteWindowSystemMessage(*Event);
        return 0;
    }
    auto& Queue = *static_cast<TEventQueue*>(Self);
    // Events pushed from other threads go to SDL's queue, which is safe for them.
    if (std::this_thread::get_id() != Queue.FPumpThread) {
        return 1;
    }
    if (Queue.FOverflow.empty() && Queue.FInSdl < SdlQueueShare) {
        ++Queue.FInSdl;
        return 1;
    }
    if (Queue.FOverflow.size() < MaxOverflow) {
        Queue.FOverflow.push_back(*Event);
    }
    return 0;
}

int TEventQueue::Take(std::span<SDL_Event> Batch) {
    SDL_PumpEvents();
    const int Capacity = static_cast<int>(Batch.size());
    int Count = std::max(
        0, SDL_PeepEvents(Batch.data(), Capacity, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT));
    if (Count == Capacity) {
        FInSdl = std::max(0, FInSdl - Count);
        return Count;
    }
    FInSdl = 0;
    for (; Count < Capacity && !FOverflow.empty(); ++Count) {
        Batch[static_cast<std::size_t>(Count)] = FOverflow.front();
        FOverflow.pop_front();
    }
    return Count;
}

void TEventQueue::DropInput() {
    std::erase_if(FOverflow, [](const SDL_Event& Event) { return IsInput(Event.type); });
}
