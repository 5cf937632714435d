// Frame times of a whole stage as it is really played: the game's own
// start-up and loop on real OpenGL (run with SDL_VIDEODRIVER=offscreen where
// there is no display), the virtual clock so that nothing waits for a
// vertical blank, and a key script that plays Easy from the title, standing
// in the middle and firing, until the ending's fade is over. Reports the
// time from one presented frame to the next, over the whole stage and for
// each phase, against the 16.7 ms budget.
//
//   bench_stage
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "state/game_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60.0;

std::vector<KitKeySet> EasyStageScript() {
    const KitKeySet z = KitKeyBit(KitKey::Z);
    // Title, difficulty menu up to Easy, confirm; then the loading screen.
    std::vector<KitKeySet> keys = {z, 0, KitKeyBit(KitKey::Up), 0, z};
    keys.insert(keys.end(), 61, 0);
    keys.insert(keys.end(), 8300, z);
    return keys;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void Report(const char* label, const std::vector<double>& ms) {
    const auto over = std::count_if(ms.begin(), ms.end(), [](double t) { return t > kBudgetMs; });
    std::printf("%-8s %6zu frames  median %6.2f  p95 %6.2f  p99 %6.2f  max %6.2f ms  over budget %ld\n", label,
                ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()), static_cast<long>(over));
}

}  // namespace

int main() {
    KitTestSetModes(KitTestModes{false, true, true});
    if (StartUp() != 0) {
        std::fprintf(stderr, "bench_stage: the kit did not start\n");
        return 1;
    }
    KitTestSetKeyScript(EasyStageScript());

    std::vector<double> all;
    std::map<int, std::vector<double>> byPhase;
    bool inPlay = false;
    Clock::time_point last = Clock::now();
    KitTestOnPresent([&] {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        // The stage's frames only: from its first frame to the end of the
        // ending's fade; the front end's screens are not measured.
        const bool playing = GameSession.stage == 1 && GameSession.stageFrames > 0 &&
                             (GameSession.phase != 10000 || GameSession.fadeLevel > 0);
        if (playing && inPlay) {
            all.push_back(ms);
            byPhase[GameSession.phase].push_back(ms);
        }
        inPlay = playing;
        if (GameSession.phase == 10000 && GameSession.fadeLevel <= 0) {
            KitTestCloseWindow();
        }
    });
    RunMainLoop();
    KitShutdown();

    if (all.empty()) {
        std::fprintf(stderr, "bench_stage: the stage was not played\n");
        return 1;
    }
    Report("stage", all);
    for (const auto& [phase, ms] : byPhase) {
        char label[16];
        std::snprintf(label, sizeof label, "phase %d", phase);
        Report(label, ms);
    }
    return 0;
}
