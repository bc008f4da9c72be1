#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace {

TEST(Utf8, ValidUtf8ReplacesWhatIsNot) {
    const std::pair<std::string_view, std::string_view> Cases[] = {
        {"Sie können", "Sie können"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xC3", "a\uFFFD"},                             // cut short
        {"\xC0\xAF", "\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& [Text, Valid] : Cases) {
        EXPECT_EQ(ValidUtf8(Text), Valid);
    }
}

// Each length of sequence at both of its ends, and the values no UTF-8 holds.
TEST(Utf8, EncodesWhatItDecodes) {
    const std::pair<char32_t, std::string_view> Cases[] = {
        {U'\0', std::string_view("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'ü', "ü"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'☃', "☃"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {U'😀', "😀"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [CodePoint, Bytes] : Cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(CodePoint));
        EXPECT_EQ(Utf8Of(CodePoint), Bytes);
        std::size_t Offset = 0;
        EXPECT_EQ(NextCodePoint(Bytes, Offset), CodePoint);
        EXPECT_EQ(Offset, Bytes.size());
    }
    for (const char32_t NoUtf8 : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        EXPECT_EQ(Utf8Of(NoUtf8), "\uFFFD");
    }
}

TEST(Utf8, CutsBeforeTheCharacterItWouldSplit) {
    struct TCase {
        std::string_view Text;
        std::size_t Cut;
        std::size_t Start;
    };
    const TCase Cases[] = {
        {"ab", 1, 1},
        {"ab", 2, 2},
        {"a\xC3\xA9", 2, 1},
        {"a\xC3\xA9", 3, 3},
        {"\xE2\x98\x83", 2, 0},
        {"a\xF0\x9F\x98\x80", 4, 1},
        {"a\xF0\x9F", 2, 1},        // the rest of the sequence need not be there
        {"a\x80\x80", 2, 2},        // no lead before the continuation bytes
        {"\x80\x80\x80\x80", 3, 3}, // no lead in the three bytes before
        {"a\xC3\xA9\xA9", 3, 3},    // the lead's sequence ends before the cut
        {"\xFF\x80", 1, 1},         // a byte that leads no sequence
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "cut at " << Case.Cut << " of " << Case.Text.size());
        EXPECT_EQ(Utf8CharacterStart(Case.Text, Case.Cut), Case.Start);
    }
}

} // namespace
