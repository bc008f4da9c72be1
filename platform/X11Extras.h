#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Graphics.h"

struct SDL_Window;
union SDL_Event;
class TFormWindow;

// What SDL does not give us on X11. Elsewhere these do nothing and report so.

// Asks SDL for the window system's own messages, which carry the rectangles of each repaint
// request, so that only those parts are repainted.
void WatchExposedAreas();
// Reports the rectangles a window-system message (an SDL_SYSWMEVENT) holds to the window it
// concerns.
void NoteWindowSystemMessage(const SDL_Event& Event);
// Whether repaint requests come with their rectangles; without, a request means the whole window.
bool ExposedAreasKnown();

// Lets the window system itself fill uncovered parts of the window with Color until the program
// paints them: no flash of another colour when the window appears.
void SetWindowBackground(SDL_Window* Window, TPixelFormat Format, TColor Color);

// Stops the raw pointer events SDL asks the window system for, which it reads only in relative
// mouse mode: this program never uses that, and each movement would otherwise arrive twice.
void IgnoreRawPointerEvents(SDL_Window* Window);

// While it lives, asks the window system once a second to map Window, over a connection of its
// own. SDL waits without end for its window to be mapped, and a window manager that is itself
// still starting (as at the start of a session) drops the request; asking again ends the wait.
class TMapReminder {
public:
    explicit TMapReminder(SDL_Window* Window);
    ~TMapReminder();
    TMapReminder(const TMapReminder&) = delete;
    TMapReminder& operator=(const TMapReminder&) = delete;

private:
    void Remind(std::string DisplayName, unsigned long Target);

    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};
