#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The built-in names, as the probe prints them where no settings file is read.
const std::string Defaults = "c:\\windows\\media\\chimes.wav\n"
                             "c:\\windows\\media\\tada.wav\n"
                             "c:\\windows\\media\\ding.wav\n";

// Runs Command and returns what it printed.
std::string Output(const std::string& Command) {
    FILE* Output = popen(Command.c_str(), "r");
    if (Output == nullptr) {
        ADD_FAILURE() << "cannot run " << Command;
        return {};
    }
    std::string Text;
    std::array<char, 4096> Buffer;
    for (std::size_t Count; (Count = std::fread(Buffer.data(), 1, Buffer.size(), Output)) > 0;) {
        Text.append(Buffer.data(), Count);
    }
    EXPECT_EQ(pclose(Output), 0) << Command;
    return Text;
}

std::string Quoted(const fs::path& Path) {
    return "'" + Path.string() + "'";
}

// Every place a settings file may be, each in a temporary directory of its own: the folder of the
// program (the probe, copied there under another name), the user's home and configuration
// directory, and two system configuration directories. The probe runs as a user who may read only
// what is meant to be read: where the test runs as root, who reads any file, as nobody.
class TPlaces {
public:
    TPlaces() {
        for (const TTempDir* Dir : {&Root, &Working}) {
            fs::permissions(Dir->Path(),
                            fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
        }
        for (const fs::path& Dir :
             {Program, UserConfig / "pimzel", Home, System1 / "pimzel", System2 / "pimzel"}) {
            fs::create_directories(Dir);
        }
        fs::copy_file(SETTINGS_PROBE, Program / "renamed");
    }

    const TTempDir Root;
    const TTempDir Working;
    const fs::path Program = Root.Path() / "program";
    const fs::path Home = Root.Path() / "home";
    const fs::path UserConfig = Root.Path() / "config";
    const fs::path System1 = Root.Path() / "xdg1";
    const fs::path System2 = Root.Path() / "xdg2";

    // Writes pimzel.ini into Dir, its left sound naming Name; unreadable to the probe if asked.
    void Settings(const fs::path& Dir, const std::string& Name, bool Readable = true) const {
        // An absolute path is written where it says.
        const fs::path File = Root.Write(Dir / "pimzel.ini", "[Sound]\nleft=" + Name + "\n");
        fs::permissions(File, Readable ? fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read
                                       : fs::perms::none);
    }

    // The sound names the probe reads, started from another folder with the environment given.
    std::string Probe(const std::string& Environment) const {
        const std::string AsUser =
            geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        return Output("cd " + Quoted(Working.Path()) + " && env -u XDG_CONFIG_HOME " +
                      "-u XDG_CONFIG_DIRS HOME=" + Quoted(Home) + " " + Environment + " " + AsUser +
                      Quoted(Program / "renamed"));
    }
    // The same with the user's and the system's directories set.
    std::string Probe() const {
        return Probe("XDG_CONFIG_HOME=" + Quoted(UserConfig) +
                     " XDG_CONFIG_DIRS=" + Quoted(System1.string() + ":" + System2.string()));
    }
};

// The settings file is the one named pimzel.ini beside the executable, whatever the executable is
// called and wherever it is started from, never one in the working directory.
TEST(SettingsPlace, IsBesideTheExecutable) {
    const TPlaces Places;
    Places.Working.Write("pimzel.ini", "[Sound]\nleft=working\nright=working\nmiddle=working\n");
    Places.Settings(Places.Program, "renamed");
    fs::rename(Places.Program / "pimzel.ini", Places.Program / "renamed.ini");
    EXPECT_EQ(Places.Probe(), Defaults);

    Places.Root.Write("program/pimzel.ini", "[Sound]\nleft=beside.wav\nmiddle=\n");
    EXPECT_EQ(Places.Probe(), "beside.wav\nc:\\windows\\media\\tada.wav\n\n");
}

// Which of the places holding a pimzel.ini is read: the first that holds one the program can read,
// beside the program, the user's, then each of the system's.
TEST(SettingsPlace, IsTheFirstReadableOfBesideUserAndSystem) {
    enum : unsigned { Beside = 1, User = 2, First = 4, Second = 8 };
    struct TCase {
        const char* Name;
        unsigned Present;
        unsigned Unreadable;
        const char* Read;
    };
    const std::vector<TCase> Cases{
        {"beside the program", Beside, 0, "beside"},
        {"beside the program, the user's and the system's", Beside | User | First | Second, 0,
         "beside"},
        {"none beside, the user's", User, 0, "user"},
        {"only a system one", Second, 0, "second"},
        {"the user's and the system's", User | First | Second, 0, "user"},
        {"both system ones", First | Second, 0, "first"},
        {"an unreadable one beside, the user's", Beside | User, Beside, "user"},
        {"an unreadable user's, the system's", User | Second, User, "second"},
        {"every one unreadable", Beside | User | First | Second, Beside | User | First | Second,
         nullptr},
        {"none anywhere", 0, 0, nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TPlaces Places;
        const std::pair<unsigned, std::pair<fs::path, const char*>> Each[] = {
            {Beside, {Places.Program, "beside"}},
            {User, {Places.UserConfig / "pimzel", "user"}},
            {First, {Places.System1 / "pimzel", "first"}},
            {Second, {Places.System2 / "pimzel", "second"}},
        };
        for (const auto& [Place, DirAndName] : Each) {
            if ((Case.Present & Place) != 0) {
                Places.Settings(DirAndName.first, DirAndName.second,
                                (Case.Unreadable & Place) == 0);
            }
        }
        const std::string Expected =
            Case.Read != nullptr ? std::string(Case.Read) + Defaults.substr(Defaults.find('\n'))
                                 : Defaults;
        EXPECT_EQ(Places.Probe(), Expected);
    }
}

// Without the variable, the user's file is ~/.config/pimzel/pimzel.ini; a directory of the
// file's name beside the program is passed over like an unreadable file.
TEST(SettingsPlace, IsBelowHomeWithoutTheVariable) {
    const TPlaces Places;
    fs::create_directories(Places.Home / ".config/pimzel");
    Places.Settings(Places.Home / ".config/pimzel", "home");
    fs::create_directory(Places.Program / "pimzel.ini");
    EXPECT_EQ(Places.Probe(""), "home" + Defaults.substr(Defaults.find('\n')));
}

} // namespace
