/*
 * Draws circles in memory with the program's canvas and reads the server's screen back, for
 * comparing the two pixel by pixel. Both lists run row by row over Area, so equal indices mean the
 * same pixel. For many circles at once, a grid of positions is laid out and a few pixels of each
 * are probed in a single screen capture.
 */
#include "ExpectedPixels.h"

namespace {

// Pixels in memory as a device of the given scale.
class TScaledSurface : public TSurfaceDevice {
public:
    TScaledSurface(const TPixelSurface& Surface, double Scale)
        : TSurfaceDevice(Surface), FScale(Scale) {}
    double Scale() const override { return FScale; }

private:
    double FScale;
};

} // namespace

std::vector<TColor> ExpectedCircle(int X, int Y, double Scale, const TRect& Area) {
    return ExpectedCircles({{X, Y}}, Scale, Area);
}

std::vector<TColor> ExpectedCircles(const std::vector<std::pair<int, int>>& Centres, double Scale,
                                    const TRect& Area) {
    // The buffer starts at the screen's origin, not at Area's corner, so drawing uses screen
    // coordinates; what lies before Area is dropped below.
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Area.Right * Area.Bottom));
    const TPixelSurface Surface{Pixels.data(), Area.Right, Area.Bottom, Area.Right, {}};
    FillRect(Surface, Surface.Bounds(), clBtnFace);
    TScaledSurface Device(Surface, Scale);
    TControlCanvas Canvas;
    Canvas.Attach(Device);
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clWhite;
    for (const auto& [X, Y] : Centres) {
        Canvas.Ellipse(X - 10, Y - 10, X + 10, Y + 10);
    }
    std::vector<TColor> Colors;
    for (int Row = Area.Top; Row < Area.Bottom; ++Row) {
        for (int Column = Area.Left; Column < Area.Right; ++Column) {
            Colors.push_back(Surface.ColorAt(Column, Row));
        }
    }
    return Colors;
}

std::vector<TColor> ScreenIn(TXServer& Server, const TRect& Area) {
    const std::vector<TColor> Shown = Server.Screen();
    std::vector<TColor> Colors;
    for (int Row = Area.Top; Row < Area.Bottom; ++Row) {
        for (int Column = Area.Left; Column < Area.Right; ++Column) {
            Colors.push_back(Shown[static_cast<std::size_t>(Row * Server.Width() + Column)]);
        }
    }
    return Colors;
}

std::vector<std::pair<int, int>> SeparatePositions(TXServer& Server) {
    std::vector<std::pair<int, int>> Positions;
    // A circle's box is 20 pixels wide, so steps of 22 keep a gap: the circle at 37 is probed for
    // background at 26, beyond the box from 5 to 25 of the one at 15.
    for (int Y = 15; Y < Server.Height() - 20; Y += 22) {
        for (int X = 15; X < Server.Width() - 20; X += 22) {
            Positions.emplace_back(X, Y);
        }
    }
    return Positions;
}

int CirclesMissing(TXServer& Server, const std::vector<std::pair<int, int>>& Positions) {
    const std::vector<TColor> Shown = Server.Screen();
    const auto At = [&](int X, int Y) {
        return Shown[static_cast<std::size_t>(Y * Server.Width() + X)];
    };
    int Missing = 0;
    for (const auto& [X, Y] : Positions) {
        // Probes the fill, the top of the outline and the background just above it, so Y must be
        // at least 11.
        Missing += !(At(X, Y) == clWhite && At(X, Y - 10) == clBlack && At(X, Y - 11) == clBtnFace);
    }
    return Missing;
}
