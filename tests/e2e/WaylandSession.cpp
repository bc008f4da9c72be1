#include "WaylandSession.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "Program.h"

namespace {

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream File(Path);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// A cursor theme whose arrow is one transparent pixel: the nested compositor draws the cursor
// into what the test reads back, right over the circle under it.
void WriteInvisibleCursorTheme(const std::filesystem::path& Icons) {
    const std::filesystem::path Cursors = Icons / "invisible" / "cursors";
    std::filesystem::create_directories(Cursors);
    constexpr std::uint32_t Image = 0xfffd0002;
    constexpr std::uint32_t Size = 24;
    // The file's header and its one entry, then the image: header, 1 by 1, hotspot 0, 0, and
    // its one pixel, transparent.
    const std::uint32_t Words[] = {0x72756358, 16, 0x10000, 1, Image, Size, 28, 36, Image,
                                   Size,       1,  1,       1, 0,     0,    0,  0};
    std::ofstream(Cursors / "left_ptr", std::ios::binary)
        .write(reinterpret_cast<const char*>(Words), sizeof Words);
}

// Sway and cage will not run as root; an unprivileged user (nobody) runs them instead.
constexpr int Unprivileged = 65534;

// Cage's application: it waits for the command line a test writes to "command" beside it, runs
// it with its stderr in "program.log", its process id in "pid" (the command execs the program),
// and keeps its exit status in "status". Cage ends with it, and with its status.
constexpr const char* ApplicationScript = R"(Folder=$(dirname "$0")
Waited=0
until [ -e "$Folder/command" ]; do
    Waited=$((Waited + 1))
    [ "$Waited" -le 6000 ] || exit 125
    sleep 0.05
done
sh -c 'echo $$ >"$1/pid.new" && mv "$1/pid.new" "$1/pid" && . "$1/command"' sh "$Folder" \
    2>"$Folder/program.log"
Status=$?
echo $Status >"$Folder/status.new"
mv "$Folder/status.new" "$Folder/status"
exit $Status
)";

// Text as one word of a shell's command line.
std::string Quoted(const std::string& Text) {
    std::string Word = "'";
    for (const char C : Text) {
        Word += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Word + "'";
}

// What cage runs as its application, told by the files its script keeps.
class TApplicationRun : public TProgramRun {
public:
    // CageRunning tells whether cage, and so its script, still runs; it is asked only while the
    // compositor lives.
    TApplicationRun(std::filesystem::path Folder, std::function<bool()> CageRunning)
        : FFolder(std::move(Folder)), FCageRunning(std::move(CageRunning)) {}

    pid_t Pid() override {
        if (FPid == 0) {
            WaitFor([&] { return std::filesystem::exists(FFolder / "pid"); }, 20s);
            std::ifstream(FFolder / "pid") >> FPid;
        }
        return FPid;
    }
    std::optional<int> WaitForExit(std::chrono::milliseconds Timeout) override {
        if (!WaitFor([&] { return !Running(); }, Timeout)) {
            return std::nullopt;
        }
        int ExitStatus = -1;
        std::ifstream(FFolder / "status") >> ExitStatus;
        // The shell says 128 and the signal's number for a program a signal ended.
        return ExitStatus > 128 ? -1 : ExitStatus;
    }
    // The script keeps the status once the program ended; without it, the program ended where
    // cage did.
    bool Running() override {
        return !std::filesystem::exists(FFolder / "status") && FCageRunning();
    }
    bool Terminate(std::chrono::milliseconds Timeout) override {
        if (Pid() > 0) {
            kill(FPid, SIGTERM);
        }
        return WaitForExit(Timeout).has_value();
    }
    std::string Log() const override { return ReadFile(FFolder / "program.log"); }

private:
    std::filesystem::path FFolder;
    std::function<bool()> FCageRunning;
    pid_t FPid = 0;
};

// Whether a window of the compositor's (the only client of the test's X server) is mapped.
bool OutputWindowShown(Display* Connection) {
    Window Root = 0;
    Window Parent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    bool Shown = false;
    if (XQueryTree(Connection, DefaultRootWindow(Connection), &Root, &Parent, &Children, &Count) !=
        0) {
        for (unsigned I = 0; I < Count && !Shown; ++I) {
            XWindowAttributes Attributes;
            Shown = XGetWindowAttributes(Connection, Children[I], &Attributes) != 0 &&
                    Attributes.map_state == IsViewable;
        }
        XFree(Children);
    }
    return Shown;
}

// Debian's kwin_wayland carries a file capability, which a container refuses to execute: a
// plain copy of it runs.
std::string PlainKwin(const std::filesystem::path& Folder) {
    const std::filesystem::path Copy = Folder / "kwin_wayland";
    std::error_code Failed;
    std::filesystem::copy_file("/usr/bin/kwin_wayland", Copy, Failed);
    return Failed ? std::string() : Copy.string();
}

} // namespace

const TCompositorRow& RowOf(TCompositor Kind) {
    static constexpr TCompositorRow Rows[] = {
        {.Kind = TCompositor::Weston,
         .Name = "weston",
         .Socket = "weston",
         .DrawsBackground = true,
         .TellsOfEntering = true,
         .MotionsPerSecond = 1000},
        {.Kind = TCompositor::Sway,
         .Name = "sway",
         .DrawsBackground = true,
         .OutputWidth = 1024,
         .OutputHeight = 768},
        {.Kind = TCompositor::Kwin,
         .Name = "kwin",
         .Socket = "kwin",
         .WantsBus = true,
         .KeyRepeatsBecomePresses = true,
         .KeepsItsOwnPointer = true,
         .XWaylandDisplayInArguments = true},
        {.Kind = TCompositor::Mutter,
         .Name = "mutter",
         .Socket = "mutter",
         .WantsBus = true,
         .DrawsItsOwnCursor = true,
         .KeepsItsOwnPointer = true},
        // Gnome-shell keeps a folder of its own by its name in the runtime directory.
        {.Kind = TCompositor::GnomeShell,
         .Name = "gnome-shell",
         .Socket = "shell",
         .WantsBus = true,
         .HasOverview = true,
         .DrawsItsOwnCursor = true},
        {.Kind = TCompositor::Cage,
         .Name = "cage",
         .RunsItsApplication = true,
         .OutputWidth = 1024,
         .OutputHeight = 768}};
    return *std::ranges::find(Rows, Kind, &TCompositorRow::Kind);
}

const char* NameOf(TCompositor Kind) {
    return RowOf(Kind).Name;
}

TWaylandCompositor::TWaylandCompositor(TXServer& Server, TCompositor Kind, int Scale,
                                       bool WithXWayland)
    : FServer(Server), FRow(RowOf(Kind)) {
    char Template[] = "/tmp/pimzel-wayland-XXXXXX";
    FRuntimeDir = mkdtemp(Template);
    const std::string LogPath = (FRuntimeDir / "compositor.log").string();
    WriteInvisibleCursorTheme(FRuntimeDir / "icons");
    const std::map<std::string, std::string> Environment{{"DISPLAY", Server.Name()},
                                                         {"XDG_RUNTIME_DIR", FRuntimeDir.string()},
                                                         {"WAYLAND_DISPLAY", ""}};
    if (FRow.Socket != nullptr) {
        FSocket = FRow.Socket;
    }
    if (Kind == TCompositor::Weston) {
        std::vector<std::string> Arguments{"--backend=x11-backend.so",
                                           "--use-pixman",
                                           "--socket=" + FSocket,
                                           "--width=" + std::to_string(Server.Width() / Scale),
                                           "--height=" + std::to_string(Server.Height() / Scale),
                                           "--scale=" + std::to_string(Scale),
                                           "--idle-time=0"};
        if (WithXWayland) {
            Arguments.emplace_back("--xwayland");
        }
        FProcess.emplace("weston", Arguments, Environment, LogPath);
    } else if (FRow.RunsItsApplication) {
        StartCage(Environment, LogPath);
        if (!FStartFailure.empty()) {
            return;
        }
    } else if (FRow.WantsBus) {
        StartOnSessionBus(Scale, WithXWayland, Environment, LogPath);
        if (!FStartFailure.empty()) {
            return;
        }
    } else {
        const std::filesystem::path Config = FRuntimeDir / "config";
        // Its output's window takes the X server's size, as weston's does, not the X11
        // backend's 1024x768.
        std::ofstream(Config) << "output * bg #303030 solid_color scale " << Scale << "\n"
                              << "output X11-1 resolution " << Server.Width() << "x"
                              << Server.Height() << " position 0 0\n";
        if (chown(FRuntimeDir.c_str(), Unprivileged, Unprivileged) != 0 ||
            chown(Config.c_str(), Unprivileged, Unprivileged) != 0) {
            FStartFailure = "cannot hand the runtime directory to an unprivileged user";
            return;
        }
        std::map<std::string, std::string> SwayEnvironment = Environment;
        SwayEnvironment.insert({{"WLR_BACKENDS", "x11"},
                                {"WLR_RENDERER", "pixman"},
                                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                {"HOME", FRuntimeDir.string()}});
        FProcess.emplace("setpriv",
                         std::vector<std::string>{"--reuid=" + std::to_string(Unprivileged),
                                                  "--regid=" + std::to_string(Unprivileged),
                                                  "--clear-groups", "sway", "-c", Config.string()},
                         SwayEnvironment, LogPath);
    }
    const std::filesystem::path Socket = FRuntimeDir / FSocket;
    // Sway and cage name their sockets themselves; it is the only one in the directory.
    const auto Listening = [&] {
        if (FRow.Socket != nullptr) {
            return std::filesystem::exists(Socket);
        }
        for (const auto& Entry : std::filesystem::directory_iterator(FRuntimeDir)) {
            const std::string Name = Entry.path().filename().string();
            if (Name.rfind("wayland-", 0) == 0 && Entry.path().extension() != ".lock") {
                FSocket = Name;
                return true;
            }
        }
        return false;
    };
    // Then its output's window has to be on the X server, showing.
    const auto OutputShown = [&] { return OutputWindowShown(Server.Connection()); };
    if (!WaitFor([&] { return Listening() || !FProcess->Running(); }, 20s) ||
        !FProcess->Running()) {
        FStartFailure = "the compositor did not start: " + Log();
        return;
    }
    // Its desktop's background is drawn once it is running: until then its X window is black.
    // Kwin and mutter, with no desktop shell, show black for good.
    const auto Drawn = [&] {
        return OutputShown() &&
               (!FRow.DrawsBackground ||
                !(Server.PixelAt(Server.Width() / 2, Server.Height() / 2) == clBlack));
    };
    if (!WaitFor(Drawn, 20s)) {
        FStartFailure = "the compositor's output did not appear: " + Log();
        return;
    }
    // The nested compositor follows the X pointer by its moves: a trip to the far corner and
    // back to the origin pins both to the same place.
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    Server.MoveTo(0, 0);
    // Then off the corners that tell a window covers the output: a window appearing under the
    // pointer paints its circle there, and mutter draws its own cursor, in no theme of ours.
    Server.MoveTo(0, Server.Height() / 2);
}

// Cage runs as nobody, in a folder of its own that nobody owns and everyone may read, so that
// the test, as root, reaches its socket and files. It starts an Xwayland on a display number of
// its choosing: in a mount and network namespace of its own, where the only X socket is the
// test's server's, that number cannot be any other test's. It aborts on SIGTERM, so it is ended
// with SIGKILL.
void TWaylandCompositor::StartCage(const std::map<std::string, std::string>& Environment,
                                   const std::string& LogPath) {
    const std::filesystem::path Script = FRuntimeDir / "application.sh";
    std::ofstream(Script) << ApplicationScript;
    if (chown(FRuntimeDir.c_str(), Unprivileged, Unprivileged) != 0 ||
        chmod(FRuntimeDir.c_str(), 0755) != 0) {
        FStartFailure = "cannot hand the runtime directory to an unprivileged user";
        return;
    }
    const std::string Folder = Quoted(FRuntimeDir.string());
    const std::string Socket = "/tmp/.X11-unix/X" + FServer.Name().substr(1);
    const std::string Kept = Quoted((FRuntimeDir / "x11").string());
    const std::string Namespace = "mkdir " + Kept + " && mount --bind /tmp/.X11-unix " + Kept +
                                  " && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && touch " +
                                  Socket + " && mount --bind " + Kept + "/X" +
                                  FServer.Name().substr(1) + " " + Socket + " && umount " + Kept +
                                  " && exec setpriv --reuid=" + std::to_string(Unprivileged) +
                                  " --regid=" + std::to_string(Unprivileged) +
                                  " --clear-groups cage -- sh " + Folder + "/application.sh";
    std::map<std::string, std::string> CageEnvironment = Environment;
    CageEnvironment.insert({{"WLR_BACKENDS", "x11"},
                            {"WLR_RENDERER", "pixman"},
                            {"WLR_X11_OUTPUTS", "1"},
                            {"WLR_LIBINPUT_NO_DEVICES", "1"},
                            {"HOME", FRuntimeDir.string()}});
    FProcess.emplace("unshare", std::vector<std::string>{"--mount", "--net", "sh", "-c", Namespace},
                     CageEnvironment, LogPath);
}

std::unique_ptr<TProgramRun>
TWaylandCompositor::RunApplication(const std::vector<std::string>& Command,
                                   const std::map<std::string, std::string>& Environment) {
    std::string Line = "exec env";
    for (const auto& [Name, Value] : Environment) {
        Line += " " + Quoted(Name + "=" + Value);
    }
    for (const std::string& Word : Command) {
        Line += " " + Quoted(Word);
    }
    // Whole before cage's script sees it.
    std::ofstream(FRuntimeDir / "command.new") << Line << "\n";
    std::filesystem::rename(FRuntimeDir / "command.new", FRuntimeDir / "command");
    return std::make_unique<TApplicationRun>(FRuntimeDir,
                                             [this] { return FProcess && FProcess->Running(); });
}

// Kwin, mutter and gnome-shell want a session bus: one of the test's own, which starts no
// services (they would outlive it), ended by its id after the compositor. Gnome-shell also asks
// logind where /run/systemd/seats exists and wants a system bus: it runs in a mount namespace of
// its own with a private /run and a system bus there.
void TWaylandCompositor::StartOnSessionBus(int Scale, bool WithXWayland,
                                           std::map<std::string, std::string> Environment,
                                           const std::string& LogPath) {
    const std::filesystem::path BusSocket = FRuntimeDir / "bus";
    FBus.emplace("dbus-daemon",
                 std::vector<std::string>{"--config-file=" +
                                              WriteBusConfig(FRuntimeDir, "session", BusSocket),
                                          "--nofork"},
                 Environment, (FRuntimeDir / "bus.log").string());
    if (!WaitFor([&] { return std::filesystem::exists(BusSocket); }, 20s)) {
        FStartFailure = "the compositor's session bus did not start";
        return;
    }
    Environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + BusSocket.string();
    if (FRow.Kind == TCompositor::Kwin) {
        // Its restricted interfaces, the fake input among them, go to every client; its
        // settings stay in the test's own directory.
        Environment.insert({{"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
                            {"XDG_CONFIG_HOME", (FRuntimeDir / "config").string()}});
        std::vector<std::string> Arguments{
            "--x11-display",  FServer.Name(),
            "--width",        std::to_string(FServer.Width() / Scale),
            "--height",       std::to_string(FServer.Height() / Scale),
            "--scale",        std::to_string(Scale),
            "--socket",       FSocket,
            "--no-lockscreen"};
        if (WithXWayland) {
            Arguments.emplace_back("--xwayland");
        }
        FProcess.emplace(PlainKwin(FRuntimeDir), Arguments, Environment, LogPath);
        return;
    }
    Environment.insert({{"MUTTER_DEBUG_DUMMY_MODE_SPECS",
                         std::to_string(FServer.Width()) + "x" + std::to_string(FServer.Height())},
                        {"MUTTER_DEBUG_DUMMY_MONITOR_SCALES", std::to_string(Scale)},
                        {"GSETTINGS_BACKEND", "keyfile"},
                        {"XDG_CONFIG_HOME", (FRuntimeDir / "config").string()},
                        {"HOME", FRuntimeDir.string()}});
    const std::vector<std::string> Arguments{"--nested", "--wayland",
                                             "--wayland-display=" + FSocket, "--sm-disable"};
    if (FRow.Kind == TCompositor::Mutter) {
        std::vector<std::string> MutterArguments = Arguments;
        MutterArguments.push_back("--no-x11");
        FProcess.emplace("mutter", MutterArguments, Environment, LogPath);
        return;
    }
    const std::filesystem::path Script = FRuntimeDir / "gnome-shell.sh";
    std::ofstream(Script) << "mount -t tmpfs tmpfs /run && mkdir /run/dbus || exit 1\n"
                          << "dbus-daemon --config-file="
                          << WriteBusConfig(FRuntimeDir, "system", "/run/dbus/system_bus_socket")
                          << " --nofork & Bus=$!\n"
                          << "gnome-shell --nested --wayland --wayland-display=" << FSocket
                          << " --sm-disable & Shell=$!\n"
                          << "trap 'kill $Shell; wait $Shell; kill $Bus; exit 0' TERM\n"
                          << "wait $Shell\nkill $Bus\n";
    FProcess.emplace("unshare", std::vector<std::string>{"-m", "sh", Script.string()}, Environment,
                     LogPath);
}

bool TWaylandCompositor::LeaveOverview(const std::function<bool()>& Covered) {
    if (!FRow.HasOverview) {
        return WaitFor(Covered, 10s);
    }
    for (int Click = 0; Click < 10; ++Click) {
        if (WaitFor(Covered, 2s)) {
            break;
        }
        FServer.MoveTo(FServer.Width() / 2, FServer.Height() / 2);
        FServer.Click(1);
    }
    FServer.MoveTo(0, FServer.Height() / 2);
    return WaitFor(Covered, 10s);
}

TWaylandCompositor::~TWaylandCompositor() {
    if (FRow.RunsItsApplication) {
        // SIGKILL, as the child goes: cage aborts on SIGTERM.
        FProcess.reset();
    }
    if (FProcess) {
        FProcess->Terminate();
    }
    if (FBus) {
        FBus->Terminate();
    }
    std::error_code Ignored;
    std::filesystem::remove_all(FRuntimeDir, Ignored);
}

std::map<std::string, std::string> TWaylandCompositor::ClientEnvironment() const {
    std::map<std::string, std::string> Environment{
        {"XDG_RUNTIME_DIR", FRuntimeDir.string()},
        {"WAYLAND_DISPLAY", FSocket},
        {"DISPLAY", ""},
        {"XCURSOR_PATH", (FRuntimeDir / "icons").string()},
        {"XCURSOR_THEME", "invisible"},
        {"XCURSOR_SIZE", "24"}};
    Environment.merge(QuietSound());
    return Environment;
}

std::string TWaylandCompositor::XWaylandDisplay() const {
    if (FRow.XWaylandDisplayInArguments) {
        // Kwin starts it at once, with the display as its first argument.
        const std::optional<pid_t> XWayland = XWaylandPid();
        if (!XWayland) {
            return "";
        }
        std::ifstream Command("/proc/" + std::to_string(*XWayland) + "/cmdline");
        std::string Program;
        std::string Name;
        std::getline(Command, Program, '\0');
        std::getline(Command, Name, '\0');
        return Name;
    }
    // Weston says "xserver listening on display :N" once its socket is there.
    const std::string Said = "listening on display ";
    const std::string Text = Log();
    const auto At = Text.find(Said);
    if (At == std::string::npos) {
        return "";
    }
    const auto Start = At + Said.size();
    return Text.substr(Start, Text.find_first_of(" \n", Start) - Start);
}

std::optional<pid_t> TWaylandCompositor::XWaylandPid() const {
    if (!FProcess) {
        return std::nullopt;
    }
    std::error_code Gone;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc", Gone)) {
        std::ifstream Stat(Entry.path() / "stat");
        pid_t Pid = 0;
        std::string Name;
        char State = 0;
        pid_t Parent = 0;
        if (Stat >> Pid >> Name >> State >> Parent && Name == "(Xwayland)" &&
            Parent == FProcess->Pid()) {
            return Pid;
        }
    }
    return std::nullopt;
}

int TWaylandCompositor::Command(const std::string& Text) const {
    std::filesystem::path Socket;
    for (const auto& Entry : std::filesystem::directory_iterator(FRuntimeDir)) {
        if (Entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
            Socket = Entry.path();
        }
    }
    if (Socket.empty()) {
        return -1;
    }
    TChild Message("swaymsg", {"-s", Socket.string(), Text});
    return Message.WaitForExit(5s).value_or(-1);
}

std::string TWaylandCompositor::Log() const {
    return ReadFile(FRuntimeDir / "compositor.log");
}
