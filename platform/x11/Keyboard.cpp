/*
 * Turns X key events into virtual-key codes, shift states and a repeat flag. The constructor and
 * each mapping change look up which modifier bit Alt sits on, and Shift later tests event masks
 * against that bit. IsRepeat keeps one down flag per keycode, so its answer depends on seeing
 * presses and releases in the order they came.
 */
#include "platform/x11/Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/KeyCodes.h"

TX11Keyboard::TX11Keyboard(Display* Connection) : FConnection(Connection) {
    XkbSetDetectableAutoRepeat(FConnection, True, nullptr);
    ReadModifiers();
}

void TX11Keyboard::ReadModifiers() {
    XModifierKeymap* Map = XGetModifierMapping(FConnection);
    if (Map == nullptr) {
        return;
    }
    const KeyCode Alt = XKeysymToKeycode(FConnection, XK_Alt_L);
    // The map is one flat table with max_keypermod keycodes per modifier: at 4 per row, Mod1
    // (index 3) fills entries 12 to 15, and Alt found there gives 1 << 3, which is Mod1Mask.
    for (int Modifier = Mod1MapIndex; Modifier <= Mod5MapIndex; ++Modifier) {
        for (int I = 0; I < Map->max_keypermod; ++I) {
            // Unused entries hold keycode 0, so without the test for 0 a layout lacking Alt_L
            // would match an empty slot.
            if (Alt != 0 && Map->modifiermap[Modifier * Map->max_keypermod + I] == Alt) {
                FAltMask = 1u << Modifier;
            }
        }
    }
    XFreeModifiermap(Map);
}

Word TX11Keyboard::VirtualKey(const XKeyEvent& Event) const {
    // Group 0, level 0 is the unshifted symbol, so Shift does not alter the code and only
    // lowercase letters need a range: XK_c gives 'A' + 2, 'C'.
    const KeySym Sym = XkbKeycodeToKeysym(FConnection, static_cast<KeyCode>(Event.keycode), 0, 0);
    if (Sym >= XK_a && Sym <= XK_z) {
        return static_cast<Word>('A' + (Sym - XK_a));
    }
    if (Sym >= XK_0 && Sym <= XK_9) {
        return static_cast<Word>(Sym);
    }
    if (Sym >= XK_F1 && Sym <= XK_F24) {
        return static_cast<Word>(VK_F1 + (Sym - XK_F1));
    }
    switch (Sym) {
    case XK_Escape:
        return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_space:
        return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    default:
        return 0;
    }
}

TShiftState TX11Keyboard::Shift(unsigned State) const {
    TShiftState Shift;
    if ((State & ShiftMask) != 0) {
        Shift << ssShift;
    }
    if ((State & ControlMask) != 0) {
        Shift << ssCtrl;
    }
    if ((State & FAltMask) != 0) {
        Shift << ssAlt;
    }
    if ((State & Button1Mask) != 0) {
        Shift << ssLeft;
    }
    if ((State & Button2Mask) != 0) {
        Shift << ssMiddle;
    }
    if ((State & Button3Mask) != 0) {
        Shift << ssRight;
    }
    return Shift;
}

bool TX11Keyboard::IsRepeat(const XKeyEvent& Event) {
    const auto Code = static_cast<std::size_t>(Event.keycode & 0xFF);
    if (Event.type == KeyRelease) {
        FDown[Code] = false;
        return false;
    }
    // The flag is read before it is set: press, press, release, press answers false, true, false,
    // false.
    const bool Repeat = FDown[Code];
    FDown[Code] = true;
    return Repeat;
}

void TX11Keyboard::MappingChanged(XMappingEvent& Event) {
    // Xlib caches the key mapping, so it is refreshed before ReadModifiers looks up Alt's keycode
    // again.
    XRefreshKeyboardMapping(&Event);
    ReadModifiers();
}
