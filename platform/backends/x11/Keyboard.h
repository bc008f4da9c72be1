#pragma once

// What an X server's key events mean to the layer: their virtual-key codes, the modifier keys and
// buttons held at them, and which key-downs are a held key's repeats.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <string_view>

#include "platform/input/Events.h"
#include "platform/input/PointerShift.h"

// The left, middle and right buttons an event's state mask holds (the core protocol has no bits
// for the side buttons).
TButtonSet ButtonsHeldIn(unsigned State);

class TX11Keyboard {
public:
    // Asks the server for key repeats without the releases it would fake between them; where it
    // cannot (no XKB), repeats are still told apart, by a release and a press at the same time.
    explicit TX11Keyboard(Display* Connection);
    ~TX11Keyboard();
    TX11Keyboard(const TX11Keyboard&) = delete;
    TX11Keyboard& operator=(const TX11Keyboard&) = delete;

    // The virtual-key code of a KeyPress or KeyRelease, following the layout in use.
    Word VirtualKey(const XKeyEvent& Event) const;
    // The modifier keys an event's state mask holds.
    TShiftState Modifiers(unsigned State) const;
    // Those and the mouse buttons it holds.
    TShiftState Shift(unsigned State) const {
        return WithButtons(Modifiers(State), ButtonsHeldIn(State));
    }
    // Whether Event is a KeyPress of a key that is already down: the auto-repeat of a held key.
    // It keeps track of the keys held, so it is called for every KeyPress and KeyRelease, in
    // order.
    bool IsRepeat(const XKeyEvent& Event);
    // Takes a MappingNotify, which says the keyboard's layout or its modifiers changed.
    void MappingChanged(XMappingEvent& Event);
    // Takes a FocusIn event. A key let go while another window had the keyboard sent its release
    // there, so it is no longer held.
    void FocusGained();

private:
    void ReadModifiers();
    void ReadKeyNames();
    std::string_view KeyName(KeyCode Code) const;

    Display* FConnection;
    bool FDetectableAutoRepeat = false;
    unsigned FAltMask = 0;
    unsigned FNumLockMask = 0;
    // The names of the keys' places, read once per change of the keyboard (null without XKB).
    XkbDescPtr FKeyNames = nullptr;
    std::bitset<256> FDown;
    // When each key was last let go, which tells a repeat apart without detectable auto-repeat.
    std::array<Time, 256> FReleasedAt{};
};
