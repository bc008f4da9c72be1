#include "platform/FormWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Resources.h"
#include "platform/X11Extras.h"

namespace {

constexpr float DefaultDpi = 96.0f;

// The display the pointer is on: where the user is looking.
int DisplayUnderPointer() {
    int X = 0;
    int Y = 0;
    SDL_GetGlobalMouseState(&X, &Y);
    const SDL_Point Pointer{X, Y};
    for (int Display = 0; Display < SDL_GetNumVideoDisplays(); ++Display) {
        SDL_Rect Bounds;
        if (SDL_GetDisplayBounds(Display, &Bounds) == 0 && SDL_PointInRect(&Pointer, &Bounds)) {
            return Display;
        }
    }
    return 0;
}

// Where the window goes when it is not maximised: the form's stored position and client size,
// the size rescaled from the resolution the form was designed at to the display's.
SDL_Rect RestoredPlacement(const TCustomForm& Form, int Display) {
    SDL_Rect Origin{0, 0, 0, 0};
    SDL_GetDisplayBounds(Display, &Origin);
    float Dpi = DefaultDpi;
    if (SDL_GetDisplayDPI(Display, nullptr, &Dpi, nullptr) != 0 || !(Dpi > 0.0f)) {
        Dpi = DefaultDpi;
    }
    const float Scale =
        Form.PixelsPerInch > 0 ? Dpi / static_cast<float>(Form.PixelsPerInch) : 1.0f;
    const auto Scaled = [Scale](int Size) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(Size) * Scale)));
    };
    return {Origin.x + Form.Left, Origin.y + Form.Top, Scaled(Form.ClientWidth),
            Scaled(Form.ClientHeight)};
}

Uint32 WindowFlags(const TCustomForm& Form) {
    Uint32 Flags = SDL_WINDOW_HIDDEN;
    if (Form.BorderStyle == bsNone) {
        Flags |= SDL_WINDOW_BORDERLESS;
    } else if (Form.BorderStyle == bsSizeable) {
        Flags |= SDL_WINDOW_RESIZABLE;
    }
    switch (Form.WindowState) {
    case wsMaximized:
        // Without a frame, maximised means the whole screen, panels included. Asking the window
        // manager to maximise would leave the panels visible, and a window without one would
        // not grow at all.
        Flags |= Form.BorderStyle == bsNone ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_MAXIMIZED;
        break;
    case wsMinimized:
        Flags |= SDL_WINDOW_MINIMIZED;
        break;
    case wsNormal:
        break;
    }
    return Flags;
}

void SetIcon(SDL_Window* Window) {
    const std::optional<TResourceData> Icon = FindResource("MAINICON");
    if (!Icon) {
        return;
    }
    SDL_Surface* Picture =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(Icon->data(), static_cast<int>(Icon->size())), 1);
    if (Picture != nullptr) {
        SDL_SetWindowIcon(Window, Picture);
        SDL_FreeSurface(Picture);
    }
}

} // namespace

TFormWindow::TFormWindow(TCustomForm& Form) : FForm(Form) {
    FUpdateRects.reserve(FDamage.Capacity());
    const int Display = DisplayUnderPointer();
    const Uint32 Flags = WindowFlags(Form);
    const SDL_Rect Restored = RestoredPlacement(Form, Display);
    // A full-screen window is made at the display's size from the start: with no window manager
    // to resize it, it would otherwise stay at its restored size.
    SDL_Rect Initial = Restored;
    if ((Flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_GetDisplayBounds(Display, &Initial);
    }
    FHandle =
        SDL_CreateWindow(Form.Caption.c_str(), Initial.x, Initial.y, Initial.w, Initial.h, Flags);
    if (FHandle == nullptr) {
        throw EPlatformError(std::string("cannot make a window: ") + SDL_GetError());
    }
    // Kept for leaving full screen; a full-screen window is not moved by this.
    SDL_SetWindowSize(FHandle, Restored.w, Restored.h);
    SDL_SetWindowPosition(FHandle, Restored.x, Restored.y);
    SetIcon(FHandle);
    AttachSurface();
    SetWindowBackground(FHandle, FSurface.Format, FForm.Color);
    IgnoreRawPointerEvents(FHandle);
}

TFormWindow::~TFormWindow() {
    SDL_DestroyWindow(FHandle);
}

std::uint32_t TFormWindow::Id() const {
    return SDL_GetWindowID(FHandle);
}

void TFormWindow::AttachSurface() {
    SDL_Surface* Surface = SDL_GetWindowSurface(FHandle);
    if (Surface == nullptr || Surface->format->BytesPerPixel != 4) {
        throw EPlatformError(std::string("cannot draw on the window: ") +
                             (Surface == nullptr ? SDL_GetError() : "not a 32-bit surface"));
    }
    FSurface = {
        static_cast<std::uint32_t*>(Surface->pixels), Surface->w, Surface->h, Surface->pitch / 4,
        TPixelFormat{Surface->format->Rshift, Surface->format->Gshift, Surface->format->Bshift}};
    FForm.Canvas.Attach(FSurface, FDamage);
    FDamage.Clear();
    FExposed.Clear();
    Repaint(FSurface.Bounds());
}

void TFormWindow::Show() {
    {
        const TMapReminder Reminder(FHandle);
        SDL_ShowWindow(FHandle);
    }
    SDL_RaiseWindow(FHandle);
    Present();
}

void TFormWindow::Repaint(const TRect& Rect) {
    const TRect Area = Intersect(Rect, FSurface.Bounds());
    FillRect(FSurface, Area, FForm.Color);
    FDamage.Add(Area);
}

void TFormWindow::RepaintExposed() {
    if (FExposed.IsEmpty() && !ExposedAreasKnown()) {
        Repaint(FSurface.Bounds());
    }
    for (const TRect& Rect : FExposed.Rects()) {
        Repaint(Rect);
    }
    FExposed.Clear();
}

void TFormWindow::Resized() {
    AttachSurface();
}

void TFormWindow::Present() {
    if (FDamage.IsEmpty()) {
        return;
    }
    FUpdateRects.clear();
    for (const TRect& Rect : FDamage.Rects()) {
        FUpdateRects.push_back({Rect.Left, Rect.Top, Rect.Width(), Rect.Height()});
    }
    FDamage.Clear();
    if (SDL_UpdateWindowSurfaceRects(FHandle, FUpdateRects.data(),
                                     static_cast<int>(FUpdateRects.size())) != 0) {
        // The window changed size before its resize event was handled, and what was drawn since
        // went to the old surface: start afresh on the new one.
        AttachSurface();
        SDL_UpdateWindowSurface(FHandle);
        FDamage.Clear();
    }
}
