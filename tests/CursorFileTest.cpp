// The theme's arrow read alone: finding its file through the themes it inherits, and reading the
// image of the size asked for from it.
#include "platform/backends/wayland/CursorFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// One image for CursorFile to write. Its pixels all take the one value Pixel, so a single pixel
// tells a test which image was read.
struct TEntry {
    std::uint32_t Nominal;
    std::uint32_t Width;
    std::uint32_t Height;
    std::uint32_t HotX = 0;
    std::uint32_t HotY = 0;
    std::uint32_t Pixel = 0xff000000;
};

// Appends the word low byte first, whatever the machine's own order: 0x10000 goes in as 00 00 01
// 00.
void Put(std::string& Bytes, std::uint32_t Word) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Bytes.push_back(static_cast<char>(Word >> Shift & 0xff));
    }
}

// A cursor file with one image for each entry, as themes ship them.
std::string CursorFile(const std::vector<TEntry>& Entries) {
    std::string Bytes;
    Put(Bytes, 0x72756358);
    Put(Bytes, 16);
    Put(Bytes, 0x10000);
    Put(Bytes, static_cast<std::uint32_t>(Entries.size()));
    // The images begin behind the 16 bytes of the header and 12 bytes of table for each entry:
    // with four entries the first lies at 16 + 48 = 64.
    std::uint32_t Position = 16 + 12 * static_cast<std::uint32_t>(Entries.size());
    for (const TEntry& Entry : Entries) {
        Put(Bytes, 0xfffd0002);
        Put(Bytes, Entry.Nominal);
        Put(Bytes, Position);
        // Must match what the second loop writes: nine words, 36 bytes, and four bytes a pixel. A
        // 24 by 24 image takes 36 + 2304 = 2340 bytes, so after one at 64 the next lies at 2404.
        Position += 36 + 4 * Entry.Width * Entry.Height;
    }
    for (const TEntry& Entry : Entries) {
        for (const std::uint32_t Word : {36u, 0xfffd0002u, Entry.Nominal, 1u, Entry.Width,
                                         Entry.Height, Entry.HotX, Entry.HotY, 50u}) {
            Put(Bytes, Word);
        }
        for (std::uint32_t I = 0; I < Entry.Width * Entry.Height; ++I) {
            Put(Bytes, Entry.Pixel);
        }
    }
    return Bytes;
}

// Sizes as a theme has them, and the second frame of an animation at 32.
const std::vector<TEntry> Sizes{{24, 24, 24, 3, 4, 0xff000024},
                                {32, 32, 32, 4, 5, 0xff000032},
                                {32, 32, 32, 4, 5, 0xff111111},
                                {48, 48, 48, 6, 7, 0xff000048}};

// Asked for 30, the image of 32 is 2 away and that of 24 is 6 away; 1 and 256 lie outside the
// range and get the smallest and the largest. 40 is 8 from both 32 and 48 and must give 32. The
// pixel 0xff000032 tells the first frame of that size from the second.
TEST(CursorFile, ReadsTheFirstImageOfTheNearestSize) {
    const TTempDir Dir;
    const auto File = Dir.Write("left_ptr", CursorFile(Sizes));
    const struct {
        int Asked;
        int Width;
        int HotY;
        std::uint32_t Pixel;
    } Cases[] = {{24, 24, 4, 0xff000024},
                 {30, 32, 5, 0xff000032},
                 {1, 24, 4, 0xff000024},
                 {256, 48, 7, 0xff000048},
                 {40, 32, 5, 0xff000032}};
    for (const auto& Case : Cases) {
        const auto Image = ReadCursorFile(File, Case.Asked);
        ASSERT_TRUE(Image.has_value()) << Case.Asked;
        EXPECT_EQ(Image->Width, Case.Width) << Case.Asked;
        EXPECT_EQ(Image->Height, Case.Width) << Case.Asked;
        EXPECT_EQ(Image->HotY, Case.HotY) << Case.Asked;
        ASSERT_EQ(Image->Pixels.size(), static_cast<std::size_t>(Case.Width * Case.Width));
        EXPECT_EQ(Image->Pixels.back(), Case.Pixel) << Case.Asked;
    }
}

// A file that is no cursor file, or says more than it holds, gives no image and reads no further
// than it holds.
TEST(CursorFile, RefusesFilesThatAreNotWhatTheySay) {
    // One image of 2 by 2 pixels: 16 + 12 + 36 + 16 = 80 bytes in all.
    const std::string Good = CursorFile({{24, 2, 2}});
    std::string WrongMagic = Good;
    WrongMagic[0] = 'x';
    std::string ManyEntries = Good;
    // Bytes 12 to 15 hold the number of entries, which becomes 0x7f7f7f7f in a file that holds
    // one.
    ManyEntries[12] = ManyEntries[13] = ManyEntries[14] = ManyEntries[15] = '\x7f';
    std::string Beyond = Good;
    // The entry begins at 16 and its third word, the position, at 24. The new low byte turns 28
    // into 127, past the file's 80 bytes.
    Beyond[24] = '\x7f'; // the image's position
    const struct {
        const char* Name;
        std::string Bytes;
    } Cases[] = {
        {"empty", ""},
        {"wrong magic", WrongMagic},
        {"cut in the pixels", Good.substr(0, Good.size() - 1)},
        {"cut in the header", Good.substr(0, 10)},
        {"more entries than it holds", ManyEntries},
        {"the image beyond its end", Beyond},
        {"no width", CursorFile({{24, 0, 2}})},
        {"wider than any cursor", CursorFile({{24, 5000, 1}})},
        {"the hotspot outside", CursorFile({{24, 2, 2, 2, 0}})},
    };
    const TTempDir Dir;
    for (const auto& Case : Cases) {
        EXPECT_FALSE(ReadCursorFile(Dir.Write("left_ptr", Case.Bytes), 24).has_value())
            << Case.Name;
    }
    EXPECT_FALSE(ReadCursorFile(Dir.Path() / "none", 24).has_value());
    // The undamaged file is read with the same name and size, so the refusals above come from the
    // damage and not from how the test writes files.
    EXPECT_TRUE(ReadCursorFile(Dir.Write("left_ptr", Good), 24).has_value());
}

// Themes in two folders of the path: "mine" inherits from "loop", which inherits back, and from
// "base", which has the arrow; "own" has one of its own in the second folder only.
TEST(CursorFile, FollowsTheInheritedThemesEachOnce) {
    const TTempDir Dir;
    const std::filesystem::path First = Dir.Path() / "first";
    const std::filesystem::path Second = Dir.Path() / "second";
    for (const auto& Folder : {First / "mine", First / "loop", Second / "base/cursors",
                               First / "own", Second / "own/cursors"}) {
        std::filesystem::create_directories(Folder);
    }
    // The spaces around the equals sign and before the semicolon must not become part of a theme's
    // name.
    Dir.Write("first/mine/index.theme", "[Icon Theme]\nName=Mine\nInherits = loop ;base\n");
    Dir.Write("first/loop/index.theme", "[Icon Theme]\nInherits=mine\n");
    Dir.Write("second/base/cursors/left_ptr", CursorFile({{24, 2, 2}}));
    // The inherited theme has an arrow too, so finding own's arrow shows that both folders are
    // searched for a theme before its parents are.
    Dir.Write("first/own/index.theme", "[Icon Theme]\nInherits=base\n");
    Dir.Write("second/own/cursors/left_ptr", CursorFile({{24, 2, 2}}));
    const std::vector<std::filesystem::path> Path{First, Second};

    EXPECT_EQ(FindCursorFile("mine", "left_ptr", Path), Second / "base/cursors/left_ptr");
    EXPECT_EQ(FindCursorFile("own", "left_ptr", Path), Second / "own/cursors/left_ptr");
    EXPECT_EQ(FindCursorFile("loop", "left_ptr", Path), Second / "base/cursors/left_ptr");
    // No theme has this file, so the search goes round the whole circle of mine and loop and still
    // has to end.
    EXPECT_FALSE(FindCursorFile("mine", "watch", Path).has_value());
    EXPECT_FALSE(FindCursorFile("absent", "left_ptr", Path).has_value());
}

TEST(CursorFile, SearchPathFollowsXcursorPathWithHomeForTilde) {
    const char* Home = std::getenv("HOME");
    const std::string SavedHome = Home != nullptr ? Home : "";
    setenv("HOME", "/home/someone", 1);
    // The empty part between the two colons gives no folder.
    setenv("XCURSOR_PATH", "~/.icons::/opt/icons", 1);
    EXPECT_EQ(CursorSearchPath(),
              (std::vector<std::filesystem::path>{"/home/someone/.icons", "/opt/icons"}));
    unsetenv("XCURSOR_PATH");
    setenv("XDG_DATA_HOME", "/data", 1);
    const auto Default = CursorSearchPath();
    ASSERT_GE(Default.size(), 3u);
    EXPECT_EQ(Default[0], "/data/icons");
    EXPECT_EQ(Default[1], "/home/someone/.icons");
    EXPECT_EQ(Default[2], "/usr/share/icons");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", SavedHome.c_str(), 1);
}

} // namespace
