#pragma once

// Virtual-key codes from keysyms. Keysyms are numbered alike by X11 and xkbcommon, so every
// backend finds its keys here; none of them needs its window system's headers for it.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/input/Events.h"

// The virtual-key code of a keysym, or 0 where it has none. Letters of either case give their
// capital ('a' and 'A' are 'A'); a symbol gives the code of the key that carries it on a US
// keyboard (';' and ':' are both VK_OEM_1).
Word VirtualKeyFor(std::uint32_t Keysym);

// What the layout puts on one key, as the backend read it from the keyboard map.
struct TKeyLayout {
    // What the key gives in the group in use with no modifier but Num Lock, and with Shift.
    std::uint32_t Keysym = 0;
    std::uint32_t ShiftedKeysym = 0;
    // Its unshifted keysym in each group of the layout, in the groups' order (0 where none).
    std::span<const std::uint32_t> GroupKeysyms;
    // Its place on the keyboard as XKB names it ("AD01" is the key a US keyboard labels Q).
    std::string_view Name;
};

// The virtual-key code of a key, following the layout as shortcuts expect in any of them: the
// letter or digit the key shows ('Z' on a German keyboard's Y key, '1' under French "&1"), else
// its keysym's own code, else, on a layout with no Latin letter there (Russian), the first
// Latin one the key has in another group, else the code of its place on a US keyboard. The
// extra key beside the left Shift of ISO keyboards is VK_OEM_102 whatever it shows.
Word VirtualKeyFor(const TKeyLayout& Key);
