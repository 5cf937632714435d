#include "platform/pacing.h"

#include <gtest/gtest.h>

#include "platform/kit_test.h"

namespace {

constexpr double kTick = 1.0 / 60.0;

TEST(FramePacerTest, KeepsASteadySixtyHertzSchedule) {
    kit::FramePacer pacer;
    pacer.Start(0.0);
    // A fast loop asks early: each wake is one period after the last.
    for (int tick = 1; tick <= 120; ++tick) {
        EXPECT_NEAR(pacer.NextWake(tick * kTick - 0.01), tick * kTick, 1e-9);
    }
}

TEST(FramePacerTest, MakesUpASmallDelayWithoutDrift) {
    kit::FramePacer pacer;
    pacer.Start(0.0);
    // Three ticks late: the missed deadlines are due at once, then the
    // original schedule resumes, so 60 ticks still take one second.
    const double late = 4 * kTick;
    EXPECT_NEAR(pacer.NextWake(late), 1 * kTick, 1e-9);
    EXPECT_NEAR(pacer.NextWake(late), 2 * kTick, 1e-9);
    EXPECT_NEAR(pacer.NextWake(late), 3 * kTick, 1e-9);
    EXPECT_NEAR(pacer.NextWake(late), 4 * kTick, 1e-9);
    EXPECT_NEAR(pacer.NextWake(late), 5 * kTick, 1e-9);
}

TEST(FramePacerTest, ResynchronisesAfterAStall) {
    kit::FramePacer pacer;
    pacer.Start(0.0);
    // Half a second lost (a dragged window, a pause): no burst of 30 quick
    // steps; the schedule restarts from now.
    const double now = 0.5;
    EXPECT_NEAR(pacer.NextWake(now), now, 1e-9);
    EXPECT_NEAR(pacer.NextWake(now), now + kTick, 1e-9);
    EXPECT_NEAR(pacer.NextWake(now + kTick), now + 2 * kTick, 1e-9);
}

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override { KitShutdown(); }
};

TEST_F(VirtualClockTest, SixtyTicksAreOneSecond) {
    KitTestSetKeyScript(std::vector<KitKeySet>(200, 0));
    EXPECT_EQ(KitNowMs(), 0);
    KitWaitVBlank(1);
    EXPECT_EQ(KitNowMs(), 16);
    KitWaitVBlank(59);
    EXPECT_EQ(KitNowMs(), 1000);
    KitWaitVBlank(60);
    EXPECT_EQ(KitNowMs(), 2000);
}

TEST_F(VirtualClockTest, WaitEndsEarlyWhenTheWindowCloses) {
    KitTestSetKeyScript(std::vector<KitKeySet>(3, 0));
    EXPECT_EQ(KitPumpMessages(), 0);
    KitWaitVBlank(10);
    EXPECT_EQ(KitTestScriptTick(), 3);
    EXPECT_NE(KitPumpMessages(), 0);
}

TEST_F(VirtualClockTest, WaitAnyKeyWaitsForReleaseThenPress) {
    const KitKeySet z = KitKeyBit(KitKey::Z);
    KitTestSetKeyScript({z, z, 0, 0, 0, z, z, z});
    KitPumpMessages();
    KitWaitAnyKey();
    EXPECT_EQ(KitTestScriptTick(), 5);
    EXPECT_EQ(KitKeyDown(KitKey::Z), 1);
}

}  // namespace
