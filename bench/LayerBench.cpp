#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/Application.h"
#include "platform/FormDescription.h"
#include "platform/FormWindow.h"
#include "platform/Resources.h"
#include "src/Unit1.h"

namespace {

// The program's own window on SDL's display-free driver, made once for all runs.
TForm1& ShownForm() {
    static TForm1* Form = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Show();
        return Form1;
    }();
    return *Form;
}

} // namespace

// One pointer movement from SDL's queue through the event loop's batch, the form's handler and
// the canvas, to the update of the window's surface.
static void BM_MotionThroughTheLayer(benchmark::State& State) {
    TForm1& Form = ShownForm();
    SDL_Event Motion{};
    Motion.motion.type = SDL_MOUSEMOTION;
    Motion.motion.windowID = Form.Window()->Id();
    int X = 0;
    for (auto _ : State) {
        X = (X + 7) % 1000;
        Motion.motion.x = X;
        Motion.motion.y = 300;
        SDL_PushEvent(&Motion);
        Application->ProcessMessages();
    }
}
BENCHMARK(BM_MotionThroughTheLayer);

// Reading the main window's stored description, as each start does.
static void BM_ReadStoredDescription(benchmark::State& State) {
    const std::optional<TResourceData> Text = FindResource("TForm1");
    if (!Text) {
        State.SkipWithError("no stored description TForm1");
        return;
    }
    const std::string_view Description(reinterpret_cast<const char*>(Text->data()), Text->size());
    for (auto _ : State) {
        benchmark::DoNotOptimize(ParseFormDescription(Description));
    }
}
BENCHMARK(BM_ReadStoredDescription);
