#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics/Graphics.h"

// One circle of the pointer trail on a full-HD surface, as the window's canvas draws it.
static void BM_TrailCircle(benchmark::State& State) {
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    std::vector<std::uint32_t> Pixels(Width * Height);
    TDirtyRegion Damage;
    TCanvas Canvas({Pixels.data(), Width, Height, Width, {}}, &Damage);
    int X = 0;
    for (auto _ : State) {
        X = (X + 7) % Width;
        Canvas.Ellipse(X - 10, 500, X + 10, 520);
        if (Damage.Rects().size() == Damage.Capacity()) {
            Damage.Clear();
        }
        benchmark::DoNotOptimize(Pixels.data());
    }
}
BENCHMARK(BM_TrailCircle);
