#pragma once

// What an X server's key events mean to the layer: their virtual-key codes, the modifier keys and
// buttons held at them, and which key-downs are a held key's repeats.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <string_view>

#include "platform/Events.h"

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
    // The modifier keys and mouse buttons an event's state mask holds.
    TShiftState Shift(unsigned State) const;
    // Call for every KeyPress and KeyRelease, in order: true for a KeyPress of a key that is
    // already down, the auto-repeat of a held key.
    bool IsRepeat(const XKeyEvent& Event);
    // A MappingNotify: the keyboard's layout or its modifiers changed.
    void MappingChanged(XMappingEvent& Event);
    // Call on a FocusIn event: a key let go while another window had the keyboard sent its
    // release there.
    void FocusGained();

    // Whether the server sends a held key's repeats without releases between them.
    bool DetectableAutoRepeat() const { return FDetectableAutoRepeat; }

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
    // Without detectable auto-repeat: when each key was last let go.
    std::array<Time, 256> FReleasedAt{};
};
