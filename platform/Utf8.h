#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the layer reads it: every byte sequence that is not well-formed UTF-8 (overlong,
// a surrogate, beyond U+10FFFF, cut short) counts as one U+FFFD per byte.

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// The length of the well-formed UTF-8 sequence at the start of Text, or 0 if none starts there.
std::size_t Utf8SequenceLength(std::string_view Text);

// The code point at Offset in Text, moving Offset past it; U+FFFD for a malformed byte.
char32_t NextCodePoint(std::string_view Text, std::size_t& Offset);

// Text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view Text);
