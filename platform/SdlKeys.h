#pragma once

#include "platform/Events.h"

#include <SDL.h>

// The virtual key code of an SDL key, or 0 where the key has none.
Word VirtualKeyFor(const SDL_Keysym& Key);
