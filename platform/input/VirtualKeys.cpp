#include "platform/input/VirtualKeys.h"

#include <algorithm>
#include <utility>

#include "platform/input/KeyCodes.h"

namespace {

// Keysyms are given by number, each with its name from the keysym list.
constexpr std::pair<std::uint32_t, Word> NamedKeys[] = {
    {0xff08, VK_BACK},      // BackSpace
    {0xff09, VK_TAB},       // Tab
    {0xfe20, VK_TAB},       // ISO_Left_Tab, what Shift+Tab gives
    {0xff0b, VK_CLEAR},     // Clear
    {0xff0d, VK_RETURN},    // Return
    {0xff8d, VK_RETURN},    // KP_Enter
    {0xff13, VK_PAUSE},     // Pause
    {0xff6b, VK_PAUSE},     // Break, what Ctrl+Pause gives
    {0xff14, VK_SCROLL},    // Scroll_Lock
    {0xff15, VK_SNAPSHOT},  // Sys_Req, what Alt+Print gives
    {0xff61, VK_SNAPSHOT},  // Print
    {0xff1b, VK_ESCAPE},    // Escape
    {0x0020, VK_SPACE},     // space
    {0xff80, VK_SPACE},     // KP_Space
    {0xff50, VK_HOME},      // Home
    {0xff51, VK_LEFT},      // Left
    {0xff52, VK_UP},        // Up
    {0xff53, VK_RIGHT},     // Right
    {0xff54, VK_DOWN},      // Down
    {0xff55, VK_PRIOR},     // Prior (Page Up)
    {0xff56, VK_NEXT},      // Next (Page Down)
    {0xff57, VK_END},       // End
    {0xff60, VK_SELECT},    // Select
    {0xff62, VK_EXECUTE},   // Execute
    {0xff63, VK_INSERT},    // Insert
    {0xff67, VK_APPS},      // Menu
    {0xff6a, VK_HELP},      // Help
    {0xff7f, VK_NUMLOCK},   // Num_Lock
    {0xffff, VK_DELETE},    // Delete
    {0xffe5, VK_CAPITAL},   // Caps_Lock
    {0xffe1, VK_SHIFT},     // Shift_L
    {0xffe2, VK_SHIFT},     // Shift_R
    {0xffe3, VK_CONTROL},   // Control_L
    {0xffe4, VK_CONTROL},   // Control_R
    {0xffe7, VK_MENU},      // Meta_L
    {0xffe8, VK_MENU},      // Meta_R
    {0xffe9, VK_MENU},      // Alt_L
    {0xffea, VK_MENU},      // Alt_R
    {0xfe03, VK_MENU},      // ISO_Level3_Shift, the right Alt key (AltGr) of most layouts
    {0xffeb, VK_LWIN},      // Super_L
    {0xffec, VK_RWIN},      // Super_R
    {0xff95, VK_HOME},      // KP_Home: the keypad without Num Lock gives the keys it shows
    {0xff96, VK_LEFT},      // KP_Left
    {0xff97, VK_UP},        // KP_Up
    {0xff98, VK_RIGHT},     // KP_Right
    {0xff99, VK_DOWN},      // KP_Down
    {0xff9a, VK_PRIOR},     // KP_Prior
    {0xff9b, VK_NEXT},      // KP_Next
    {0xff9c, VK_END},       // KP_End
    {0xff9d, VK_CLEAR},     // KP_Begin, the keypad's 5
    {0xff9e, VK_INSERT},    // KP_Insert
    {0xff9f, VK_DELETE},    // KP_Delete
    {0xffaa, VK_MULTIPLY},  // KP_Multiply
    {0xffab, VK_ADD},       // KP_Add
    {0xffac, VK_SEPARATOR}, // KP_Separator
    {0xffad, VK_SUBTRACT},  // KP_Subtract
    {0xffae, VK_DECIMAL},   // KP_Decimal
    {0xffaf, VK_DIVIDE},    // KP_Divide
    // Symbols, with the one their key shows beside them on a US keyboard.
    {0x003b, VK_OEM_1},      // semicolon
    {0x003a, VK_OEM_1},      // colon
    {0x003d, VK_OEM_PLUS},   // equal
    {0x002b, VK_OEM_PLUS},   // plus
    {0x002c, VK_OEM_COMMA},  // comma
    {0x003c, VK_OEM_COMMA},  // less
    {0x002d, VK_OEM_MINUS},  // minus
    {0x005f, VK_OEM_MINUS},  // underscore
    {0x002e, VK_OEM_PERIOD}, // period
    {0x003e, VK_OEM_PERIOD}, // greater
    {0x002f, VK_OEM_2},      // slash
    {0x003f, VK_OEM_2},      // question
    {0x0060, VK_OEM_3},      // grave
    {0x007e, VK_OEM_3},      // asciitilde
    {0x005b, VK_OEM_4},      // bracketleft
    {0x007b, VK_OEM_4},      // braceleft
    {0x005c, VK_OEM_5},      // backslash
    {0x007c, VK_OEM_5},      // bar
    {0x005d, VK_OEM_6},      // bracketright
    {0x007d, VK_OEM_6},      // braceright
    {0x0027, VK_OEM_7},      // apostrophe
    {0x0022, VK_OEM_7},      // quotedbl
    // Multimedia keys (the XF86 keysyms).
    {0x1008ff12, VK_VOLUME_MUTE},         // XF86AudioMute
    {0x1008ff11, VK_VOLUME_DOWN},         // XF86AudioLowerVolume
    {0x1008ff13, VK_VOLUME_UP},           // XF86AudioRaiseVolume
    {0x1008ff14, VK_MEDIA_PLAY_PAUSE},    // XF86AudioPlay
    {0x1008ff31, VK_MEDIA_PLAY_PAUSE},    // XF86AudioPause
    {0x1008ff15, VK_MEDIA_STOP},          // XF86AudioStop
    {0x1008ff16, VK_MEDIA_PREV_TRACK},    // XF86AudioPrev
    {0x1008ff17, VK_MEDIA_NEXT_TRACK},    // XF86AudioNext
    {0x1008ff32, VK_LAUNCH_MEDIA_SELECT}, // XF86AudioMedia
    {0x1008ff19, VK_LAUNCH_MAIL},         // XF86Mail
    {0x1008ff1d, VK_LAUNCH_APP2},         // XF86Calculator
    {0x1008ff5d, VK_LAUNCH_APP1},         // XF86Explorer
    {0x1008ff33, VK_LAUNCH_APP1},         // XF86MyComputer
    {0x1008ff1b, VK_BROWSER_SEARCH},      // XF86Search
    {0x1008ff18, VK_BROWSER_HOME},        // XF86HomePage
    {0x1008ff26, VK_BROWSER_BACK},        // XF86Back
    {0x1008ff27, VK_BROWSER_FORWARD},     // XF86Forward
    {0x1008ff28, VK_BROWSER_STOP},        // XF86Stop
    {0x1008ff29, VK_BROWSER_REFRESH},     // XF86Refresh
    {0x1008ff30, VK_BROWSER_FAVORITES},   // XF86Favorites
    {0x1008ff2f, VK_SLEEP},               // XF86Sleep
};

constexpr std::uint32_t KeysymF1 = 0xffbe;
constexpr std::uint32_t KeysymKeypad0 = 0xffb0;

constexpr bool IsLatinLetter(std::uint32_t Keysym) {
    return (Keysym >= 'a' && Keysym <= 'z') || (Keysym >= 'A' && Keysym <= 'Z');
}

constexpr bool IsDigit(std::uint32_t Keysym) {
    return Keysym >= '0' && Keysym <= '9';
}

// The keys of a US keyboard's main block, by the names XKB gives their places.
constexpr std::pair<std::string_view, Word> Places[] = {
    {"TLDE", VK_OEM_3},    {"AE01", '1'},          {"AE02", '2'},           {"AE03", '3'},
    {"AE04", '4'},         {"AE05", '5'},          {"AE06", '6'},           {"AE07", '7'},
    {"AE08", '8'},         {"AE09", '9'},          {"AE10", '0'},           {"AE11", VK_OEM_MINUS},
    {"AE12", VK_OEM_PLUS}, {"AD01", 'Q'},          {"AD02", 'W'},           {"AD03", 'E'},
    {"AD04", 'R'},         {"AD05", 'T'},          {"AD06", 'Y'},           {"AD07", 'U'},
    {"AD08", 'I'},         {"AD09", 'O'},          {"AD10", 'P'},           {"AD11", VK_OEM_4},
    {"AD12", VK_OEM_6},    {"AC01", 'A'},          {"AC02", 'S'},           {"AC03", 'D'},
    {"AC04", 'F'},         {"AC05", 'G'},          {"AC06", 'H'},           {"AC07", 'J'},
    {"AC08", 'K'},         {"AC09", 'L'},          {"AC10", VK_OEM_1},      {"AC11", VK_OEM_7},
    {"AC12", VK_OEM_5},    {"BKSL", VK_OEM_5},     {"AB01", 'Z'},           {"AB02", 'X'},
    {"AB03", 'C'},         {"AB04", 'V'},          {"AB05", 'B'},           {"AB06", 'N'},
    {"AB07", 'M'},         {"AB08", VK_OEM_COMMA}, {"AB09", VK_OEM_PERIOD}, {"AB10", VK_OEM_2},
    {"LSGT", VK_OEM_102},
};

// The extra key beside the left Shift has its own code whatever its symbols.
constexpr std::string_view ExtraKeyPlace = "LSGT";

Word VirtualKeyAt(std::string_view Name) {
    const auto* Place = std::find_if(std::begin(Places), std::end(Places),
                                     [Name](const auto& Each) { return Each.first == Name; });
    return Place == std::end(Places) ? 0 : Place->second;
}

} // namespace

Word VirtualKeyFor(std::uint32_t Keysym) {
    if (IsLatinLetter(Keysym)) {
        return static_cast<Word>(Keysym & ~0x20u); // the capital
    }
    if (IsDigit(Keysym)) {
        return static_cast<Word>(Keysym);
    }
    if (Keysym >= KeysymF1 && Keysym <= KeysymF1 + (VK_F24 - VK_F1)) {
        return static_cast<Word>(VK_F1 + (Keysym - KeysymF1));
    }
    if (Keysym >= KeysymKeypad0 && Keysym <= KeysymKeypad0 + 9) {
        return static_cast<Word>(VK_NUMPAD0 + (Keysym - KeysymKeypad0));
    }
    const auto* Named = std::find_if(std::begin(NamedKeys), std::end(NamedKeys),
                                     [Keysym](const auto& Each) { return Each.first == Keysym; });
    return Named == std::end(NamedKeys) ? 0 : Named->second;
}

Word VirtualKeyFor(const TKeyLayout& Key) {
    if (Key.Name == ExtraKeyPlace) {
        return VK_OEM_102;
    }
    for (const std::uint32_t Shown : {Key.Keysym, Key.ShiftedKeysym}) {
        if (IsLatinLetter(Shown) || IsDigit(Shown)) {
            return VirtualKeyFor(Shown);
        }
    }
    if (const Word Own = VirtualKeyFor(Key.Keysym); Own != 0) {
        return Own;
    }
    for (const std::uint32_t InGroup : Key.GroupKeysyms) {
        if (IsLatinLetter(InGroup)) {
            return VirtualKeyFor(InGroup);
        }
    }
    return VirtualKeyAt(Key.Name);
}
