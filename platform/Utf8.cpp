/*
 * Checks and decodes UTF-8. Utf8SequenceLength alone decides what is well-formed; the other two
 * functions rely on its answer and step over a single byte where it returns 0.
 */
#include "platform/Utf8.h"

std::size_t Utf8SequenceLength(std::string_view Text) {
    if (Text.empty()) {
        return 0;
    }
    const auto Byte = [&Text](std::size_t Index) {
        return static_cast<unsigned char>(Text[Index]);
    };
    const unsigned char Lead = Byte(0);
    if (Lead < 0x80) {
        return 1;
    }
    std::size_t Length = 0;
    char32_t Code = 0;
    // C0 and C1 could only begin overlong forms, so two-byte sequences need no overlong check
    // below.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1Fu;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0Fu;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07u;
    } else {
        return 0;
    }
    if (Text.size() < Length) {
        return 0;
    }
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Byte(Index) & 0xC0u) != 0x80u) {
            return 0;
        }
        Code = Code << 6 | (Byte(Index) & 0x3Fu);
    }
    // These need the whole code: E0 80 80 decodes to 0, which is overlong, and F4 90 80 80 to
    // 0x110000, which is beyond the range.
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    return Overlong || Surrogate || Code > 0x10FFFF ? 0 : Length;
}

char32_t NextCodePoint(std::string_view Text, std::size_t& Offset) {
    // Offset must be below Text.size(): at the end this yields U+FFFD and still advances, and
    // beyond it substr throws.
    const std::size_t Length = Utf8SequenceLength(Text.substr(Offset));
    if (Length == 0) {
        ++Offset;
        return ReplacementCharacter;
    }
    const auto Lead = static_cast<unsigned char>(Text[Offset]);
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t Code = Length == 1 ? Lead : Lead & (0x7Fu >> Length);
    for (std::size_t Index = 1; Index < Length; ++Index) {
        Code = Code << 6 | (static_cast<unsigned char>(Text[Offset + Index]) & 0x3Fu);
    }
    Offset += Length;
    return Code;
}

std::string ValidUtf8(std::string_view Text) {
    std::string Valid;
    Valid.reserve(Text.size());
    while (!Text.empty()) {
        const std::size_t Length = Utf8SequenceLength(Text);
        if (Length == 0) {
            Valid += "\uFFFD";
            // Reading resumes at the very next byte, so a cut-short E2 82 gives two U+FFFD.
            Text.remove_prefix(1);
        } else {
            Valid += Text.substr(0, Length);
            Text.remove_prefix(Length);
        }
    }
    return Valid;
}
