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

// The UTF-8 bytes of CodePoint; those of U+FFFD for a surrogate or a value beyond U+10FFFF,
// which no UTF-8 holds.
std::string Utf8Of(char32_t CodePoint);

// Where to cut Text at or before Cut without splitting a character: Cut itself, or the start of
// the sequence whose lead byte, up to three bytes before Cut, claims Text[Cut] too. Only the lead
// byte is asked, as the bytes after Cut need not be there; a byte that no sequence can hold is
// cut where it stands.
std::size_t Utf8CharacterStart(std::string_view Text, std::size_t Cut);
