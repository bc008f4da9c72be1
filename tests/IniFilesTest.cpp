#include "platform/settings/IniFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/TempDir.h"

namespace {

// What ReadString is given as its default, so that a default is told apart from any value.
const std::string Fallback = "(default)";

// SparseTail is the content followed by a hole up to 4 GiB, which reads as NULs.
enum class TPlace { File, Missing, Directory, Fifo, Unreadable, SparseTail };

// The last three fields have defaults, so most rows give only a name, a content and a result.
// Content and Expected are strings because they may hold NULs, but a literal converted to a string
// ends at its first NUL, so the rows append NULs separately.
struct TCase {
    const char* Name;
    std::string Content;
    std::string Expected;
    const char* Ident = "left";
    const char* Section = "Sound";
    TPlace Place = TPlace::File;
};

// The text with a byte-order mark in front, as UTF-16 in either byte order.
std::string Utf16(std::u16string_view Text, bool BigEndian) {
    std::string Bytes;
    for (const char16_t Unit : u"\uFEFF" + std::u16string(Text)) {
        const char Low = static_cast<char>(Unit & 0xFF);
        const char High = static_cast<char>(Unit >> 8);
        // The braces make a string of exactly these two bytes, even when one is NUL. The mark
        // U+FEFF becomes FE FF in big-endian order and FF FE in little-endian order.
        Bytes += BigEndian ? std::string{High, Low} : std::string{Low, High};
    }
    return Bytes;
}

std::string Repeat(std::string_view Text, int Count) {
    std::string Result;
    for (int I = 0; I < Count; ++I) {
        Result += Text;
    }
    return Result;
}

// Every byte value in turn, line ends and NULs among them, a few times over.
std::string Garbage() {
    std::string Bytes;
    for (int I = 0; I < 4 * 256; ++I) {
        // 7 and 256 have no common factor, so each run of 256 steps gives every byte value once:
        // 0, 7, 14 and so on. I / 256 shifts each later run by one, so the second starts at 1.
        Bytes += static_cast<char>((I * 7 + I / 256) % 256);
    }
    return Bytes;
}

const std::string A2047(2047, 'a');
const std::string A2046(2046, 'a');
const std::string A2045(2045, 'a');
// A comment line that fills the file up to Size bytes once Before and After are around it.
std::string FillTo(std::size_t Size, std::string_view Before, std::string_view After) {
    return std::string(Before) + ';' + std::string(Size - Before.size() - After.size() - 2, 'x') +
           '\n' + std::string(After);
}
constexpr std::size_t Bound = TIniFile::MaxFileBytes;

const std::u16string LoneHigh(1, char16_t{0xD800});
const std::u16string LoneLow(1, char16_t{0xDC00});

std::vector<TCase> Cases() {
    return {
        {.Name = "NoFile", .Content = "", .Expected = Fallback, .Place = TPlace::Missing},
        {.Name = "EmptyFile", .Content = "", .Expected = Fallback},
        {"OnlyRightGivesLeftItsDefault", "[Sound]\nright=r.wav\n", Fallback},
        {"OnlyRightGivesRight", "[Sound]\nright=r.wav\n", "r.wav", "right"},
        {"CaseOfNamesInFile", "[sOUND]\nLeFT=x.wav\n", "x.wav"},
        {"CaseOfNamesAsked", "[Sound]\nleft=x.wav\n", "x.wav", "LEFT", "SOUND"},
        {"OtherNamesOnly", "[Sounds]\nlefty=no\nlef=no\n[Soun]\nleft=no\n", Fallback},
        {"Blanks", "  \t[ \tSound\t ]  trailing\n \t left \t = \t a  b \t \n", "a  b"},
        {"BlanksOnlyValue", "[Sound]\nleft= \t \n", ""},
        {"EqualsInValue", "[Sound]\nleft=a=b\n", "a=b"},
        {"DoubleQuotes", "[Sound]\nleft = \" a b \" \n", " a b "},
        {"SingleQuotes", "[Sound]\nleft='x.wav'\n", "x.wav"},
        {"QuotesInside", "[Sound]\nleft=\"a\"b\"\n", "a\"b"},
        {"EmptyQuotes", "[Sound]\nleft=\"\"\n", ""},
        {"MismatchedQuotes", "[Sound]\nleft=\"x.wav'\n", "\"x.wav'"},
        {"OpeningQuoteOnly", "[Sound]\nleft=\"x.wav\n", "\"x.wav"},
        {"LoneQuote", "[Sound]\nleft=\"\n", "\""},
        {"CommentLines", "[Sound]\n;left=no\n \t; left=no\nleft=yes\n", "yes"},
        {"NoInlineComment", "[Sound]\nleft=a ;b\n", "a ;b"},
        {"CommentedSection", ";[Sound]\nleft=no\n", Fallback},
        {"LineWithoutEquals", "[Sound]\nleft\nleft x.wav\nleft=yes\n", "yes"},
        {"KeyBeforeAnySection", "left=no\n[Sound]\n", Fallback},
        {"Crlf", "[Sound]\r\nleft=a\r\nright=b\r\n", "a"},
        {"CrOnly", "[Sound]\rleft=a\rright=b", "b", "right"},
        {"Utf8Mark", "\xEF\xBB\xBF[Sound]\nleft=a\n", "a"},
        {"Utf8MarkHalf", "\xEF\xBB[Sound]\nleft=a\n", Fallback},
        {"Utf16LE", Utf16(u"[Sound]\r\nleft=Grüße ☃ 😀\r\n", false), "Grüße ☃ 😀"},
        {"Utf16BE", Utf16(u"[Sound]\r\nleft=Grüße ☃ 😀", true), "Grüße ☃ 😀"},
        {"Utf16SkippedLinesLE",
         Utf16(u";c☃ 😀\r\n[Other]\nleft=no\r[Sound]\r\n;left=no\nleft=yes", false), "yes"},
        {"Utf16SkippedLinesBE",
         Utf16(u";c☃ 😀\r\n[Other]\nleft=no\r[Sound]\r\n;left=no\nleft=yes", true), "yes"},
        {"Utf16BadSurrogates",
         Utf16(u"[Sound]\nleft=a" + LoneHigh + u"b" + LoneLow + u"c" + LoneHigh, false),
         "a\uFFFDb\uFFFDc\uFFFD"},
        {"Utf16OddByteAtEnd", Utf16(u"[Sound]\nleft=a", true) + std::string(1, '\0'), "a\uFFFD"},
        {"FirstKeyWins", "[Sound]\nleft=first\nleft=second\n", "first"},
        {"FirstSectionWins", "[Sound]\nleft=first\n[Sound]\nleft=second\nright=later\n", Fallback,
         "right"},
        {"SectionEndsAtNextSection", "[Sound]\nleft=a\n[Other]\nright=b\n", Fallback, "right"},
        {"EmptyValue", "[Sound]\nleft=\nright=r\n", ""},
        {"EmptyValueAtEndOfFile", "[Sound]\nleft=", ""},
        {"NoLineEndAtEnd", "[Sound]\nleft=a", "a"},
        {"LongValueIsCut", "[Sound]\nleft=" + A2047 + "bbb\n", A2047},
        {"LongQuotedValueIsCut", "[Sound]\nleft=\"" + A2047 + "bbb\"\n", A2047},
        {"ValueOfMaxLength", "[Sound]\nleft=" + A2047 + "\n", A2047},
        {"CutBeforeTwoByteCharacter", "[Sound]\nleft=" + A2046 + Repeat("\xC3\xA9", 500), A2046},
        {"CutBeforeThreeByteCharacter", "[Sound]\nleft=" + A2045 + Repeat("☃", 300), A2045},
        {"CutAfterWholeCharacter", "[Sound]\nleft=" + A2045 + "\xC3\xA9" + "bbb",
         A2045 + "\xC3\xA9"},
        {"LongTrailingBlanks", "[Sound]\nleft=" + A2047 + std::string(5000, ' ') + "\nright=r",
         A2047},
        {"LongLineBeforeKey", "[Sound]\n" + std::string(200000, 'x') + "=no\nleft=yes", "yes"},
        {"LongBlanksBeforeEquals", "[Sound]\nleft" + std::string(100000, '\t') + "=yes", "yes"},
        {"GarbageOnly", Garbage(), Fallback},
        {"BytesPassedOn", Garbage() + "\n[Sound]\nleft=\x80\xFF" + std::string(1, '\0') + "z\n",
         "\x80\xFF" + std::string(1, '\0') + "z"},
        {"KeyEndingAtTheBound", FillTo(Bound, "[Sound]\n", "left=abc"), "abc"},
        {"ValueCutByTheBound", FillTo(Bound + 2, "[Sound]\n", "left=abc"), "a"},
        {"KeyBeyondTheBound", FillTo(Bound + 100, "[Sound]\n", "right=r\nleft=abc"), Fallback},
        {"KeyBeforeTheBound", FillTo(Bound * 4, "[Sound]\nleft=abc\n", ""), "abc"},
        {.Name = "SparseFile",
         .Content = "[Sound]\nleft=abc\n",
         .Expected = "abc",
         .Place = TPlace::SparseTail},
        {.Name = "SparseFileMissingKey",
         .Content = "[Sound]\nleft=abc\n",
         .Expected = Fallback,
         .Ident = "middle",
         .Place = TPlace::SparseTail},
        {.Name = "Directory", .Content = "", .Expected = Fallback, .Place = TPlace::Directory},
        {.Name = "Fifo", .Content = "", .Expected = Fallback, .Place = TPlace::Fifo},
        {.Name = "Unreadable",
         .Content = "[Sound]\nleft=a\n",
         .Expected = Fallback,
         .Place = TPlace::Unreadable},
    };
}

// Names the case in test output in place of its bytes.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class IniFile : public testing::TestWithParam<TCase> {};

TEST_P(IniFile, ReadString) {
    const TCase& Case = GetParam();
    if (Case.Place == TPlace::Unreadable && geteuid() == 0) {
        GTEST_SKIP() << "root reads a file whatever its permissions";
    }
    const TTempDir Directory;
    const std::filesystem::path Path = Directory.Path() / "pimzel.ini";
    switch (Case.Place) {
    case TPlace::File:
        Directory.Write("pimzel.ini", Case.Content);
        break;
    case TPlace::Missing:
        break;
    case TPlace::Directory:
        std::filesystem::create_directory(Path);
        break;
    case TPlace::Fifo:
        ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
        break;
    case TPlace::Unreadable:
        Directory.Write("pimzel.ini", Case.Content);
        std::filesystem::permissions(Path, std::filesystem::perms::none);
        break;
    case TPlace::SparseTail:
        Directory.Write("pimzel.ini", Case.Content);
        std::filesystem::resize_file(Path, std::uintmax_t{4} << 30);
        break;
    }
    // A read that blocks ends the test program here, not after CTest's much longer timeout.
    alarm(5);
    EXPECT_EQ(TIniFile(Path).ReadString(Case.Section, Case.Ident, Fallback), Case.Expected);
    alarm(0);

    // The file arrives in pieces of any size: one byte at a time must give the same, of as much
    // of the file as the reader reads.
    if (Case.Place == TPlace::File) {
        TIniLookup Lookup(Case.Section, Case.Ident);
        for (const char Byte : std::string_view(Case.Content).substr(0, Bound)) {
            if (Lookup.Feed({&Byte, 1})) {
                break;
            }
        }
        EXPECT_EQ(Lookup.Finish().value_or(Fallback), Case.Expected);
    }
}

// The file is read at the first key asked for, and the later keys come from what was read then:
// neither a file changed in between nor one removed is read again.
TEST(IniFileReads, TheFileOnceForAllKeys) {
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>>
        Changes = {
            {"rewritten",
             [](const std::filesystem::path& File) {
                 std::ofstream(File, std::ios::trunc) << "[Sound]\nleft=new\nright=new\n";
             }},
            {"removed", [](const std::filesystem::path& File) { std::filesystem::remove(File); }},
        };
    for (const auto& [Name, Change] : Changes) {
        SCOPED_TRACE(Name);
        const TTempDir Directory;
        const std::filesystem::path File =
            Directory.Write("pimzel.ini", "[Sound]\nleft=l\nright=r\n");
        const TIniFile Settings(File);
        EXPECT_EQ(Settings.ReadString("Sound", "left", Fallback), "l");
        Change(File);
        EXPECT_EQ(Settings.ReadString("Sound", "right", Fallback), "r");
        EXPECT_EQ(Settings.ReadString("Sound", "middle", Fallback), Fallback);
        EXPECT_EQ(Settings.ReadString("Sound", "left", Fallback), "l");
        // A reader made afterwards sees the change.
        EXPECT_NE(TIniFile(File).ReadString("Sound", "right", Fallback), "r");
    }
}

// The case names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniFile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

} // namespace
