// Frame times of a whole stage as it is really played: the game's own
// start-up and loop on real OpenGL (run with SDL_VIDEODRIVER=offscreen where
// there is no display), the virtual clock so that nothing waits for a
// vertical blank, and a key script that picks the difficulty on the title
// and plays it standing in the middle and firing, until the ending's fade is
// over. The fighter is invincible, as in the simulator's --invincible, so
// every difficulty plays its whole stage. Reports the time from one
// presented frame to the next and the most draw calls any frame issued,
// over the whole stage and for each phase, against the 16.7 ms budget, and
// the processor time the whole stage took per frame, every thread counted
// (llvmpipe rasterises on threads of its own): that figure moves less than
// the frame times when other programs share the machine.
//
//   bench_stage [easy|normal|hard]     (easy when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/player_ship.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1000.0 / 60.0;
// Longer than any difficulty's stage with its ending; the run stops at the
// ending's fade.
constexpr int kFiringFrames = 20000;

struct Difficulty {
    const char* name;
    // The difficulty menu opens on Normal.
    KitKeySet menuStep;
};
constexpr Difficulty kDifficulties[] = {
    {"easy", KitKeyBit(KitKey::Up)},
    {"normal", 0},
    {"hard", KitKeyBit(KitKey::Down)},
};

std::vector<KitKeySet> StageScript(const Difficulty& difficulty) {
    const KitKeySet z = KitKeyBit(KitKey::Z);
    // Title, the difficulty menu's step, confirm; then the loading screen.
    std::vector<KitKeySet> keys = {z, 0, difficulty.menuStep, 0, z};
    keys.insert(keys.end(), 61, 0);
    keys.insert(keys.end(), kFiringFrames, z);
    return keys;
}

// Processor time of every thread of the process, milliseconds (std::clock
// counts them all on POSIX systems).
double ProcessCpuMs() { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

struct Frames {
    std::vector<double> ms;
    int mostDrawCalls = 0;

    void Add(double frameMs, int drawCalls) {
        ms.push_back(frameMs);
        mostDrawCalls = std::max(mostDrawCalls, drawCalls);
    }
};

void Report(const char* label, const Frames& frames) {
    const std::vector<double>& ms = frames.ms;
    const auto over = std::count_if(ms.begin(), ms.end(), [](double t) { return t > kBudgetMs; });
    std::printf("%-8s %6zu frames  median %6.2f  p95 %6.2f  p99 %6.2f  max %6.2f ms  over budget %ld  "
                "draw calls max %d\n",
                label, ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()), static_cast<long>(over), frames.mostDrawCalls);
}

}  // namespace

int main(int argc, char** argv) {
    const Difficulty* difficulty = &kDifficulties[0];
    if (argc > 2) {
        std::fprintf(stderr, "usage: bench_stage [easy|normal|hard]\n");
        return 2;
    }
    if (argc == 2) {
        const auto named = std::find_if(std::begin(kDifficulties), std::end(kDifficulties),
                                        [&](const Difficulty& d) { return std::strcmp(d.name, argv[1]) == 0; });
        if (named == std::end(kDifficulties)) {
            std::fprintf(stderr, "bench_stage: \"%s\" is not easy, normal or hard\n", argv[1]);
            return 2;
        }
        difficulty = named;
    }

    KitTestSetModes(KitTestModes{false, true, true, true});
    if (StartUp() != 0) {
        std::fprintf(stderr, "bench_stage: the kit did not start\n");
        return 1;
    }
    KitTestSetKeyScript(StageScript(*difficulty));
    KitTestOnTick([](int) {
        if (GameSession.stage != 0 && PlayerShip.hitPoints > 0) {
            PlayerShip.hitPoints = PlayerShip.maxHitPoints;
        }
    });

    Frames all;
    std::map<int, Frames> byPhase;
    bool inPlay = false;
    bool ended = false;
    double cpuAtStart = 0.0;
    double cpuAtEnd = 0.0;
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
            all.Add(ms, KitTestDrawCalls());
            byPhase[GameSession.phase].Add(ms, KitTestDrawCalls());
            cpuAtEnd = ProcessCpuMs();
        } else if (playing) {
            cpuAtStart = ProcessCpuMs();
        }
        inPlay = playing;
        if (GameSession.phase == 10000 && GameSession.fadeLevel <= 0) {
            ended = true;
            KitTestCloseWindow();
        }
    });
    RunMainLoop();
    KitShutdown();

    if (all.ms.empty() || !ended) {
        std::fprintf(stderr, "bench_stage: the stage was not played to its end\n");
        return 1;
    }
    std::printf("%s: processor time %.2f ms a frame, all threads\n", difficulty->name,
                (cpuAtEnd - cpuAtStart) / static_cast<double>(all.ms.size()));
    Report("stage", all);
    for (const auto& [phase, frames] : byPhase) {
        char label[16];
        std::snprintf(label, sizeof label, "phase %d", phase);
        Report(label, frames);
    }
    return 0;
}
