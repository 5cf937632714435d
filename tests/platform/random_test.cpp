/*
 * Starts the kit headless for each test, seeds its generator and checks KitRandom(max) from the
 * outside. Known output for a known seed comes first, then replay after reseeding, then the range
 * 0 to max. A max of zero or less must give 0.
 */
#include <array>
#include <climits>

#include <gtest/gtest.h>

#include "platform/kit_test.h"

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override { KitShutdown(); }
};

TEST_F(RandomTest, MatchesThePublishedPcg32Sequence) {
    // PCG32 seeded with 42 on stream 54; KitRandom(INT_MAX) keeps the low
    // 31 bits of each output.
    constexpr std::array<std::uint32_t, 6> published = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                         0x83d2f293, 0xbfa4784b, 0xcbed606e};
    KitSeedRandom(42);
    for (const std::uint32_t value : published) {
        EXPECT_EQ(static_cast<std::uint32_t>(KitRandom(INT_MAX)), value & 0x7FFFFFFFU);
    }
}

TEST_F(RandomTest, SameSeedSameSequence) {
    KitSeedRandom(7);
    std::array<int, 50> first{};
    for (int& value : first) {
        value = KitRandom(359);
    }
    // Draws from another seed in between move the generator on, so the replay below passes only if
    // reseeding puts it back completely.
    KitSeedRandom(123);
    KitRandom(1000);
    KitSeedRandom(7);
    for (const int value : first) {
        EXPECT_EQ(KitRandom(359), value);
    }
}

TEST_F(RandomTest, CoversZeroToMaxInclusiveEvenly) {
    KitSeedRandom(1);
    std::array<int, 4> counts{};
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        const int value = KitRandom(3);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 3);
        ++counts[static_cast<std::size_t>(value)];
    }
    // 40000 draws over 4 values give about 10000 apiece, with 1000 either way allowed.
    for (const int count : counts) {
        EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
    }
}

TEST_F(RandomTest, NonPositiveMaxGivesZero) {
    for (const int max : {0, -1, INT_MIN}) {
        EXPECT_EQ(KitRandom(max), 0);
    }
}

}  // namespace
