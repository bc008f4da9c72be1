#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Resources.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormDescription.h"
#include "src/Unit1.h"
#include "tests/ScriptedWindowSystem.h"

namespace {

// The program's own window on a scripted window system, made once for all runs.
TScriptedWindowSystem& ShownForm() {
    static TScriptedWindowSystem* System = [] {
        auto Owned = std::make_unique<TScriptedWindowSystem>();
        TScriptedWindowSystem* Scripted = Owned.get();
        Application->Initialize(std::move(Owned));
        Application->CreateForm(Form1);
        Form1->Show();
        return Scripted;
    }();
    return *System;
}

} // namespace

// One pointer movement from the event source through the event loop's batch, the form's handler
// and the canvas, to the window's pixels.
static void BM_MotionThroughTheLayer(benchmark::State& State) {
    TScriptedWindowSystem& System = ShownForm();
    int X = 0;
    for (auto _ : State) {
        X = (X + 7) % TScriptedWindowSystem::ScreenWidth;
        System.Move(X, 300);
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
