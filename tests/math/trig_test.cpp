#include "math/trig.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "math/vec3.h"

// The reference is the C library of the machine the tests run on: glibc's
// sin, cos and atan2 are within about half an ulp of the exact values, as
// ours are, so the two may differ by one ulp where the exact value lies near
// halfway between two doubles, and never by more.

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSubnormal = std::numeric_limits<double>::denorm_min();

// Doubles as integers in the same order, adjacent doubles one apart; +0 and
// -0 are the same point.
std::int64_t OrderedBits(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

// How many doubles apart a and b are; NaN is 0 from NaN and far from
// everything else.
std::uint64_t UlpDistance(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::uint64_t>::max();
    }
    const auto x = static_cast<std::uint64_t>(OrderedBits(a));
    const auto y = static_cast<std::uint64_t>(OrderedBits(b));
    return OrderedBits(a) > OrderedBits(b) ? x - y : y - x;
}

TEST(UlpDistanceTest, CountsDoublesBetween) {
    EXPECT_EQ(UlpDistance(1.0, std::nextafter(1.0, 2.0)), 1U);
    EXPECT_EQ(UlpDistance(1.0, std::nextafter(1.0, 0.0)), 1U);
    EXPECT_EQ(UlpDistance(0.0, -0.0), 0U);
    EXPECT_EQ(UlpDistance(kSubnormal, -kSubnormal), 2U);
    EXPECT_EQ(UlpDistance(DBL_MAX, kInfinity), 1U);
    EXPECT_EQ(UlpDistance(kNaN, kNaN), 0U);
    EXPECT_GT(UlpDistance(kNaN, 0.0), 1U);
}

struct OneArgument {
    const char* name;
    double (*ours)(double);
    double (*library)(double);
};
const OneArgument kSineAndCosine[] = {
    {"Sine", Sine, [](double x) { return std::sin(x); }},
    {"Cosine", Cosine, [](double x) { return std::cos(x); }},
};

// Every angle within an ulp of the C library, the first few misses named.
void ExpectWithinAnUlp(const std::vector<double>& angles) {
    for (const OneArgument& f : kSineAndCosine) {
        int misses = 0;
        for (const double x : angles) {
            const double ours = f.ours(x);
            const double library = f.library(x);
            if (UlpDistance(ours, library) > 1 && ++misses <= 5) {
                ADD_FAILURE() << f.name << "(" << std::hexfloat << x << ") = " << ours << ", C library "
                              << library;
            }
        }
        EXPECT_EQ(misses, 0) << f.name;
    }
}

TEST(TrigTest, TheGamesAnglesAgreeWithTheCLibrary) {
    std::vector<double> angles;
    // Whole degrees as play converts them.
    for (int degrees = -720; degrees <= 720; ++degrees) {
        angles.push_back(degrees * kGamePi / 180);
    }
    // Half-turns as SinPi's callers make them: frames over a period, and
    // shifted by a quarter or half turn.
    for (const int period : {10, 20, 60, 120, 240}) {
        for (int frame = -4 * period; frame <= 4 * period; ++frame) {
            const double halfTurns = static_cast<double>(frame) / period;
            for (const double shift : {0.0, -0.5, 0.5, 1.0}) {
                angles.push_back((halfTurns + shift) * kGamePi);
            }
        }
    }
    // The tally's slide-in and sparkles, and the particles' swelling.
    for (int frame = 0; frame <= 30; ++frame) {
        angles.push_back(frame * 0.5 / 30 * kGamePi);
    }
    for (int brightness = 0; brightness <= 255; ++brightness) {
        angles.push_back(brightness * 0.5 / 255 * kGamePi);
    }
    for (int life = 0; life <= 60; ++life) {
        angles.push_back(kGamePi * (life * 0.5 / 20 + 1));
    }
    ExpectWithinAnUlp(angles);
}

TEST(TrigTest, HugeAndNegativeAnglesAgreeWithTheCLibrary) {
    std::vector<double> angles = {
        1e6, 1e15, 1e22, 1e300, DBL_MAX, 0x1p1023, 0x1p52, 0x1p53 + 2,
        // Either side of where the two reductions meet.
        std::nextafter(0x1p20, 0.0), 0x1p20, std::nextafter(0x1p20, 1e300),
        // Near π/4, where the reduction starts, and multiples of π/2.
        0x1.921fb54442d18p-1, 0x1.921fb54442d19p-1, 0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1,
        0x1.921fb54442d18p+2, 0x1.921fb54442d18p+19, 3 * 0x1.921fb54442d18p+0, 710 * 0x1.921fb54442d18p+0,
        // Around the shortcut thresholds: 2^-27 for cosine, 2^-26 for sine.
        0x1p-27, std::nextafter(0x1p-27, 1.0), 0x1p-26, std::nextafter(0x1p-26, 0.0), 1e-5, 0.1,
    };
    const std::size_t count = angles.size();
    for (std::size_t i = 0; i < count; ++i) {
        angles.push_back(-angles[i]);
    }
    ExpectWithinAnUlp(angles);
}

// Exactly rounded values, from mpmath at 3,000 bits: a check that does not
// lean on the C library. The last is the double nearest a multiple of π/2,
// 2^-61.5 quarter turns from it, where glibc 2.36's cosine is 8 ulps off.
TEST(TrigTest, HugeAnglesGiveTheExactlyRoundedValues) {
    struct Case {
        double x;
        double sine;
        double cosine;
    };
    const Case cases[] = {
        {1e6, -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1},
        {0x1p20, 0x1.526ccb2fc8656p-2, 0x1.e33ada92fe2aep-1},
        {1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {1e300, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
        {0x1p1023, 0x1.205248cbdb760p-1, -0x1.a719f26c232bfp-1},
        {DBL_MAX, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
        {6381956970095103 * 0x1p797, 1, -0x1.14ae72e6ba22fp-61},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sine(c.x), c.sine) << std::hexfloat << c.x;
        EXPECT_EQ(Sine(-c.x), -c.sine) << std::hexfloat << c.x;
        EXPECT_EQ(Cosine(c.x), c.cosine) << std::hexfloat << c.x;
        EXPECT_EQ(Cosine(-c.x), c.cosine) << std::hexfloat << c.x;
    }
}

TEST(TrigTest, ZerosTinyAnglesNaNAndInfinities) {
    struct Case {
        double x;
        double sine;
        double cosine;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0},
        {-0.0, -0.0, 1.0},
        {kSubnormal, kSubnormal, 1.0},
        {-kSubnormal, -kSubnormal, 1.0},
        {0x1.8p-1050, 0x1.8p-1050, 1.0},
        {DBL_MIN, DBL_MIN, 1.0},
        {-1e-10, -1e-10, 1.0},
    };
    for (const Case& c : cases) {
        // Bit for bit: the sign of a zero included.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Sine(c.x)), std::bit_cast<std::uint64_t>(c.sine)) << c.x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Cosine(c.x)), std::bit_cast<std::uint64_t>(c.cosine)) << c.x;
    }
    for (const double x : {kNaN, -kNaN, kInfinity, -kInfinity}) {
        EXPECT_TRUE(std::isnan(Sine(x))) << x;
        EXPECT_TRUE(std::isnan(Cosine(x))) << x;
    }
}

// A zero or infinite argument gives C's exact answer (±0, ±π/4, ±π/2,
// ±3π/4, ±π) and NaN gives NaN; the rest are within an ulp.
TEST(TrigTest, ArcTangent2OverEverySignZeroAndInfinity) {
    const double values[] = {0.0, -0.0, kSubnormal, -kSubnormal, 1.0, -1.0, DBL_MAX, -DBL_MAX, kInfinity, -kInfinity, kNaN};
    for (const double y : values) {
        for (const double x : values) {
            const double ours = ArcTangent2(y, x);
            const double library = std::atan2(y, x);
            if (std::isnan(library)) {
                EXPECT_TRUE(std::isnan(ours)) << y << ", " << x;
            } else if (x == 0 || y == 0 || std::isinf(x) || std::isinf(y)) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(library)) << y << ", " << x;
            } else {
                EXPECT_LE(UlpDistance(ours, library), 1U) << y << ", " << x;
                EXPECT_EQ(std::signbit(ours), std::signbit(library)) << y << ", " << x;
            }
        }
    }
}

TEST(TrigTest, ArcTangent2OverAGrid) {
    // Magnitudes from subnormal to huge, ratios near 1 and near the
    // quotient's shortcut at 2^-60.
    std::vector<double> values = {3e-320, 1e-300, 0x1p-61, 0x1p-60, 1e-5, 0.1, 0.125, 0.5, std::nextafter(1.0, 0.0),
                                  1.0, std::nextafter(1.0, 2.0), 2.0, 3.0, 10.0, 1e5, 0x1p60, 1e300};
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(-values[i]);
    }
    for (const double y : values) {
        for (const double x : values) {
            EXPECT_LE(UlpDistance(ArcTangent2(y, x), std::atan2(y, x)), 1U) << std::hexfloat << y << ", " << x;
        }
    }
}

// SplitMix64: a fixed sequence, the same on every machine.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15U;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9U;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBU;
        return z ^ (z >> 31);
    }
    // Uniform in [-limit, limit).
    double Within(double limit) { return (static_cast<double>(Next() >> 11) * 0x1p-52 - 1) * limit; }
    // Any finite double, each binade as likely as any other.
    double AnyFinite() {
        for (;;) {
            const double x = std::bit_cast<double>(Next());
            if (std::isfinite(x)) {
                return x;
            }
        }
    }

private:
    std::uint64_t state_;
};

// 600,000 angles: the unreduced range, the game's range, the moderate
// reduction's, near multiples of π/2 (where the reduction cancels), and
// every binade of doubles. Sine is odd and cosine even, bit for bit.
TEST(TrigTest, RandomAnglesAgreeWithTheCLibrary) {
    Generator random(20261218);
    constexpr int kEach = 120000;
    std::vector<double> angles;
    angles.reserve(5 * kEach);
    for (int i = 0; i < kEach; ++i) {
        angles.push_back(random.Within(0.785));
        angles.push_back(random.Within(20));
        angles.push_back(random.Within(0x1p20));
        const double quarterTurns = static_cast<double>(random.Next() % 2000000);
        angles.push_back(quarterTurns * 0x1.921fb54442d18p+0);
        angles.push_back(random.AnyFinite());
    }
    ExpectWithinAnUlp(angles);
    int asymmetric = 0;
    for (const double x : angles) {
        if (Sine(-x) != -Sine(x) || Cosine(-x) != Cosine(x)) {
            ++asymmetric;
        }
    }
    EXPECT_EQ(asymmetric, 0);
}

// 400,000 points: any two doubles, and pairs whose ratio spans 2^-64 to
// 2^64, in every quadrant.
TEST(TrigTest, RandomArcTangentsAgreeWithTheCLibrary) {
    Generator random(1812);
    int misses = 0;
    for (int i = 0; i < 200000; ++i) {
        const double near = random.Within(1) * std::ldexp(1.0, static_cast<int>(random.Next() % 129) - 64);
        const double pairs[2][2] = {{random.AnyFinite(), random.AnyFinite()}, {near, random.Within(1)}};
        for (const auto& pair : pairs) {
            const double ours = ArcTangent2(pair[0], pair[1]);
            const double library = std::atan2(pair[0], pair[1]);
            if (UlpDistance(ours, library) > 1 && ++misses <= 5) {
                ADD_FAILURE() << "ArcTangent2(" << std::hexfloat << pair[0] << ", " << pair[1] << ") = " << ours
                              << ", C library " << library;
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

}  // namespace
