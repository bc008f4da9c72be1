/*
 * Turns the seat's keyboard events into window events for the surface that has the focus. The
 * compositor's keymap and its modifier updates feed one xkb state, from which the virtual key and
 * the shift state are read; until a keymap has compiled, keys are ignored. A key press also starts
 * or stops the repeat timer, and Repeat later sends the repeats that are due through the same
 * Deliver.
 */
#include "platform/backends/wayland/input/Keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>

#include "platform/backends/wayland/Listeners.h"
#include "platform/core/PlatformError.h"
#include "platform/input/VirtualKeys.h"

namespace {

// Repeat hands out at most this many repeats for one wakeup, so that a stalled program does not
// replay a long hold.
constexpr std::uint32_t MaxRepeatsAtOnce = 8;

// Wayland numbers keys by evdev code; XKB by that plus 8.
constexpr xkb_keycode_t XkbKeycode(std::uint32_t EvdevCode) {
    return EvdevCode + 8;
}

} // namespace

const wl_keyboard_listener TWlKeyboard::Listener = {
    .keymap =
        [](void* Data, wl_keyboard*, std::uint32_t Format, std::int32_t Fd, std::uint32_t Size) {
            Guarded([&] { static_cast<TWlKeyboard*>(Data)->NewKeymap(Format, Fd, Size); });
        },
    .enter =
        [](void* Data, wl_keyboard*, std::uint32_t, wl_surface* Surface, wl_array*) {
            Guarded([&] {
                auto* Self = static_cast<TWlKeyboard*>(Data);
                // The focus is set first, as Deliver drops whatever comes without one.
                Self->FFocus = Surface;
                Self->Deliver(TWindowEventKind::Activated, 0, 0, false);
            });
        },
    .leave =
        [](void* Data, wl_keyboard*, std::uint32_t, wl_surface*) {
            Guarded([&] {
                auto* Self = static_cast<TWlKeyboard*>(Data);
                // Deactivated goes out while FFocus still names the surface being left. The repeat
                // stops so that the held key does not go on into the next surface focused.
                Self->Deliver(TWindowEventKind::Deactivated, 0, 0, false);
                Self->FFocus = nullptr;
                Self->FRepeat.Stop();
            });
        },
    .key =
        [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t Time, std::uint32_t Code,
           std::uint32_t State) {
            Guarded([&] {
                static_cast<TWlKeyboard*>(Data)->Key(Time, Code,
                                                     State == WL_KEYBOARD_KEY_STATE_PRESSED);
            });
        },
    .modifiers =
        [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t Depressed, std::uint32_t Latched,
           std::uint32_t Locked, std::uint32_t Group) {
            auto* Self = static_cast<TWlKeyboard*>(Data);
            if (Self->FState != nullptr) {
                // The masks replace those the state held. The layout comes as a single group,
                // which is passed as the locked layout, with the depressed and latched ones left
                // at 0.
                xkb_state_update_mask(Self->FState, Depressed, Latched, Locked, 0, 0, Group);
            }
        },
    .repeat_info =
        [](void* Data, wl_keyboard*, std::int32_t Rate, std::int32_t Delay) {
            static_cast<TWlKeyboard*>(Data)->FRepeat.SetRate(Rate, Delay);
        },
};

TWlKeyboard::TWlKeyboard(wl_keyboard* Handle) : FHandle(Handle) {
    FContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (FContext == nullptr) {
        throw EPlatformError("cannot read keyboard layouts (xkbcommon)");
    }
    wl_keyboard_add_listener(Handle, &Listener, this);
}

TWlKeyboard::~TWlKeyboard() {
    // The release request exists from version 3 of the interface on; an older proxy can only be
    // destroyed on the client's side.
    if (wl_keyboard_get_version(FHandle) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(FHandle);
    } else {
        wl_keyboard_destroy(FHandle);
    }
    xkb_state_unref(FState);
    xkb_keymap_unref(FKeymap);
    xkb_context_unref(FContext);
}

void TWlKeyboard::NewKeymap(std::uint32_t Format, int Fd, std::uint32_t Size) {
    if (Format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || Size == 0) {
        close(Fd);
        return;
    }
    void* Text = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
    // The mapping outlives the descriptor, which this method owns and closes on each path.
    close(Fd);
    if (Text == MAP_FAILED) {
        return;
    }
    // The map ends in a NUL within Size; a compositor that left it out gets no keyboard.
    xkb_keymap* Keymap =
        static_cast<const char*>(Text)[Size - 1] == '\0'
            ? xkb_keymap_new_from_string(FContext, static_cast<const char*>(Text),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
    munmap(Text, Size);
    if (Keymap == nullptr) {
        return;
    }
    // The old keymap is given up only now, so a new one that fails to map or compile leaves the
    // keyboard working as before. The unrefs accept null, which is what they get on the first
    // keymap.
    xkb_state_unref(FState);
    xkb_keymap_unref(FKeymap);
    FKeymap = Keymap;
    FState = xkb_state_new(Keymap);
}

TShiftState TWlKeyboard::Modifiers() const {
    TShiftState Shift;
    if (FState == nullptr) {
        return Shift;
    }
    const auto Active = [this](const char* Name) {
        // A modifier the keymap lacks gives -1, hence the test for above 0 and not for nonzero.
        return xkb_state_mod_name_is_active(FState, Name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (Active(XKB_MOD_NAME_SHIFT)) {
        Shift << ssShift;
    }
    if (Active(XKB_MOD_NAME_CTRL)) {
        Shift << ssCtrl;
    }
    if (Active(XKB_MOD_NAME_ALT)) {
        Shift << ssAlt;
    }
    return Shift;
}

// Needs FState and FKeymap; callers check FState, which is set only after the keymap. It gathers
// the symbol under the current state, the one at the shifted level and the unshifted one of each
// layout, up to four, for VirtualKeyFor to choose from. Callers deliver nothing for a result of 0.
Word TWlKeyboard::VirtualKey(xkb_keycode_t Code) const {
    const xkb_layout_index_t Layout = xkb_state_key_get_layout(FState, Code);
    const auto SymAt = [this, Code](xkb_layout_index_t Group, xkb_level_index_t Level) {
        const xkb_keysym_t* Syms = nullptr;
        return xkb_keymap_key_get_syms_by_level(FKeymap, Code, Group, Level, &Syms) > 0
                   ? Syms[0]
                   : xkb_keysym_t{0};
    };
    std::array<std::uint32_t, 4> Groups{};
    const xkb_layout_index_t GroupCount =
        std::min<xkb_layout_index_t>(xkb_keymap_num_layouts_for_key(FKeymap, Code), Groups.size());
    for (xkb_layout_index_t Group = 0; Group < GroupCount; ++Group) {
        Groups[Group] = SymAt(Group, 0);
    }
    const char* Name = xkb_keymap_key_get_name(FKeymap, Code);
    TKeyLayout Key;
    Key.Keysym = xkb_state_key_get_one_sym(FState, Code);
    Key.ShiftedKeysym = SymAt(Layout, 1);
    Key.GroupKeysyms = std::span<const std::uint32_t>(Groups.data(), GroupCount);
    Key.Name = Name != nullptr ? Name : "";
    return VirtualKeyFor(Key);
}

void TWlKeyboard::Deliver(TWindowEventKind Kind, std::uint32_t Time, Word Key, bool Repeated) {
    if (FSink == nullptr || FFocus == nullptr) {
        return;
    }
    TWindowEvent Event;
    Event.Kind = Kind;
    Event.Time = Time;
    Event.Shift = Modifiers();
    Event.Key = Key;
    Event.Repeat = Repeated;
    FSink->Deliver(FFocus, Event);
}

void TWlKeyboard::Key(std::uint32_t Time, std::uint32_t Code, bool Pressed) {
    if (FState == nullptr) {
        return;
    }
    const xkb_keycode_t Keycode = XkbKeycode(Code);
    const Word Virtual = VirtualKey(Keycode);
    if (!Pressed) {
        // Only the key that repeats ends the repeat: with A held and then B, B has taken over the
        // timer, and letting go of A leaves B repeating.
        if (FRepeat.Active() && FRepeat.Key() == Code) {
            FRepeat.Stop();
        }
        if (Virtual != 0) {
            Deliver(TWindowEventKind::KeyUp, Time, Virtual, false);
        }
        return;
    }
    if (xkb_keymap_key_repeats(FKeymap, Keycode)) {
        FRepeat.Start(Code, Time);
    } else if (FRepeat.Active()) {
        FRepeat.Stop();
    }
    if (Virtual != 0) {
        Deliver(TWindowEventKind::KeyDown, Time, Virtual, false);
    }
}

void TWlKeyboard::Repeat() {
    std::uint32_t Time = 0;
    const std::uint32_t Count = FRepeat.Due(MaxRepeatsAtOnce, Time);
    if (Count == 0 || FState == nullptr) {
        return;
    }
    // The key is looked up afresh, so a layout changed during the hold applies to the repeats.
    const Word Virtual = VirtualKey(XkbKeycode(FRepeat.Key()));
    const std::uint32_t Interval = FRepeat.Interval();
    for (std::uint32_t Each = 0; Each < Count && Virtual != 0; ++Each) {
        // The times are spaced as if each repeat had come when due: with a first time of 1600 and
        // an interval of 40, three repeats carry 1600, 1640 and 1680.
        Deliver(TWindowEventKind::KeyDown, Time + Each * Interval, Virtual, true);
    }
}
