#pragma once

// What the screen must show, drawn by the program's own canvas in memory, and what it shows.

#include <utility>
#include <vector>

#include "Session.h"
#include "platform/graphics/Graphics.h"

// The circle the program draws for a motion to (X, Y) in logical pixels, on its background, at
// Scale device pixels to a logical one, as the screen's pixels in Area.
std::vector<TColor> ExpectedCircle(int X, int Y, double Scale, const TRect& Area);
// The same for motions to each of Centres in turn.
std::vector<TColor> ExpectedCircles(const std::vector<std::pair<int, int>>& Centres, double Scale,
                                    const TRect& Area);
// The server's screen in Area, row by row.
std::vector<TColor> ScreenIn(TXServer& Server, const TRect& Area);
// Positions over the whole screen far enough apart that no circle covers another's centre or top.
std::vector<std::pair<int, int>> SeparatePositions(TXServer& Server);
// How many of the circles of motions to Positions (SeparatePositions) the screen does not show.
int CirclesMissing(TXServer& Server, const std::vector<std::pair<int, int>>& Positions);
