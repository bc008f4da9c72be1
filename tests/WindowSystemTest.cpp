/*
 * Checks which window systems ChooseBackends picks, and in what order, from the two display
 * variables and a forced backend. It takes them as arguments, so the rows need not change the real
 * environment. Each row holds the whole expected choice: either an order to try, or no backend and
 * the refusal to show.
 */
#include "platform/windowing/WindowSystem.h"

#include <gtest/gtest.h>

// GoogleTest finds this printer in the choice's namespace and uses it to show a choice that
// differs.
void PrintTo(const TBackendChoice& Choice, std::ostream* Out) {
    for (const TBackend Backend : Choice.Order) {
        *Out << (Backend == TBackend::X11 ? "X11 " : "Wayland ");
    }
    *Out << '"' << Choice.Refusal << '"';
}

namespace {

struct TCase {
    // Becomes the test's name as it stands, so it must be unique and made of letters and digits.
    const char* Name;
    const char* Display;
    const char* WaylandDisplay;
    const char* Forced;
    TBackendChoice Choice;
};

// Lets GoogleTest show a row by its name; without a printer it would dump the struct's bytes.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class BackendChoice : public testing::TestWithParam<TCase> {};

TEST_P(BackendChoice, FollowsTheEnvironment) {
    const TCase& Case = GetParam();
    EXPECT_EQ(ChooseBackends(Case.Display, Case.WaylandDisplay, Case.Forced), Case.Choice);
}

using enum TBackend;

// The two forced backends differ: Wayland is taken even without WAYLAND_DISPLAY, while X11 without
// DISPLAY is refused, though a compositor is there.
INSTANTIATE_TEST_SUITE_P(
    Environments, BackendChoice,
    testing::Values(
        TCase{"AnXDisplayAlone", ":0", "", "", {{X11}, ""}},
        TCase{"AWaylandCompositorAlone", "", "wayland-0", "", {{Wayland}, ""}},
        TCase{"BothTakeWaylandThenX11", ":0", "wayland-0", "", {{Wayland, X11}, ""}},
        TCase{"ForcedX11", ":0", "wayland-0", "x11", {{X11}, ""}},
        TCase{"ForcedWayland", ":0", "wayland-0", "wayland", {{Wayland}, ""}},
        TCase{"ForcedWaylandWithoutItsVariable", ":0", "", "wayland", {{Wayland}, ""}},
        TCase{"ForcedX11WithoutADisplay",
              "",
              "wayland-0",
              "x11",
              {{}, "cannot open the display: PIMZEL_BACKEND=x11 and DISPLAY is not set"}},
        TCase{"Neither",
              "",
              "",
              "",
              {{}, "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set"}},
        TCase{"AnUnknownBackend",
              ":0",
              "wayland-0",
              "sdl",
              {{}, "PIMZEL_BACKEND=sdl names no window system (x11 or wayland)"}}),
    [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

} // namespace
