/*
 * Fixes the numbers by which the program tells keys apart: VirtualKeyFor turns keysyms and places
 * on the keyboard into them, and key events carry them. Zero stays free, since the lookups return
 * it for a key without a code. The codes here are all below 256, which lets TModalInputFilter use
 * them as indexes into its table of presses.
 */
#pragma once

#include "platform/input/Events.h"

// Virtual key codes, numbered as keyboard handlers have long known them. Letters and digits are
// their upper-case ASCII codes ('A' is 65, '0' is 48) and have no names of their own.
inline constexpr Word VK_BACK = 8;
inline constexpr Word VK_TAB = 9;
// The keypad's 5 gives this code too while Num Lock is off.
inline constexpr Word VK_CLEAR = 12;
// Shared by the main Enter and the keypad's, so a handler cannot tell them apart by the code.
inline constexpr Word VK_RETURN = 13;
// Left and right Shift give this same code; Control and Alt merge their two sides likewise.
inline constexpr Word VK_SHIFT = 16;
inline constexpr Word VK_CONTROL = 17;
inline constexpr Word VK_MENU = 18; // Alt
inline constexpr Word VK_PAUSE = 19;
inline constexpr Word VK_CAPITAL = 20;
inline constexpr Word VK_ESCAPE = 27;
inline constexpr Word VK_SPACE = 32;
inline constexpr Word VK_PRIOR = 33; // Page Up
inline constexpr Word VK_NEXT = 34;  // Page Down
inline constexpr Word VK_END = 35;
inline constexpr Word VK_HOME = 36;
inline constexpr Word VK_LEFT = 37;
inline constexpr Word VK_UP = 38;
inline constexpr Word VK_RIGHT = 39;
inline constexpr Word VK_DOWN = 40;
inline constexpr Word VK_SELECT = 41;
inline constexpr Word VK_EXECUTE = 43;
inline constexpr Word VK_SNAPSHOT = 44; // Print Screen
inline constexpr Word VK_INSERT = 45;
inline constexpr Word VK_DELETE = 46;
inline constexpr Word VK_HELP = 47;
// Unlike Shift, the left and right keys keep separate codes here.
inline constexpr Word VK_LWIN = 91;
inline constexpr Word VK_RWIN = 92;
inline constexpr Word VK_APPS = 93; // the context-menu key
inline constexpr Word VK_SLEEP = 95;
// The ten codes from here must stay in a row, since VirtualKeyFor adds the digit: keypad 7 is 96 +
// 7 = 103.
inline constexpr Word VK_NUMPAD0 = 96; // up to VK_NUMPAD0 + 9
inline constexpr Word VK_MULTIPLY = 106;
inline constexpr Word VK_ADD = 107;
inline constexpr Word VK_SEPARATOR = 108;
inline constexpr Word VK_SUBTRACT = 109;
inline constexpr Word VK_DECIMAL = 110;
inline constexpr Word VK_DIVIDE = 111;
// VirtualKeyFor counts on from here, so F5 is 112 + 4 = 116 without a name of its own.
inline constexpr Word VK_F1 = 112; // up to VK_F24 = 135
inline constexpr Word VK_F4 = 115;
inline constexpr Word VK_F13 = 124;
// Its distance from VK_F1, 23, bounds the range of function keysyms that VirtualKeyFor accepts.
inline constexpr Word VK_F24 = 135;
inline constexpr Word VK_NUMLOCK = 144;
inline constexpr Word VK_SCROLL = 145;
inline constexpr Word VK_BROWSER_BACK = 166;
inline constexpr Word VK_BROWSER_FORWARD = 167;
inline constexpr Word VK_BROWSER_REFRESH = 168;
inline constexpr Word VK_BROWSER_STOP = 169;
inline constexpr Word VK_BROWSER_SEARCH = 170;
inline constexpr Word VK_BROWSER_FAVORITES = 171;
inline constexpr Word VK_BROWSER_HOME = 172;
inline constexpr Word VK_VOLUME_MUTE = 173;
inline constexpr Word VK_VOLUME_DOWN = 174;
inline constexpr Word VK_VOLUME_UP = 175;
inline constexpr Word VK_MEDIA_NEXT_TRACK = 176;
inline constexpr Word VK_MEDIA_PREV_TRACK = 177;
inline constexpr Word VK_MEDIA_STOP = 178;
// Separate Play and Pause keysyms both end up here.
inline constexpr Word VK_MEDIA_PLAY_PAUSE = 179;
inline constexpr Word VK_LAUNCH_MAIL = 180;
inline constexpr Word VK_LAUNCH_MEDIA_SELECT = 181;
inline constexpr Word VK_LAUNCH_APP1 = 182;
inline constexpr Word VK_LAUNCH_APP2 = 183;
// A key whose own symbols have no code falls back on its place, so it can give one of these while
// showing something else.
inline constexpr Word VK_OEM_1 = 186;      // ;:
inline constexpr Word VK_OEM_PLUS = 187;   // =+
inline constexpr Word VK_OEM_COMMA = 188;  // ,<
inline constexpr Word VK_OEM_MINUS = 189;  // -_
inline constexpr Word VK_OEM_PERIOD = 190; // .>
inline constexpr Word VK_OEM_2 = 191;      // /?
inline constexpr Word VK_OEM_3 = 192;      // `~
inline constexpr Word VK_OEM_4 = 219;      // [{
inline constexpr Word VK_OEM_5 = 220;      // backslash |
inline constexpr Word VK_OEM_6 = 221;      // ]}
inline constexpr Word VK_OEM_7 = 222;      // '"
// Decided by the key's place before its symbols are looked at.
inline constexpr Word VK_OEM_102 = 226;    // the extra key beside left Shift on ISO keyboards
