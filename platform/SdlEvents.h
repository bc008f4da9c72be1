#pragma once

#include <SDL.h>

class TCustomForm;

// The one place where SDL's events become a form's events.
void DispatchEvent(TCustomForm& Form, const SDL_Event& Event);
