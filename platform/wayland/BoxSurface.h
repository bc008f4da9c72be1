#pragma once

#include <wayland-client.h>

#include <memory>
#include <string_view>

#include "platform/MessageBoxLayout.h"
#include "platform/wayland/ShmBuffer.h"

class TConnection;
class TTextRenderer;
class TWaylandWindow;

// The message box, drawn by us in a subsurface centred on its window: it is part of the window,
// so no compositor can stack it behind it.
class TBoxSurface {
public:
    TBoxSurface(TConnection& Connection, TWaylandWindow& Owner, TTextRenderer& Font,
                std::string_view Text);
    ~TBoxSurface();
    TBoxSurface(const TBoxSurface&) = delete;
    TBoxSurface& operator=(const TBoxSurface&) = delete;

    wl_surface* Surface() const { return FSurface; }
    // Whether the point (in the box's logical pixels) is on its button.
    bool OnButton(int X, int Y) const;
    // Draws the box as it looks now and shows it.
    void Paint(bool ButtonPressed);

private:
    TConnection& FConnection;
    TWaylandWindow& FOwner;
    TTextRenderer& FFont;
    double FScale;
    TMessageBoxLayout FLayout;
    wl_surface* FSurface = nullptr;
    wl_subsurface* FSubsurface = nullptr;
    struct wp_viewport* FViewport = nullptr;
    std::unique_ptr<TShmBuffer> FBuffer;
};
