// One drawn frame of a busy scene on real OpenGL (run with
// SDL_VIDEODRIVER=offscreen where there is no display): 10,000 additive
// glow billboards with depth test on, then 100 lines of text. The argument
// is the largest glow in world units (each is 1/4 to 1 of it): 80 is the
// scale of the game's bullets and particles, 400 makes the frame fill-bound.
// Each frame ends by reading the target back, which waits for the GPU to
// finish it; BM_ReadPixels shows what that read costs on its own. The CPU
// column of BM_Frame is the processor time of every thread, llvmpipe's
// rasteriser threads included.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"

namespace {

constexpr int kBillboards = 10000;
constexpr int kTextLines = 100;
constexpr int kGlowSide = 64;

struct Glow {
    Vec3 position;
    float sizeFraction;
    float angle;
};

class Scene {
public:
    Scene() {
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        KitTestSetModes(modes);
        if (KitInit() != 0) {
            return;
        }
        KitSetPerspective(60.0f * 3.14159f / 180.0f);
        KitSetClipRange(300.0f, 30000.0f);
        KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
        glow_ = KitLoadImage("media\\circle_g.bmp", 0);
        // Spread through the view: tan(30 degrees) is 0.577 vertically,
        // 0.770 horizontally at 4:3.
        KitSeedRandom(12345);
        glows_.reserve(kBillboards);
        for (int i = 0; i < kBillboards; ++i) {
            const float z = 1000.0f + static_cast<float>(KitRandom(19000));
            const float x = (static_cast<float>(KitRandom(2000)) / 1000.0f - 1.0f) * 0.7f * z;
            const float y = (static_cast<float>(KitRandom(2000)) / 1000.0f - 1.0f) * 0.52f * z;
            glows_.push_back({Vec3{x, y, z}, 0.25f + static_cast<float>(KitRandom(750)) / 1000.0f,
                              static_cast<float>(KitRandom(628)) / 100.0f});
        }
        ready_ = glow_ >= 0;
    }
    ~Scene() { KitShutdown(); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool Ready() const { return ready_; }

    void DrawFrame(float largestGlow) const {
        KitClearScreen();
        KitSetDepthTest(1);
        KitSetSampling(1);
        KitSetBlend(kKitBlendAdditive, 255);
        for (const Glow& g : glows_) {
            KitDrawBillboard(g.position.x, g.position.y, g.position.z, 0.5f, 0.5f, g.sizeFraction * largestGlow,
                             g.angle, glow_, 0, 0);
        }
        KitSetBlend(kKitBlendOpaque, 255);
        KitSetDepthTest(0);
        KitSetFontSize(16);
        for (int line = 0; line < kTextLines; ++line) {
            KitDrawText(8, line * 48 % 470, "スコア 0012345  ハイスコア 0098765  残機 3  STAGE 1", KitRGB(255, 255, 255),
                        0);
        }
        KitPresent();
    }

private:
    bool ready_ = false;
    int glow_ = -1;
    std::vector<Glow> glows_;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Frame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL display (try SDL_VIDEODRIVER=offscreen) or no media/circle_g.bmp");
        return;
    }
    for (auto _ : state) {
        scene.DrawFrame(static_cast<float>(state.range(0)));
        benchmark::DoNotOptimize(KitTestReadPixels());
    }
    state.counters["draw_calls"] = KitTestDrawCalls();
}
BENCHMARK(BM_Frame)->Arg(80)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_ReadPixels(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL display (try SDL_VIDEODRIVER=offscreen)");
        return;
    }
    scene.DrawFrame(80.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(KitTestReadPixels());
    }
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
