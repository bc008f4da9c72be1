/*
 * Checks VirtualKeyFor against two tables, one row a test. The first suite passes a bare keysym;
 * the second passes a key as a layout gives it, with its plain and shifted keysyms, those of its
 * groups and its name, so that the key's place can decide where the keysym cannot. In both tables
 * 0 is the answer for a key that has no code. The layout in a row is not passed on: it only goes
 * into the test's name.
 */
#include "platform/input/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/input/KeyCodes.h"

namespace {

struct TKeysymCase {
    // For printable ASCII the keysym is the character's own code, so a row may write 'a' for 0x61.
    std::uint32_t Keysym;
    Word Expected;
};

class KeysymKeys : public testing::TestWithParam<TKeysymCase> {};

TEST_P(KeysymKeys, FollowTheClassicNumbering) {
    EXPECT_EQ(VirtualKeyFor(GetParam().Keysym), GetParam().Expected);
}

// Rows take the ends of a run and the value just past it. The function keys count up from 0xffbe,
// so 0xffc9 is 11 further and 112 + 11 gives 123; 0xffd6 is one past F24 and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keysyms, KeysymKeys,
    testing::Values(
        TKeysymCase{0xff1b, VK_ESCAPE}, TKeysymCase{0xffbe, VK_F1}, TKeysymCase{0xffc1, VK_F4},
        TKeysymCase{0xffc9, 123},                            // F12
        TKeysymCase{0xffd5, VK_F24}, TKeysymCase{0xffd6, 0}, // F25 has no code
        TKeysymCase{0xff0d, VK_RETURN}, TKeysymCase{0xff8d, VK_RETURN}, TKeysymCase{0xff09, VK_TAB},
        TKeysymCase{0xfe20, VK_TAB}, TKeysymCase{0xff08, VK_BACK}, TKeysymCase{' ', VK_SPACE},
        TKeysymCase{'a', 'A'}, TKeysymCase{'z', 'Z'}, TKeysymCase{'A', 'A'}, TKeysymCase{'Z', 'Z'},
        TKeysymCase{'0', '0'}, TKeysymCase{'9', '9'}, TKeysymCase{0xff51, VK_LEFT},
        TKeysymCase{0xff54, VK_DOWN}, TKeysymCase{0xff50, VK_HOME}, TKeysymCase{0xff57, VK_END},
        TKeysymCase{0xff55, VK_PRIOR}, TKeysymCase{0xff56, VK_NEXT}, TKeysymCase{0xff63, VK_INSERT},
        TKeysymCase{0xffff, VK_DELETE}, TKeysymCase{0xffb0, VK_NUMPAD0},
        TKeysymCase{0xffb9, VK_NUMPAD0 + 9}, TKeysymCase{0xff9c, VK_END},
        TKeysymCase{0xffab, VK_ADD}, TKeysymCase{0xffaf, VK_DIVIDE}, TKeysymCase{0xffe1, VK_SHIFT},
        TKeysymCase{0xffe4, VK_CONTROL}, TKeysymCase{0xffe9, VK_MENU}, TKeysymCase{0xffea, VK_MENU},
        TKeysymCase{0xffe7, VK_MENU}, TKeysymCase{0xfe03, VK_MENU}, TKeysymCase{0xffeb, VK_LWIN},
        TKeysymCase{0xffec, VK_RWIN}, TKeysymCase{';', VK_OEM_1}, TKeysymCase{':', VK_OEM_1},
        TKeysymCase{'/', VK_OEM_2}, TKeysymCase{'\'', VK_OEM_7}, TKeysymCase{'`', VK_OEM_3},
        TKeysymCase{0x1008ff12, VK_VOLUME_MUTE},
        // Neither Latin-1 letters nor other scripts have a code of their own.
        TKeysymCase{0xfc, 0},  // udiaeresis
        TKeysymCase{0x6ca, 0}, // Cyrillic_shorti
        TKeysymCase{'&', 0}, TKeysymCase{0, 0}, TKeysymCase{0xffffffff, 0}));

struct TKeyCase {
    const char* Layout;
    std::uint32_t Keysym;
    std::uint32_t ShiftedKeysym;
    // One keysym for each group of the layout, without Shift or a lock: in the Num Lock row Keysym
    // is 0xffb1 while this still holds 0xff9c. May be empty.
    std::vector<std::uint32_t> GroupKeysyms;
    // The key's XKB name, which tells its place: AD01 is where a US keyboard has Q, whatever the
    // layout shows there.
    const char* Name;
    Word Expected;
};

class LayoutKeys : public testing::TestWithParam<TKeyCase> {};

TEST_P(LayoutKeys, FollowTheLayoutWhereItHasALatinLetter) {
    const TKeyCase& Case = GetParam();
    // The values go in by position, and the first two have the same type: swapped, they would
    // still compile.
    EXPECT_EQ(VirtualKeyFor({Case.Keysym, Case.ShiftedKeysym, Case.GroupKeysyms, Case.Name}),
              Case.Expected);
}

// Upper case lies 0x20 above lower case in these keysyms: 0x6ca and 0x6ea, 0x6d6 and 0x6f6.
constexpr std::uint32_t Cyrillic_shorti = 0x6ca;
constexpr std::uint32_t Cyrillic_SHORTI = 0x6ea;
constexpr std::uint32_t Cyrillic_zhe = 0x6d6;
constexpr std::uint32_t Cyrillic_ZHE = 0x6f6;

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutKeys,
    testing::Values(
        TKeyCase{"us", 'q', 'Q', {'q'}, "AD01", 'Q'},
        // AZERTY: the key a US keyboard labels Q shows A.
        TKeyCase{"fr", 'a', 'A', {'a'}, "AD01", 'A'}, TKeyCase{"de", 'z', 'Z', {'z'}, "AD06", 'Z'},
        // The French digits are on Shift; the key is still the digit.
        TKeyCase{"fr", '&', '1', {'&'}, "AE01", '1'}, TKeyCase{"fr", '-', '6', {'-'}, "AE06", '6'},
        TKeyCase{"fr", ',', '?', {','}, "AB07", VK_OEM_COMMA},
        // No Latin letter in the only group: the key's place decides.
        TKeyCase{"ru", Cyrillic_shorti, Cyrillic_SHORTI, {Cyrillic_shorti}, "AD01", 'Q'},
        TKeyCase{"ru", Cyrillic_zhe, Cyrillic_ZHE, {Cyrillic_zhe}, "AC10", VK_OEM_1},
        // A Latin group beside it gives its letter, wherever the layouts differ.
        TKeyCase{"ru,fr", Cyrillic_shorti, Cyrillic_SHORTI, {Cyrillic_shorti, 'a'}, "AD01", 'A'},
        TKeyCase{"ru", '1', '!', {'1'}, "AE01", '1'},
        // Dvorak's punctuation where QWERTY has letters keeps its own code.
        TKeyCase{"dvorak", '\'', '"', {'\''}, "AD01", VK_OEM_7},
        TKeyCase{"de", 0xfc, 0xdc, {0xfc}, "AD11", VK_OEM_4}, // udiaeresis: by place
        TKeyCase{"de", 0xf6, 0xd6, {0xf6}, "AC10", VK_OEM_1}, // odiaeresis
        TKeyCase{"de", '<', '>', {'<'}, "LSGT", VK_OEM_102},
        TKeyCase{"us", 0xff1b, 0xff1b, {0xff1b}, "ESC", VK_ESCAPE},
        TKeyCase{"us", 0xff9c, 0xffb1, {0xff9c}, "KP1", VK_END},
        TKeyCase{"us", 0xffb1, 0xff9c, {0xff9c}, "KP1", VK_NUMPAD0 + 1}, // with Num Lock
        TKeyCase{"none", 0, 0, {}, "", 0}, TKeyCase{"unknown", 0x6ca, 0x6ea, {}, "I999", 0}),
    [](const auto& Info) {
        // The index keeps names apart where layout and key repeat, as GoogleTest wants them
        // unique: the two KP1 rows become us_KP1_15 and us_KP1_16.
        std::string Name = std::string(Info.param.Layout) + "_" + Info.param.Name + "_" +
                           std::to_string(Info.index);
        for (char& C : Name) {
            // Test names may hold only letters, digits and underscores, so "ru,fr_AD01_8" becomes
            // "ru_fr_AD01_8". The cast matters because isalnum is undefined for a negative char.
            C = std::isalnum(static_cast<unsigned char>(C)) != 0 ? C : '_';
        }
        return Name;
    });

} // namespace
