#pragma once

#include "platform/Graphics.h"

struct SDL_Window;
class TFormWindow;

// What SDL does not give us on X11. Elsewhere these do nothing and report so.

// Reports the rectangles of each window-system repaint request to the window it concerns, so
// only those parts are repainted.
void WatchExposedAreas();
// Whether repaint requests come with their rectangles; without, a request means the whole window.
bool ExposedAreasKnown();

// Lets the window system itself fill uncovered parts of the window with Color until the program
// paints them: no flash of another colour when the window appears.
void SetWindowBackground(SDL_Window* Window, TPixelFormat Format, TColor Color);

// Stops the raw pointer events SDL asks the window system for, which it reads only in relative
// mouse mode: this program never uses that, and each movement would otherwise arrive twice.
void IgnoreRawPointerEvents(SDL_Window* Window);
