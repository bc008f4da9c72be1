#include "platform/graphics/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Utf8.h"

namespace {

// A font of fixed advance, 7 px a character, in lines of at most 70 px (ten characters) and at
// most four lines.
std::vector<std::string> Broken(std::string_view Text) {
    // Counts code points, not bytes, as NextCodePoint moves Offset past a whole one: "ä" is two
    // bytes but 7 px.
    const TTextMeasure Measure = [](std::string_view Line) {
        int Characters = 0;
        for (std::size_t Offset = 0; Offset < Line.size(); ++Characters) {
            NextCodePoint(Line, Offset);
        }
        return Characters * 7;
    };
    return BreakLines(Text, Measure, 70, 4);
}

TEST(LineBreaking, BreaksLinesWhereItMust) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> Lines;
    };
    // Ten characters fill 70 px exactly and still fit, so fourteen x's give ten and four.
    const TCase Cases[] = {
        {"fits", "Alt-F4", {"Alt-F4"}},
        {"line feeds", "eins\r\nzwei\n\ndrei", {"eins", "zwei", "", "drei"}},
        {"between words", "Sie können es", {"Sie können", "es"}},
        {"inside a long word", std::string(14, 'x'), {std::string(10, 'x'), "xxxx"}},
        {"whole characters", "ääääääääääää", {"ääääääääää", "ää"}},
        {"a tab is a space", "a\tb", {"a b"}},
        {"a Latin-1 byte is no UTF-8", "k\xF6nnen", {"k\uFFFDnnen"}},
        {"as many lines as may be", "a\nb\nc\nd", {"a", "b", "c", "d"}},
        {"more lines than may be", "a\nb\nc\nd\ne", {"a", "b", "c", "d\u2026"}},
        {"a long word past the last line",
         std::string(45, 'x'),
         {std::string(10, 'x'), std::string(10, 'x'), std::string(10, 'x'),
          std::string(10, 'x') + "\u2026"}},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Broken(Case.Text), Case.Lines) << Case.Name;
    }
}

} // namespace
