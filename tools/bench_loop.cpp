// The main loop's pace. Real: the game's own start-up and loop on real
// OpenGL (run with SDL_VIDEODRIVER=offscreen where there is no display) and
// the real 60 Hz clock; reports passes per second, which must be 60, and
// the process's CPU seconds per second of the loop (every thread, the
// software rasteriser's included), which the clock's waits must not add to.
// Headless: the same loop on the null display and the virtual clock, as
// fast as it runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "state/camera_rig.h"
#include "state/game_session.h"

namespace {

void RunPasses(benchmark::State& state, const KitTestModes& modes) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::int64_t total = 0;
    for (auto _ : state) {
        GameSession = GameSessionTable{};
        CameraRig = CameraRigTable{};
        KitTestSetModes(modes);
        if (StartUp() != 0) {
            state.SkipWithError("the kit did not start");
            return;
        }
        KitTestSetKeyScript(std::vector<KitKeySet>(passes, 0));
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        RunMainLoop();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += GameSession.frameCounter;
        KitShutdown();
    }
    state.counters["passes_per_second"] = static_cast<double>(total) / seconds;
    state.counters["cpu_per_second"] = cpuSeconds / seconds;
}

void BM_RealLoopPace(benchmark::State& state) {
    RunPasses(state, KitTestModes{false, false, true});
}
BENCHMARK(BM_RealLoopPace)->Arg(180)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessLoop(benchmark::State& state) {
    RunPasses(state, KitTestHeadless());
}
BENCHMARK(BM_HeadlessLoop)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
