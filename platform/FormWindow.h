#pragma once

#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

struct SDL_Window;
struct SDL_Rect;
class TCustomForm;

// The window system's side of a form: an SDL window whose own pixel surface the form's canvas
// draws on. Only what the canvas changed is sent to the screen, once all pending events are
// handled.
class TFormWindow {
public:
    // Makes the window, still hidden, from the form's settings; throws EPlatformError with the
    // window system's reason if it cannot.
    explicit TFormWindow(TCustomForm& Form);
    ~TFormWindow();
    TFormWindow(const TFormWindow&) = delete;
    TFormWindow& operator=(const TFormWindow&) = delete;

    SDL_Window* Handle() const { return FHandle; }
    std::uint32_t Id() const;

    void Show();

    // The window system lost the contents of part of the window; a part with no area given
    // means the whole window.
    void NoteExposed(const TRect& Rect) { FExposed.Add(Rect); }
    // Fills what was lost with the background colour: drawings there are gone.
    void RepaintExposed();
    // The window's size changed and with it its surface.
    void Resized();

    // Shows everything drawn since the last call.
    void Present();

private:
    void AttachSurface();
    void Repaint(const TRect& Rect);

    TCustomForm& FForm;
    SDL_Window* FHandle = nullptr;
    TPixelSurface FSurface;
    TDirtyRegion FDamage;
    TDirtyRegion FExposed{64};
    std::vector<SDL_Rect> FUpdateRects;
};
