#pragma once

#include <SDL.h>

#include "platform/Events.h"

// The virtual key code of an SDL key, or 0 where the key has none.
Word VirtualKeyFor(const SDL_Keysym& Key);
