#pragma once

// What an X server's key events mean to the layer: their virtual-key codes, the modifier keys and
// buttons held at them, and which key-downs are a held key's repeats.

#include <X11/Xlib.h>

#include <bitset>

#include "platform/Events.h"

class TX11Keyboard {
public:
    explicit TX11Keyboard(Display* Connection);
    TX11Keyboard(const TX11Keyboard&) = delete;
    TX11Keyboard& operator=(const TX11Keyboard&) = delete;

    // The virtual-key code of a KeyPress or KeyRelease.
    Word VirtualKey(const XKeyEvent& Event) const;
    // The modifier keys and mouse buttons an event's state mask holds.
    TShiftState Shift(unsigned State) const;
    // Call for every KeyPress and KeyRelease, in order: true for a KeyPress of a key that is
    // already down, the auto-repeat of a held key.
    bool IsRepeat(const XKeyEvent& Event);
    // A MappingNotify: the keyboard's layout or its modifiers changed.
    void MappingChanged(XMappingEvent& Event);

private:
    void ReadModifiers();

    Display* FConnection;
    unsigned FAltMask = Mod1Mask;
    std::bitset<256> FDown;
};
