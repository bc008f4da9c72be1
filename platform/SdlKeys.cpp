/*
 * Turns an SDL key into a virtual key code in two steps: a letter comes from the key's symbol, so
 * it follows the layout, and everything else from a table indexed by scancode. The table is built
 * at compile time and never changes, so a lookup depends on no start-up order and needs no lock.
 */
#include "platform/SdlKeys.h"

#include <array>
#include <utility>

#include "platform/KeyCodes.h"

namespace {

// Keys are found by position on the keyboard, as key codes were always meant; letters follow
// the layout instead (see VirtualKeyFor).
constexpr auto ScancodeKeys = [] {
    // Every entry starts at zero, so a scancode that nothing below fills in yields 0, and
    // DispatchEvent then sends the form no KeyDown for it.
    std::array<Word, SDL_NUM_SCANCODES> Keys{};
    // These entries serve layouts whose symbols lie outside a to z: with a Cyrillic layout the key
    // in the A position still gives 'A'.
    for (int I = 0; I < 26; ++I) {
        Keys[SDL_SCANCODE_A + I] = static_cast<Word>('A' + I);
    }
    // SDL numbers 0 after 9, both in the digit row and on the keypad, so the loop covers 1 to 9
    // and the zeros are set apart. With I = 4, the 5 key gives '5' and keypad 5 gives VK_NUMPAD0 +
    // 5, whatever the state of Num Lock.
    for (int I = 0; I < 9; ++I) {
        Keys[SDL_SCANCODE_1 + I] = static_cast<Word>('1' + I);
        Keys[SDL_SCANCODE_KP_1 + I] = static_cast<Word>(VK_NUMPAD0 + 1 + I);
    }
    Keys[SDL_SCANCODE_0] = '0';
    Keys[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
    // F13 does not follow F12 in SDL's numbering, so each run of twelve has its own base; I = 11
    // fills F12 and F24.
    for (int I = 0; I < 12; ++I) {
        Keys[SDL_SCANCODE_F1 + I] = static_cast<Word>(VK_F1 + I);
        Keys[SDL_SCANCODE_F13 + I] = static_cast<Word>(VK_F13 + I);
    }
    // Several scancodes may share one code: left and right Ctrl, Shift and Alt are not told apart,
    // nor are the Enter keys.
    const std::pair<SDL_Scancode, Word> Named[] = {
        {SDL_SCANCODE_RETURN, VK_RETURN},
        {SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDL_SCANCODE_RETURN2, VK_RETURN},
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDL_SCANCODE_TAB, VK_TAB},
        {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
        {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
        {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
        {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
        {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
        {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
        {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        {SDL_SCANCODE_GRAVE, VK_OEM_3},
        {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
        {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
        {SDL_SCANCODE_SLASH, VK_OEM_2},
        {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
        {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
        {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
        {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
        {SDL_SCANCODE_PAUSE, VK_PAUSE},
        {SDL_SCANCODE_INSERT, VK_INSERT},
        {SDL_SCANCODE_HOME, VK_HOME},
        {SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDL_SCANCODE_DELETE, VK_DELETE},
        {SDL_SCANCODE_END, VK_END},
        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDL_SCANCODE_LEFT, VK_LEFT},
        {SDL_SCANCODE_DOWN, VK_DOWN},
        {SDL_SCANCODE_UP, VK_UP},
        {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
        {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
        {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
        {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
        {SDL_SCANCODE_KP_PLUS, VK_ADD},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
        {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
        {SDL_SCANCODE_APPLICATION, VK_APPS},
        {SDL_SCANCODE_MENU, VK_APPS},
        {SDL_SCANCODE_EXECUTE, VK_EXECUTE},
        {SDL_SCANCODE_HELP, VK_HELP},
        {SDL_SCANCODE_SELECT, VK_SELECT},
        {SDL_SCANCODE_CLEAR, VK_CLEAR},
        {SDL_SCANCODE_SLEEP, VK_SLEEP},
        {SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDL_SCANCODE_LALT, VK_MENU},
        {SDL_SCANCODE_RALT, VK_MENU},
        {SDL_SCANCODE_LGUI, VK_LWIN},
        {SDL_SCANCODE_RGUI, VK_RWIN},
        {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
        {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
        {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
        {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
        {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
        {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
        {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
        {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
        {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL},
        {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2},
        {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1},
        {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH},
        {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
        {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
        {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD},
        {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP},
        {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
        {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    };
    // This runs after the loops, so a pair naming a scancode they already filled would replace
    // that entry.
    for (const auto& [Scancode, Key] : Named) {
        Keys[Scancode] = Key;
    }
    return Keys;
}();

} // namespace

// The symbol is tried before the table because the two can disagree: on a French layout the key in
// the Q position has the symbol a and gives 'A', where the table would say 'Q'.
Word VirtualKeyFor(const SDL_Keysym& Key) {
    if (Key.sym >= SDLK_a && Key.sym <= SDLK_z) {
        return static_cast<Word>('A' + (Key.sym - SDLK_a));
    }
    // The scancode is used as an array index, so it must lie below SDL_NUM_SCANCODES, which is the
    // array's size.
    if (Key.scancode < 0 || Key.scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return ScancodeKeys[Key.scancode];
}
