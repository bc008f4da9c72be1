/*
 * Runs VirtualKeyFor on one key from the table at a time and compares the virtual key code it
 * gives with the one expected. Each row becomes a test of its own, so a wrong mapping fails alone
 * and leaves the other rows running.
 */
#include "platform/SdlKeys.h"

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace {

// Scancode is the key's place on the keyboard and Sym what the layout makes of it; pairing them
// freely plays any layout without switching one on.
struct TKey {
    SDL_Scancode Scancode;
    SDL_Keycode Sym;
    Word Expected;
};

class VirtualKeys : public testing::TestWithParam<TKey> {};

TEST_P(VirtualKeys, FollowTheClassicNumbering) {
    const TKey Key = GetParam();
    EXPECT_EQ(VirtualKeyFor({Key.Scancode, Key.Sym, KMOD_NONE, 0}), Key.Expected);
}

// Function keys count up from F1 at 112, so F12 is 112 + 11 = 123. The last scancode lies past
// SDL's range and must give 0, like an unknown key.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeys,
    testing::Values(
        TKey{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, VK_ESCAPE}, TKey{SDL_SCANCODE_F1, SDLK_F1, 112},
        TKey{SDL_SCANCODE_F4, SDLK_F4, 115}, TKey{SDL_SCANCODE_F12, SDLK_F12, 123},
        TKey{SDL_SCANCODE_F24, SDLK_F24, 135}, TKey{SDL_SCANCODE_RETURN, SDLK_RETURN, VK_RETURN},
        TKey{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
        TKey{SDL_SCANCODE_SPACE, SDLK_SPACE, VK_SPACE}, TKey{SDL_SCANCODE_A, SDLK_a, 'A'},
        TKey{SDL_SCANCODE_Z, SDLK_z, 'Z'},
        // Letters follow the layout: the key in Q's place types 'a' on AZERTY.
        TKey{SDL_SCANCODE_Q, SDLK_a, 'A'},
        // Where the layout gives no Latin letter, the key's place decides.
        TKey{SDL_SCANCODE_Q, 0x0439, 'Q'}, TKey{SDL_SCANCODE_0, SDLK_0, '0'},
        TKey{SDL_SCANCODE_9, SDLK_9, '9'}, TKey{SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
        TKey{SDL_SCANCODE_KP_9, SDLK_KP_9, 105}, TKey{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
        TKey{SDL_SCANCODE_RALT, SDLK_RALT, VK_MENU}, TKey{SDL_SCANCODE_SEMICOLON, 0xF6, VK_OEM_1},
        TKey{SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, VK_OEM_102},
        TKey{SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
        TKey{static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), SDLK_UNKNOWN, 0}));

} // namespace
