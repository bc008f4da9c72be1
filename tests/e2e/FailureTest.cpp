// Failures the program meets before its window is up: a module of another build beside it, a
// compositor that lacks what a window needs or never gives the window a size. Each ends it with
// one line on stderr and exit status 1, never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Program.h"
#include "tests/Process.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& File) {
    std::ifstream In(File);
    return {std::istreambuf_iterator<char>(In), {}};
}

// Runs Program with Environment, with no window system but what it names and the sound quiet, and
// gives its exit status
// (-1: killed by a signal, as by an abort) and what it wrote to stderr.
std::pair<std::optional<int>, std::string>
RunToEnd(const TTempDir& Folder, const std::string& Program,
         std::map<std::string, std::string> Environment) {
    Environment.merge(QuietSound());
    Environment.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    const fs::path Log = Folder.Path() / "stderr.log";
    TChild Pimzel(Program, {}, Environment, Log.string());
    const std::optional<int> Status = Pimzel.WaitForExit(20s);
    return {Status, Read(Log)};
}

// A module as another build makes it: its entry points carry that build's stamp.
struct TStaleCase {
    const char* Name;
    const char* Module;
    std::map<std::string, std::string> Environment;
    const char* What;
};

void PrintTo(const TStaleCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class StaleModule : public testing::TestWithParam<TStaleCase> {};

TEST_P(StaleModule, IsRefusedWithALineNamingIt) {
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    const fs::path Module = Folder.Path() / GetParam().Module;
    fs::remove(Module);
    fs::copy_file(STALE_MODULE, Module);

    const auto [Status, Stderr] = RunToEnd(Folder, Program, GetParam().Environment);
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(Stderr, std::string("pimzel: cannot load ") + GetParam().What + ": " +
                          Module.string() + " is from another build of the program\n");
}

INSTANTIATE_TEST_SUITE_P(
    Beside, StaleModule,
    testing::Values(
        TStaleCase{"X11Backend", "pimzel-x11.so", {{"DISPLAY", ":99"}}, "the X11 backend"},
        TStaleCase{"WaylandBackend",
                   "pimzel-wayland.so",
                   {{"WAYLAND_DISPLAY", "pimzel-none"}},
                   "the Wayland backend"}),
    [](const testing::TestParamInfo<TStaleCase>& Info) { return Info.param.Name; });

// A compositor of the test's own, on a socket in a runtime folder of its own.
class TScriptedCompositor {
public:
    explicit TScriptedCompositor(std::vector<std::string> Script)
        : FCompositor(SCRIPTED_COMPOSITOR, WithSocket(std::move(Script)),
                      {{"XDG_RUNTIME_DIR", FRuntime.Path().string()}}) {
        const fs::path Ready = FRuntime.Path() / (std::string(SocketName) + ".ready");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Ready); })) << "the compositor never listened";
    }

    std::map<std::string, std::string> ClientEnvironment() const {
        return {{"XDG_RUNTIME_DIR", FRuntime.Path().string()}, {"WAYLAND_DISPLAY", SocketName}};
    }

private:
    static constexpr const char* SocketName = "wayland-scripted";
    static std::vector<std::string> WithSocket(std::vector<std::string> Script) {
        Script.insert(Script.begin(), SocketName);
        return Script;
    }

    TTempDir FRuntime;
    TChild FCompositor;
};

struct TCompositorCase {
    const char* Name;
    std::vector<std::string> Script;
    const char* Line;
};

void PrintTo(const TCompositorCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class MisbehavingCompositor : public testing::TestWithParam<TCompositorCase> {};

// None of them offers a seat, an output or a subcompositor: a window needs none of them.
TEST_P(MisbehavingCompositor, EndsItWithOneLine) {
    const TTempDir Folder;
    const TScriptedCompositor Compositor(GetParam().Script);
    const auto [Status, Stderr] =
        RunToEnd(Folder, PimzelExecutable(), Compositor.ClientEnvironment());
    EXPECT_EQ(Status, 1) << Stderr;
    EXPECT_EQ(Stderr, std::string("pimzel: ") + GetParam().Line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, MisbehavingCompositor,
    testing::Values(
        TCompositorCase{"WithoutShell",
                        {"--without", "xdg_wm_base"},
                        "the Wayland compositor offers no desktop windows (xdg_wm_base)"},
        TCompositorCase{"WithoutSharedMemoryOrShell",
                        {"--without", "wl_shm", "--without", "xdg_wm_base"},
                        "the Wayland compositor offers no shared-memory buffers (wl_shm), "
                        "desktop windows (xdg_wm_base)"},
        TCompositorCase{"WithAnOldCompositor",
                        {"--compositor-version", "3"},
                        "the Wayland compositor offers no surfaces (wl_compositor version 4)"},
        TCompositorCase{"NeverConfiguring",
                        {"--configure", "never"},
                        "the Wayland compositor did not give the window a size"},
        TCompositorCase{"AskingForAnAbsurdSize",
                        {"--configure", "100000x100000"},
                        "the Wayland compositor asked for a window of 100000x100000 pixels, "
                        "more than a buffer can hold"}),
    [](const testing::TestParamInfo<TCompositorCase>& Info) { return Info.param.Name; });

} // namespace
