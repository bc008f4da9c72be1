/*
 * Checks, decodes and encodes UTF-8 without keeping any state. Utf8SequenceLength decides what is
 * well-formed, and both NextCodePoint and ValidUtf8 step by its result, or by one byte when it
 * returns 0, so they advance even over malformed text.
 */
#include "platform/core/Utf8.h"

namespace {

bool IsContinuation(unsigned char Byte) {
    return (Byte & 0xC0u) == 0x80u;
}

// How many bytes the sequence that Lead begins claims; 0 for a byte that begins none.
std::size_t ClaimedLength(unsigned char Lead) {
    if (Lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below
    // 0x80.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        return 2;
    }
    if (Lead >= 0xE0 && Lead <= 0xEF) {
        return 3;
    }
    if (Lead >= 0xF0 && Lead <= 0xF4) {
        return 4;
    }
    return 0;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view Text) {
    if (Text.empty()) {
        return 0;
    }
    const auto Byte = [&Text](std::size_t Index) {
        return static_cast<unsigned char>(Text[Index]);
    };
    const std::size_t Length = ClaimedLength(Byte(0));
    if (Length == 0 || Text.size() < Length) {
        return 0;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t Code = Length == 1 ? Byte(0) : Byte(0) & (0x7Fu >> Length);
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if (!IsContinuation(Byte(Index))) {
            return 0;
        }
        Code = Code << 6 | (Byte(Index) & 0x3Fu);
    }
    // Two-byte sequences need no overlong test, as ClaimedLength has already refused their leads.
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    return Overlong || Surrogate || Code > 0x10FFFF ? 0 : Length;
}

// Offset must be below Text.size(): at the end it still moves on by one and U+FFFD is returned,
// and beyond the end substr throws.
char32_t NextCodePoint(std::string_view Text, std::size_t& Offset) {
    const std::size_t Length = Utf8SequenceLength(Text.substr(Offset));
    if (Length == 0) {
        ++Offset;
        return ReplacementCharacter;
    }
    const auto Lead = static_cast<unsigned char>(Text[Offset]);
    char32_t Code = Length == 1 ? Lead : Lead & (0x7Fu >> Length);
    for (std::size_t Index = 1; Index < Length; ++Index) {
        Code = Code << 6 | (static_cast<unsigned char>(Text[Offset + Index]) & 0x3Fu);
    }
    Offset += Length;
    return Code;
}

std::string ValidUtf8(std::string_view Text) {
    std::string Valid;
    // Only a first guess at the size: a malformed byte grows to the three bytes of U+FFFD.
    Valid.reserve(Text.size());
    while (!Text.empty()) {
        const std::size_t Length = Utf8SequenceLength(Text);
        if (Length == 0) {
            Valid += "\uFFFD";
            Text.remove_prefix(1);
        } else {
            Valid += Text.substr(0, Length);
            Text.remove_prefix(Length);
        }
    }
    return Valid;
}

std::string Utf8Of(char32_t CodePoint) {
    if ((CodePoint >= 0xD800 && CodePoint <= 0xDFFF) || CodePoint > 0x10FFFF) {
        CodePoint = ReplacementCharacter;
    }
    const auto Byte = [](char32_t Bits) { return static_cast<char>(Bits); };
    if (CodePoint < 0x80) {
        return {Byte(CodePoint)};
    }
    if (CodePoint < 0x800) {
        return {Byte(0xC0 | CodePoint >> 6), Byte(0x80 | (CodePoint & 0x3F))};
    }
    if (CodePoint < 0x10000) {
        return {Byte(0xE0 | CodePoint >> 12), Byte(0x80 | (CodePoint >> 6 & 0x3F)),
                Byte(0x80 | (CodePoint & 0x3F))};
    }
    return {Byte(0xF0 | CodePoint >> 18), Byte(0x80 | (CodePoint >> 12 & 0x3F)),
            Byte(0x80 | (CodePoint >> 6 & 0x3F)), Byte(0x80 | (CodePoint & 0x3F))};
}

std::size_t Utf8CharacterStart(std::string_view Text, std::size_t Cut) {
    const auto Byte = [&Text](std::size_t Index) {
        return static_cast<unsigned char>(Text[Index]);
    };
    if (Cut >= Text.size() || !IsContinuation(Byte(Cut))) {
        return Cut;
    }
    // A sequence is at most four bytes long, so its lead is at most three before Cut.
    for (std::size_t Lead = Cut; Lead > 0 && Cut - Lead < 3;) {
        --Lead;
        if (!IsContinuation(Byte(Lead))) {
            // With E2 82 AC and Cut 2, the lead at 0 claims 3 bytes, so the cut moves to 0. With
            // 'a' before a stray 80 and Cut 1, 'a' claims only itself and the cut stays at 1.
            return Lead + ClaimedLength(Byte(Lead)) > Cut ? Lead : Cut;
        }
    }
    return Cut;
}
