#include "platform/settings/IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/core/Utf8.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// The file is read in pieces of this size.
constexpr std::size_t ChunkSize = 16 * 1024;

bool IsBlank(char Byte) {
    return Byte == ' ' || Byte == '\t';
}
bool IsQuote(char Byte) {
    return Byte == '"' || Byte == '\'';
}
char AsciiLower(char Byte) {
    return Byte >= 'A' && Byte <= 'Z' ? static_cast<char>(Byte + 32) : Byte;
}

bool IsHighSurrogate(char16_t Unit) {
    return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t Unit) {
    return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// The file's first bytes, up to MaxBytes. Only a regular file is read: opening a FIFO without a
// writer, or reading a device, could keep the program waiting for ever. A file that cannot be
// read gives no bytes, as an empty one does.
std::string ReadHead(const std::string& FileName, std::size_t MaxBytes) {
    // A name without its folder (one made where the executable's folder could not be told) would
    // be looked up in whatever folder the program was started from.
    if (!FileName.starts_with('/')) {
        return {};
    }
    int File = -1;
    do {
        File = open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (File < 0 && errno == EINTR);
    if (File < 0) {
        return {};
    }
    std::string Bytes;
    struct stat Info {};
    if (fstat(File, &Info) == 0 && S_ISREG(Info.st_mode)) {
        // The bytes are gathered as they come, so that a small file costs a small string: a
        // large block, once freed, would raise glibc's threshold for mapping blocks of their own,
        // and the heap would keep more of what later allocations free.
        std::array<char, ChunkSize> Chunk;
        while (Bytes.size() < MaxBytes) {
            const ssize_t Count =
                read(File, Chunk.data(), std::min(Chunk.size(), MaxBytes - Bytes.size()));
            if (Count < 0 && errno == EINTR) {
                continue;
            }
            if (Count <= 0) {
                break;
            }
            Bytes.append(Chunk.data(), static_cast<std::size_t>(Count));
        }
    }
    close(File);
    return Bytes;
}

} // namespace

void TIniLookup::TField::Clear() {
    FKept.clear();
    FLength = 0;
    FTrimmedLength = 0;
    FLastNonBlank = 0;
}

void TIniLookup::TField::Put(char Byte) {
    if (FLength == 0 && IsBlank(Byte)) {
        return;
    }
    if (FKept.size() < FCapacity) {
        FKept.push_back(Byte);
    }
    ++FLength;
    if (!IsBlank(Byte)) {
        FTrimmedLength = FLength;
        FLastNonBlank = Byte;
    }
}

bool TIniLookup::TField::Is(std::string_view Name) const {
    return FTrimmedLength == Name.size() && FTrimmedLength <= FKept.size() &&
           std::ranges::equal(std::string_view(FKept).substr(0, FTrimmedLength), Name,
                              [](char A, char B) { return AsciiLower(A) == AsciiLower(B); });
}

std::string TIniLookup::TField::Text(std::size_t MaxLength) const {
    std::size_t Begin = 0;
    std::size_t End = FTrimmedLength;
    if (End >= 2 && IsQuote(FKept[0]) && FLastNonBlank == FKept[0]) {
        Begin = 1;
        --End;
    }
    std::size_t Cut = std::min(End, Begin + MaxLength);
    if (Cut < End) {
        Cut = Begin + Utf8CharacterStart(std::string_view(FKept).substr(Begin), Cut - Begin);
    }
    return FKept.substr(Begin, Cut - Begin);
}

TIniLookup::TIniLookup(std::string_view Section, std::string_view Ident)
    : FSection(Section), FIdent(Ident), FName(std::max(Section.size(), Ident.size())),
      // The opening quote and the byte after the cut are kept too: the one to be left out, the
      // other to tell whether the cut splits a character.
      FValue(MaxValueLength + 2) {}

bool TIniLookup::Feed(std::string_view Bytes) {
    while (!Bytes.empty() && FState != TState::Done) {
        // Most of a large file is lines that cannot matter: go straight to their end.
        if (FState == TState::SkipLine) {
            Bytes.remove_prefix(ToLineEnd(Bytes));
            if (Bytes.empty()) {
                break;
            }
        }
        Decode(static_cast<unsigned char>(Bytes.front()));
        Bytes.remove_prefix(1);
    }
    return FState == TState::Done;
}

std::size_t TIniLookup::ToLineEnd(std::string_view Bytes) const {
    if (FEncoding == TEncoding::Bytes) {
        const std::size_t Newline = Bytes.find('\n');
        return std::min({Newline, Bytes.substr(0, Newline).find('\r'), Bytes.size()});
    }
    // Half a unit or half a pair held over is decoded first: what it ends in is not known yet.
    if (FEncoding == TEncoding::Undecided || FOddByte || FHighSurrogate) {
        return 0;
    }
    const std::size_t High = FEncoding == TEncoding::Utf16LE ? 1 : 0;
    std::size_t Unit = 0;
    for (; Unit + 1 < Bytes.size(); Unit += 2) {
        const char Low = Bytes[Unit + 1 - High];
        if (Bytes[Unit + High] == 0 && (Low == '\n' || Low == '\r')) {
            break;
        }
    }
    return Unit;
}

std::optional<std::string> TIniLookup::Finish() {
    if (FEncoding == TEncoding::Undecided) {
        FEncoding = TEncoding::Bytes;
        for (const char Byte : FHead) {
            Put(Byte);
        }
    }
    if (FHighSurrogate) {
        PutCodePoint(ReplacementCharacter);
    }
    if (FOddByte) {
        PutCodePoint(ReplacementCharacter);
    }
    // The last line needs no line end.
    Put('\n');
    return FFound;
}

void TIniLookup::Decode(unsigned char Byte) {
    switch (FEncoding) {
    case TEncoding::Undecided:
        DecideEncoding(Byte);
        break;
    case TEncoding::Bytes:
        Put(static_cast<char>(Byte));
        break;
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
        if (!FOddByte) {
            FOddByte = Byte;
            break;
        }
        PutUnit(static_cast<char16_t>(FEncoding == TEncoding::Utf16LE ? Byte << 8 | *FOddByte
                                                                      : *FOddByte << 8 | Byte));
        FOddByte.reset();
        break;
    }
}

void TIniLookup::DecideEncoding(unsigned char Byte) {
    FHead.push_back(static_cast<char>(Byte));
    if (FHead == Utf16LEMark || FHead == Utf16BEMark) {
        FEncoding = FHead == Utf16LEMark ? TEncoding::Utf16LE : TEncoding::Utf16BE;
        return;
    }
    if (FHead == Utf8Mark) {
        FEncoding = TEncoding::Bytes;
        return;
    }
    if (Utf8Mark.starts_with(FHead) || Utf16LEMark.starts_with(FHead) ||
        Utf16BEMark.starts_with(FHead)) {
        return;
    }
    FEncoding = TEncoding::Bytes;
    for (const char Held : FHead) {
        Put(Held);
    }
}

void TIniLookup::PutUnit(char16_t Unit) {
    if (FHighSurrogate && IsLowSurrogate(Unit)) {
        PutCodePoint(0x10000 + (static_cast<char32_t>(*FHighSurrogate - 0xD800) << 10) +
                     (Unit - 0xDC00));
        FHighSurrogate.reset();
        return;
    }
    if (FHighSurrogate) {
        PutCodePoint(ReplacementCharacter);
        FHighSurrogate.reset();
    }
    if (IsHighSurrogate(Unit)) {
        FHighSurrogate = Unit;
    } else {
        PutCodePoint(IsLowSurrogate(Unit) ? ReplacementCharacter : Unit);
    }
}

void TIniLookup::PutCodePoint(char32_t CodePoint) {
    // Most of a UTF-16 file is ASCII, which needs no text made for it.
    if (CodePoint < 0x80) {
        Put(static_cast<char>(CodePoint));
        return;
    }
    for (const char Byte : Utf8Of(CodePoint)) {
        Put(Byte);
    }
}

void TIniLookup::Put(char Byte) {
    const bool LineEnd = Byte == '\n' || Byte == '\r';
    switch (FState) {
    case TState::LineStart:
        if (LineEnd || IsBlank(Byte)) {
            break;
        }
        if (Byte == '[') {
            FName.Clear();
            FState = TState::SectionName;
        } else if (Byte == ';' || !FInSection) {
            FState = TState::SkipLine;
        } else {
            FName.Clear();
            FName.Put(Byte);
            FState = TState::Key;
        }
        break;
    case TState::SectionName:
        if (LineEnd || Byte == ']') {
            EndSectionName(LineEnd);
        } else {
            FName.Put(Byte);
            // Outside the section, a line whose name cannot be the section's is one to skip;
            // inside it, any section line ends the search, whatever its name.
            if (!FInSection && FName.Exceeds(FSection.size())) {
                FState = TState::SkipLine;
            }
        }
        break;
    case TState::Key:
        if (LineEnd) {
            FState = TState::LineStart;
        } else if (Byte == '=') {
            FValue.Clear();
            FState = FName.Is(FIdent) ? TState::Value : TState::SkipLine;
        } else {
            FName.Put(Byte);
            // A key too long to be the one searched for makes the rest of its line not matter.
            if (FName.Exceeds(FIdent.size())) {
                FState = TState::SkipLine;
            }
        }
        break;
    case TState::Value:
        if (LineEnd) {
            FFound = FValue.Text(MaxValueLength);
            FState = TState::Done;
        } else {
            FValue.Put(Byte);
        }
        break;
    case TState::SkipLine:
        if (LineEnd) {
            FState = TState::LineStart;
        }
        break;
    case TState::Done:
        break;
    }
}

void TIniLookup::EndSectionName(bool LineEnd) {
    // Any section line ends the one searched: a later section of the same name is not merged.
    if (FInSection) {
        FState = TState::Done;
        return;
    }
    FInSection = FName.Is(FSection);
    FState = LineEnd ? TState::LineStart : TState::SkipLine;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const {
    if (!FContents) {
        FContents = ReadHead(FFileName, MaxFileBytes);
    }
    TIniLookup Lookup(Section, Ident);
    Lookup.Feed(*FContents);
    return Lookup.Finish().value_or(std::string(Default));
}
