#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How far the pen moves for Text (valid UTF-8) in a font, in device pixels.
using TTextMeasure = std::function<int(std::string_view Text)>;

// Text broken into the lines that show it, each no wider than MaxWidth where its words allow: at
// its line feeds (a CR before one is left out) and, where a line is wider, between words (inside
// a word too long for a line of its own). A tab counts as a space and invalid UTF-8 shows as
// U+FFFD. Of a text that needs more than MaxLines lines, the first MaxLines are kept and the last
// of them ends in an ellipsis.
std::vector<std::string> BreakLines(std::string_view Text, const TTextMeasure& Measure,
                                    int MaxWidth, std::size_t MaxLines);
