#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"

// Finds one key of one section in the bytes of an INI file, fed in pieces of any size as they
// are read. Section and key names match without regard to ASCII case; the first section of the
// name and its first key of the name count, and a section ends at the next section line. Blanks
// around names and values are left out, and a value in matching quotes loses them. A line whose
// first non-blank is ';' is a comment. Lines end in LF, CR or CRLF. A file that opens with a
// UTF-16 byte-order mark is read as UTF-16 and its values come out in UTF-8; a UTF-8 mark is
// passed over. Memory stays bounded whatever the bytes: of a long line only what can still
// matter is kept.
class TIniLookup {
public:
    // A value is delivered up to this many bytes; of a longer one its first whole characters.
    static constexpr std::size_t MaxValueLength = 2047;

    TIniLookup(std::string_view Section, std::string_view Ident);

    // Takes the next bytes of the file. True once the answer is known: the rest need not be fed.
    bool Feed(std::string_view Bytes);
    // Ends the file: the key's value, or nothing where the section or the key is missing.
    std::optional<std::string> Finish();

private:
    // A name or value on one line, without the blanks around it, of which the first Capacity
    // bytes are kept however long it runs.
    class TField {
    public:
        explicit TField(std::size_t Capacity) : FCapacity(Capacity) {}
        void Clear();
        void Put(char Byte);
        // Whether the field is Name, ignoring ASCII case.
        bool Is(std::string_view Name) const;
        // Whether the field is already longer than Length without its blanks, and so can never
        // be a name of that length, however the line goes on.
        bool Exceeds(std::size_t Length) const { return FTrimmedLength > Length; }
        // The field without its enclosing quotes, cut to its first whole characters within
        // MaxLength bytes. Needs a capacity of MaxLength + 2.
        std::string Text(std::size_t MaxLength) const;

    private:
        std::string FKept;
        std::size_t FCapacity;
        std::size_t FLength = 0;
        std::size_t FTrimmedLength = 0;
        char FLastNonBlank = 0;
    };

    enum class TEncoding { Undecided, Bytes, Utf16LE, Utf16BE };
    enum class TState { LineStart, SectionName, Key, Value, SkipLine, Done };

    // How many of Bytes, while a line is skipped, come before its end and need no decoding.
    std::size_t ToLineEnd(std::string_view Bytes) const;
    void Decode(unsigned char Byte);
    void DecideEncoding(unsigned char Byte);
    void PutUnit(char16_t Unit);
    void PutCodePoint(char32_t CodePoint);
    void Put(char Byte);
    void EndSectionName(bool LineEnd);

    std::string FSection;
    std::string FIdent;
    TEncoding FEncoding = TEncoding::Undecided;
    std::string FHead;
    std::optional<unsigned char> FOddByte;
    std::optional<char16_t> FHighSurrogate;
    TState FState = TState::LineStart;
    bool FInSection = false;
    TField FName;
    TField FValue;
    std::optional<std::string> FFound;
};

// Reads settings from an INI file: [Section] lines, each followed by Ident=Value lines. The file
// is read when asked, never written; a missing file is no error and gives the defaults. A file
// name that is not an absolute path counts as missing.
//
// The file is read once, at the first ReadString, and every later ReadString looks in what was
// read then: the reads of one start cost one open and one read of the file however many keys
// they ask for, and changes made to it in between do not mix two versions of it.
class TIniFile : public TObject {
public:
    // Of a larger file only its first this many bytes are read, and it counts as ending there:
    // what lies beyond gives the default, and a line the bound cuts ends at it. A settings file
    // of a few keys is a few hundred bytes, and three values of the longest a read delivers take
    // some 12 KiB even in UTF-16, so the bound leaves ample room for comments and long lines,
    // while a sparse or huge file in the file's place costs the start under 2 ms for the three
    // keys (the worst is one value line filling the bound), not the seconds a read to its end
    // would.
    static constexpr std::size_t MaxFileBytes = std::size_t{256} << 10;

    explicit TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

    // The value of Ident in Section, or Default where the file, the section or the key is missing
    // or the file cannot be read. Only regular files are read: a FIFO or device in the file's
    // place gives the default at once instead of blocking.
    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const;

private:
    std::string FFileName;
    // The file's bytes once the first ReadString has read them; a reader is used on one thread.
    mutable std::optional<std::string> FContents;
};
