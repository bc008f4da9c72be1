/*
 * Breaks text into lines in two stages: BreakLines cleans the text and cuts it into paragraphs at
 * line feeds, and TLineBreaker fills lines greedily with words, splitting a word by characters
 * only when it is too wide alone. All finished lines pass through Push, which stops at the line
 * limit and notes when something was left over. Take ends the work: it adds the ellipsis if
 * anything was cut and moves the lines out, so it is called last and once.
 */
#include "platform/graphics/LineBreaking.h"

#include <algorithm>

#include "platform/core/Utf8.h"

namespace {

constexpr std::string_view Ellipsis = "\u2026";

// Breaks paragraphs into lines, each no wider than MaxWidth where its words allow.
class TLineBreaker {
public:
    TLineBreaker(const TTextMeasure& Measure, int MaxWidth, std::size_t MaxLines)
        : FMeasure(Measure), FMax(MaxWidth), FMaxLines(MaxLines) {}

    // Start may equal the size, so an empty paragraph still makes one pass and yields one empty
    // line. Leading spaces vanish and runs of spaces become one: "a  b" gives "a b".
    void AddParagraph(std::string_view Paragraph) {
        std::string Line;
        std::size_t Start = 0;
        while (Start <= Paragraph.size() && !Full()) {
            const std::size_t End = std::min(Paragraph.find(' ', Start), Paragraph.size());
            const std::string_view Word = Paragraph.substr(Start, End - Start);
            Start = End + 1;
            if (Word.empty() && !Line.empty()) {
                continue;
            }
            std::string Candidate =
                Line.empty() ? std::string(Word) : Line + ' ' + std::string(Word);
            if (Line.empty() || FMeasure(Candidate) <= FMax) {
                Line = std::move(Candidate);
            } else {
                Push(std::move(Line));
                Line = Word;
            }
            // Each pass removes at least one character, so the loop advances even where a single
            // character is wider than FMax.
            while (!Full() && FMeasure(Line) > FMax) {
                const std::size_t Fits = FittingPrefix(Line);
                Push(Line.substr(0, Fits));
                Line.erase(0, Fits);
            }
        }
        // Start ends one past the size once each word was taken; anything less means the limit
        // stopped the loop early.
        if (Start <= Paragraph.size()) {
            FCut = true;
        }
        Push(std::move(Line));
    }

    // True once there are as many lines as may be shown; what is left is not shown.
    bool Full() const { return FLines.size() >= FMaxLines; }
    void MarkCut() { FCut = true; }
    std::vector<std::string> Take() {
        if (FCut && !FLines.empty()) {
            FLines.back() += Ellipsis;
        }
        return std::move(FLines);
    }

private:
    void Push(std::string Line) {
        if (!Full()) {
            FLines.push_back(std::move(Line));
        } else if (!Line.empty()) {
            FCut = true;
        }
    }

    // The bytes of the longest run of whole characters at Line's start that fit, at least one.
    std::size_t FittingPrefix(std::string_view Line) const {
        std::size_t Fits = Utf8SequenceLength(Line);
        while (Fits < Line.size()) {
            const std::size_t Next = Fits + Utf8SequenceLength(Line.substr(Fits));
            if (FMeasure(Line.substr(0, Next)) > FMax) {
                break;
            }
            Fits = Next;
        }
        return Fits;
    }

    // A reference, so the caller's function must outlive the breaker.
    const TTextMeasure& FMeasure;
    int FMax;
    std::size_t FMaxLines;
    std::vector<std::string> FLines;
    bool FCut = false;
};

} // namespace

std::vector<std::string> BreakLines(std::string_view Text, const TTextMeasure& Measure,
                                    int MaxWidth, std::size_t MaxLines) {
    // Rest and each paragraph are views into Clean, which must stay alive and unchanged through
    // the loop.
    std::string Clean = ValidUtf8(Text);
    std::replace(Clean.begin(), Clean.end(), '\t', ' ');
    TLineBreaker Breaker(Measure, MaxWidth, MaxLines);
    std::string_view Rest = Clean;
    while (!Breaker.Full()) {
        const std::size_t End = Rest.find('\n');
        std::string_view Paragraph = Rest.substr(0, End);
        if (Paragraph.ends_with('\r')) {
            Paragraph.remove_suffix(1);
        }
        Breaker.AddParagraph(Paragraph);
        if (End == std::string_view::npos) {
            return Breaker.Take();
        }
        Rest.remove_prefix(End + 1);
    }
    // With MaxLines 1, "a\nb" leaves "b" and is marked as cut, while "a\n" leaves nothing and gets
    // no ellipsis.
    if (!Rest.empty()) {
        Breaker.MarkCut();
    }
    return Breaker.Take();
}
