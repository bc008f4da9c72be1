/*
 * Turns the text of a form description into an object name, a class name and a list of properties
 * in their order of appearance. ParseFormDescription cuts the text at line feeds and gives each
 * line to a fresh TLineReader, while a three-state machine decides what a non-blank line may hold:
 * the object header, then properties up to a lone 'end', then nothing more. The reader consumes
 * its line from the front and throws EDescriptionError with the line's number when a needed token
 * is not there. The first error ends the parse, so a partial description is never returned.
 */
#include "platform/forms/FormDescription.h"

#include <cctype>
#include <charconv>
#include <limits>

EDescriptionError::EDescriptionError(int Line, const std::string& Message)
    : std::runtime_error("form description, line " + std::to_string(Line) + ": " + Message) {}

namespace {

// The cast matters: std::isalpha is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool IsIdentStart(char C) {
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}
bool IsIdentChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}
// A carriage return counts as blank, so lines ending in CR LF read the same as lines ending in LF
// once they are cut at the line feed.
bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r';
}

// Reads one line at a time; every read is bounded by the line's length.
class TLineReader {
public:
    // Blanks are skipped here and after each token, so FRest is either empty or starts with a
    // non-blank character. AtEnd is therefore true for a line of blanks alone.
    TLineReader(std::string_view Line, int Number) : FRest(Line), FNumber(Number) { SkipBlanks(); }

    bool AtEnd() const { return FRest.empty(); }
    [[noreturn]] void Fail(const std::string& Message) const {
        throw EDescriptionError(FNumber, Message);
    }

    bool Take(char C) {
        if (FRest.empty() || FRest.front() != C) {
            return false;
        }
        Advance(1);
        return true;
    }
    void Expect(char C) {
        if (!Take(C)) {
            Fail(std::string("expected '") + C + "'");
        }
    }

    std::string Identifier() {
        if (FRest.empty() || !IsIdentStart(FRest.front())) {
            Fail("expected a name");
        }
        std::size_t Length = 1;
        while (Length < FRest.size() && IsIdentChar(FRest[Length])) {
            ++Length;
        }
        std::string Name(FRest.substr(0, Length));
        Advance(Length);
        return Name;
    }

    // A name with dotted parts: Font.Height
    std::string QualifiedIdentifier() {
        std::string Name = Identifier();
        while (Take('.')) {
            Name += '.';
            Name += Identifier();
        }
        return Name;
    }

    TDescriptionValue Value() {
        if (FRest.empty()) {
            Fail("expected a value");
        }
        const char First = FRest.front();
        if (First == '\'') {
            return QuotedString();
        }
        if (First == '[') {
            return Set();
        }
        if (First == '-' || std::isdigit(static_cast<unsigned char>(First))) {
            return Number();
        }
        return TIdentifier{Identifier()};
    }

private:
    void Advance(std::size_t Count) {
        FRest.remove_prefix(Count);
        SkipBlanks();
    }
    void SkipBlanks() {
        while (!FRest.empty() && IsBlank(FRest.front())) {
            FRest.remove_prefix(1);
        }
    }

    long long Number() {
        long long Result = 0;
        // from_chars stops at the first character that is not a digit, so 12abc yields 12 and
        // leaves abc for the caller's end-of-line check. A lone minus or a number too large for
        // long long sets Error.
        const auto [End, Error] =
            std::from_chars(FRest.data(), FRest.data() + FRest.size(), Result);
        if (Error != std::errc()) {
            Fail("expected a whole number");
        }
        Advance(static_cast<std::size_t>(End - FRest.data()));
        return Result;
    }

    std::string QuotedString() {
        std::string Text;
        // FRest still starts with the opening quote, so reading begins at 1. For 'It''s' the quote
        // at 3 is followed by one at 4, which adds a single quote and moves on to 5; the quote at
        // 6 has nothing after it and ends the string.
        std::size_t Position = 1;
        for (;;) {
            if (Position >= FRest.size()) {
                Fail("string not closed on its line");
            }
            const char C = FRest[Position++];
            if (C != '\'') {
                Text += C;
            } else if (Position < FRest.size() && FRest[Position] == '\'') {
                Text += '\'';
                ++Position;
            } else {
                break;
            }
        }
        Advance(Position);
        return Text;
    }

    TIdentifierSet Set() {
        Expect('[');
        TIdentifierSet Members;
        if (Take(']')) {
            return Members;
        }
        // Once the set is not empty, a name must follow each comma, so [a,] fails. Repeated
        // members are kept as they come.
        do {
            Members.push_back(Identifier());
        } while (Take(','));
        Expect(']');
        return Members;
    }

    std::string_view FRest;
    int FNumber;
};

} // namespace

TFormDescription ParseFormDescription(std::string_view Text) {
    TFormDescription Description;
    enum class TState { BeforeObject, InObject, AfterEnd } State = TState::BeforeObject;
    int LineNumber = 0;
    while (!Text.empty()) {
        const std::size_t Break = Text.find('\n');
        // Without a further line feed Break is npos, and substr then takes all that is left, so
        // the last line needs no line feed.
        const std::string_view Line = Text.substr(0, Break);
        Text.remove_prefix(Break == std::string_view::npos ? Text.size() : Break + 1);
        // Tested before the increment below, because overflowing a signed int is undefined.
        if (LineNumber == std::numeric_limits<int>::max()) {
            throw EDescriptionError(LineNumber, "too many lines");
        }
        TLineReader Reader(Line, ++LineNumber);
        if (Reader.AtEnd()) {
            continue;
        }
        switch (State) {
        case TState::BeforeObject:
            if (Reader.Identifier() != "object") {
                Reader.Fail("expected 'object'");
            }
            Description.ObjectName = Reader.Identifier();
            Reader.Expect(':');
            Description.ClassName = Reader.Identifier();
            State = TState::InObject;
            break;
        case TState::InObject: {
            std::string Name = Reader.QualifiedIdentifier();
            // The word closes the object only when it stands alone; 'end = 5' is read as a
            // property named end.
            if (Name == "end" && Reader.AtEnd()) {
                State = TState::AfterEnd;
                break;
            }
            if (Name == "object" || Name == "inherited" || Name == "inline") {
                Reader.Fail("a form description holds no nested objects");
            }
            Reader.Expect('=');
            // Braced initialisers run left to right, and a failing Value() throws before anything
            // is added. A name given twice makes two entries.
            Description.Properties.push_back({std::move(Name), Reader.Value(), LineNumber});
            break;
        }
        case TState::AfterEnd:
            Reader.Fail("text after the closing 'end'");
        }
        if (!Reader.AtEnd()) {
            Reader.Fail("unexpected text at the end of the line");
        }
    }
    // The text ran out too early. LineNumber is that of the last line read, or 0 for an empty
    // text.
    if (State != TState::AfterEnd) {
        throw EDescriptionError(LineNumber, State == TState::BeforeObject
                                                ? "no 'object' in the description"
                                                : "missing the closing 'end'");
    }
    return Description;
}
