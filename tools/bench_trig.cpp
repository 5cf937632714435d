// The game's own sine, cosine and arctangent beside the C library's, on the
// angles play uses (whole degrees and half-turn fractions, under 13 radians),
// on angles the size of the spinning particles' (up to 7.5e7 radians), and on
// huge ones, where the reduction works through 2/π's bits.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/trig.h"

namespace {

constexpr std::size_t kCount = 1024;

std::vector<double> Angles(double scale) {
    std::vector<double> angles;
    angles.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        // Spread over [-scale, scale) without a generator: the golden ratio's
        // fractional steps.
        const double step = static_cast<double>(i) * 0.6180339887498949;
        angles.push_back((2 * (step - std::floor(step)) - 1) * scale);
    }
    return angles;
}

template <double (*F)(double)>
void Run(benchmark::State& state, double scale) {
    const std::vector<double> angles = Angles(scale);
    for (auto _ : state) {
        for (const double x : angles) {
            benchmark::DoNotOptimize(F(x));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

double LibrarySine(double x) { return std::sin(x); }
double LibraryCosine(double x) { return std::cos(x); }

void BM_Sine(benchmark::State& state) { Run<Sine>(state, static_cast<double>(state.range(0))); }
void BM_LibrarySine(benchmark::State& state) { Run<LibrarySine>(state, static_cast<double>(state.range(0))); }
void BM_Cosine(benchmark::State& state) { Run<Cosine>(state, static_cast<double>(state.range(0))); }
void BM_LibraryCosine(benchmark::State& state) { Run<LibraryCosine>(state, static_cast<double>(state.range(0))); }
// Play's angles, the particles' spin, and huge.
void Scales(benchmark::internal::Benchmark* b) { b->Arg(13)->Arg(75000000)->Arg(1000000000); }
BENCHMARK(BM_Sine)->Apply(Scales);
BENCHMARK(BM_LibrarySine)->Apply(Scales);
BENCHMARK(BM_Cosine)->Apply(Scales);
BENCHMARK(BM_LibraryCosine)->Apply(Scales);

// Points around the unit circle, as the model loader's corner angles are.
template <double (*F)(double, double)>
void RunArcTangent(benchmark::State& state) {
    const std::vector<double> angles = Angles(3.14159);
    std::vector<double> ys;
    std::vector<double> xs;
    for (const double a : angles) {
        ys.push_back(std::sin(a));
        xs.push_back(std::cos(a));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            benchmark::DoNotOptimize(F(ys[i], xs[i]));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

double LibraryArcTangent2(double y, double x) { return std::atan2(y, x); }

void BM_ArcTangent2(benchmark::State& state) { RunArcTangent<ArcTangent2>(state); }
void BM_LibraryArcTangent2(benchmark::State& state) { RunArcTangent<LibraryArcTangent2>(state); }
BENCHMARK(BM_ArcTangent2);
BENCHMARK(BM_LibraryArcTangent2);

}  // namespace

BENCHMARK_MAIN();
