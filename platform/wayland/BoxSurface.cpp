#include "platform/wayland/BoxSurface.h"

#include <cmath>

#include "platform/wayland/Connection.h"
#include "platform/wayland/TextRenderer.h"
#include "platform/wayland/Window.h"
#include "viewporter-client.h"

namespace {

// A size in device pixels, rounded up to a whole number of logical pixels: a buffer at an
// integer scale must divide by it.
int WholeLogical(int Size, int Scale) {
    return (Size + Scale - 1) / Scale * Scale;
}

} // namespace

TBoxSurface::TBoxSurface(TConnection& Connection, TWaylandWindow& Owner, TTextRenderer& Font,
                         std::string_view Text)
    : FConnection(Connection), FOwner(Owner), FFont(Font), FScale(Owner.ScaleFactor()) {
    const TFontMetrics Metrics{Font.Ascent(), Font.Descent(), Font.LineHeight()};
    FLayout = LayOutMessageBox(
        Text, Metrics, [&Font](std::string_view Part) { return Font.Measure(Part); }, FScale);
    const bool Fractional = std::floor(FScale) != FScale;
    const int IntegerScale = Fractional ? 1 : static_cast<int>(FScale);
    FLayout.Width = WholeLogical(FLayout.Width, IntegerScale);
    FLayout.Height = WholeLogical(FLayout.Height, IntegerScale);
    const int LogicalWidth = static_cast<int>(std::lround(FLayout.Width / FScale));
    const int LogicalHeight = static_cast<int>(std::lround(FLayout.Height / FScale));

    FSurface = wl_compositor_create_surface(Connection.Compositor());
    FSubsurface =
        wl_subcompositor_get_subsurface(Connection.Subcompositor(), FSurface, Owner.Surface());
    wl_subsurface_place_above(FSubsurface, Owner.Surface());
    // Its own commits show at once; the window's are not needed for them.
    wl_subsurface_set_desync(FSubsurface);
    wl_subsurface_set_position(FSubsurface, (Owner.Width() - LogicalWidth) / 2,
                               (Owner.Height() - LogicalHeight) / 2);
    if (Fractional && Connection.Viewporter() != nullptr) {
        FViewport = wp_viewporter_get_viewport(Connection.Viewporter(), FSurface);
        wp_viewport_set_destination(FViewport, LogicalWidth, LogicalHeight);
    } else {
        wl_surface_set_buffer_scale(FSurface, IntegerScale);
    }
    FBuffer = std::make_unique<TShmBuffer>(Connection.Shm(), FLayout.Width, FLayout.Height);
    // The position takes effect with the window's next commit.
    wl_surface_commit(Owner.Surface());
}

TBoxSurface::~TBoxSurface() {
    if (FViewport != nullptr) {
        wp_viewport_destroy(FViewport);
    }
    wl_subsurface_destroy(FSubsurface);
    wl_surface_destroy(FSurface);
    FBuffer.reset();
    // What was under the box is still in the window's buffer: the compositor shows it again.
    wl_surface_commit(FOwner.Surface());
    FConnection.Flush();
}

bool TBoxSurface::OnButton(int X, int Y) const {
    const auto DeviceX = static_cast<int>(X * FScale);
    const auto DeviceY = static_cast<int>(Y * FScale);
    const TRect& Button = FLayout.Button;
    return DeviceX >= Button.Left && DeviceX < Button.Right && DeviceY >= Button.Top &&
           DeviceY < Button.Bottom;
}

void TBoxSurface::Paint(bool ButtonPressed) {
    const TPixelSurface& Pixels = FBuffer->Surface();
    // No window manager frames a subsurface: its own edge, in the button's border colour, sets
    // it off from the window's face of the same grey.
    FillRect(Pixels, Pixels.Bounds(), clButtonBorder);
    const int Edge = FLayout.BorderWidth;
    FillRect(Pixels, {Edge, Edge, Pixels.Width - Edge, Pixels.Height - Edge}, clBtnFace);
    const TMessageBoxScene Scene = PaintMessageBox(FLayout, ButtonPressed, true);
    for (const TBoxFill& Fill : Scene.Fills) {
        FillRect(Pixels, Intersect(Fill.Rect, Pixels.Bounds()), Fill.Color);
    }
    for (const TBoxText& Text : Scene.Texts) {
        FFont.Draw(Pixels, Text.Text, Text.X, Text.Baseline, Text.Color);
    }
    wl_surface_attach(FSurface, FBuffer->Handle(), 0, 0);
    wl_surface_damage_buffer(FSurface, 0, 0, Pixels.Width, Pixels.Height);
    wl_surface_commit(FSurface);
    FConnection.Flush();
}
