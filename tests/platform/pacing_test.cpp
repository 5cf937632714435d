#include "platform/pacing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit_test.h"

namespace {

constexpr double kTick = 1.0 / 60.0;

// The pacer, started at 0, asked for the next wake at each `now` in turn.
TEST(FramePacerTest, WakesOnASteadyScheduleAndResynchronisesOnlyAfterAStall) {
    struct Ask {
        double now;
        double wake;
    };
    struct Case {
        const char* what;
        std::vector<Ask> asks;
    };
    // A fast loop asks early: each wake is one period after the last.
    std::vector<Ask> early;
    for (int tick = 1; tick <= 120; ++tick) {
        early.push_back({tick * kTick - 0.01, tick * kTick});
    }
    const double late = 4 * kTick;
    // The first deadline is kTick: a stall is more than four periods past it.
    const double stall = 5 * kTick + 0.001;
    const Case cases[] = {
        {"a fast loop", early},
        // Three ticks late: the missed deadlines are due at once, then the
        // original schedule resumes, so 60 ticks still take one second.
        {"a small delay is made up without drift",
         {{late, 1 * kTick}, {late, 2 * kTick}, {late, 3 * kTick}, {late, 4 * kTick}, {late, 5 * kTick}}},
        // Just short of a stall: still made up.
        {"four periods late is still a delay", {{stall - 0.002, kTick}, {stall - 0.002, 2 * kTick}}},
        // Half a second lost (a dragged window, a pause): no burst of 30
        // quick steps; the schedule restarts from now.
        {"after a stall the schedule restarts from now",
         {{0.5, 0.5}, {0.5, 0.5 + kTick}, {0.5 + kTick, 0.5 + 2 * kTick}}},
        {"just past four periods is a stall", {{stall, stall}, {stall, stall + kTick}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::FramePacer pacer;
        pacer.Start(0.0);
        for (std::size_t i = 0; i < c.asks.size(); ++i) {
            EXPECT_NEAR(pacer.NextWake(c.asks[i].now), c.asks[i].wake, 1e-9) << "ask " << i;
        }
    }
}

// ---- which passes are drawn -------------------------------------------------

// A loop on a made-up clock: each drawn pass takes `drawnSeconds` of work,
// each skipped one `skippedSeconds`; the schedule's wakes are slept exactly.
struct LoopRun {
    int passes = 0;
    int skipped = 0;
    int longestSkipRun = 0;
    double seconds = 0.0;
};

LoopRun RunLoop(kit::FrameSchedule& schedule, int passes, double drawnSeconds, double skippedSeconds) {
    LoopRun run;
    double now = 0.0;
    schedule.Start(now);
    int skipRun = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const bool drawn = schedule.Drawing();
        now += drawn ? drawnSeconds : skippedSeconds;
        if (!drawn) {
            ++run.skipped;
            run.longestSkipRun = std::max(run.longestSkipRun, ++skipRun);
        } else {
            skipRun = 0;
        }
        const kit::FrameSchedule::Next next = schedule.EndPass(now, drawn, false);
        now = std::max(now, next.wake);
    }
    run.passes = passes;
    run.seconds = now;
    return run;
}

TEST(FrameScheduleTest, SkipsAtMostEveryOtherFrameToKeepSixtyStepsASecond) {
    struct Case {
        double drawnMs;
        int minSkipped;
        int maxSkipped;
        double minStepsPerSecond;
        double maxStepsPerSecond;
    };
    const Case cases[] = {
        {5.0, 0, 0, 59.9, 60.1},   // fast: nothing skipped, the clock paces
        {16.5, 0, 0, 59.9, 60.1},  // within the budget
        // Too slow to draw every frame, fast enough for every other.
        {20.0, 250, 300, 59.9, 60.1},
        {25.0, 299, 300, 59.9, 60.1},
        // Too slow even for every other frame: one in two is the most
        // skipped, and the game slows down.
        {40.0, 299, 300, 45.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawnMs);
        kit::FrameSchedule schedule;
        const LoopRun run = RunLoop(schedule, 600, c.drawnMs / 1000, 0.001);
        EXPECT_GE(run.skipped, c.minSkipped);
        EXPECT_LE(run.skipped, c.maxSkipped);
        EXPECT_LE(run.longestSkipRun, 1);
        EXPECT_GE(run.passes / run.seconds, c.minStepsPerSecond);
        EXPECT_LE(run.passes / run.seconds, c.maxStepsPerSecond);
    }
}

TEST(FrameScheduleTest, ASlightlyLateFrameIsMadeUpWithoutSkipping) {
    kit::FrameSchedule schedule;
    schedule.Start(0.0);
    // Half a millisecond late: the next tick comes at once on the original
    // schedule, and the next frame is drawn.
    kit::FrameSchedule::Next next = schedule.EndPass(kTick + 0.0005, true, false);
    EXPECT_NEAR(next.wake, kTick, 1e-9);
    EXPECT_TRUE(next.draw);
    // Two milliseconds late: the next frame is skipped, and only the one.
    next = schedule.EndPass(2 * kTick + 0.002, true, false);
    EXPECT_NEAR(next.wake, 2 * kTick, 1e-9);
    EXPECT_FALSE(next.draw);
    next = schedule.EndPass(2 * kTick + 0.003, false, false);
    EXPECT_NEAR(next.wake, 3 * kTick, 1e-9);
    EXPECT_TRUE(next.draw);
    // An undrawn pass that shows nothing (a pause's wait) is never late.
    next = schedule.EndPass(5 * kTick, false, false);
    EXPECT_TRUE(next.draw);
}

TEST(FrameScheduleTest, AVsyncedSwapIsTheWaitUntilItMissesABlank) {
    kit::FrameSchedule schedule;
    schedule.Start(0.0);
    // The swap returned at a blank a little after the deadline: no wait of
    // our own, and the next deadline is one period after that blank.
    kit::FrameSchedule::Next next = schedule.EndPass(kTick + 0.0003, true, true);
    EXPECT_EQ(next.wake, kTick + 0.0003);
    EXPECT_TRUE(next.draw);
    // A blank missed: the next frame is skipped and due at once.
    const double missed = 3 * kTick + 0.0003;
    next = schedule.EndPass(missed, true, true);
    EXPECT_LE(next.wake, missed);
    EXPECT_FALSE(next.draw);
    next = schedule.EndPass(missed + 0.001, false, false);
    EXPECT_LE(next.wake, missed + 0.001);
    EXPECT_TRUE(next.draw);
}

TEST(FrameScheduleTest, FastForwardDrawsEveryNthPassAndRunsTheOthersAtOnce) {
    kit::FrameSchedule schedule;
    schedule.SetFastForward(3);
    // Passes that cost nothing: three steps per tick, one in three drawn.
    const LoopRun run = RunLoop(schedule, 300, 0.0, 0.0);
    EXPECT_EQ(run.skipped, 200);
    EXPECT_NEAR(run.seconds, 100 * kTick, 1e-9);

    // Back to one: the pass after an undrawn one is drawn, and every pass
    // waits for its tick again.
    schedule.Start(0.0);
    schedule.SetFastForward(4);
    EXPECT_FALSE(schedule.EndPass(0.0, true, false).draw);
    schedule.SetFastForward(1);
    const kit::FrameSchedule::Next next = schedule.EndPass(0.0, false, false);
    EXPECT_TRUE(next.draw);
    EXPECT_NEAR(next.wake, 2 * kTick, 1e-9);
}

// ---- a browser: the host's animation frames start the passes ----------------

// The display at `hz` calls the host at its frames (the first 3 ms after
// the clock starts); each call runs the passes the schedule says are due.
// Pass costs as in RunLoop; frames that pass while a call runs get none.
struct HostRun {
    int passes = 0;
    int skipped = 0;
    // Calls whose last pass drew, and drawn passes that another pass in the
    // same call then drew over before the host showed them.
    int shown = 0;
    int overwritten = 0;
};

HostRun RunHost(double hz, double seconds, double drawnSeconds, double skippedSeconds, int fastForward = 1) {
    kit::FrameSchedule schedule;
    schedule.SetHostPaced(true);
    schedule.SetFastForward(fastForward);
    schedule.Start(0.0);
    HostRun run;
    double now = 0.0;
    for (double frame = 0; 0.003 + frame / hz < seconds; frame = std::max(frame + 1, std::ceil((now - 0.003) * hz))) {
        now = 0.003 + frame / hz;
        const double frameStart = now;
        int drawnHere = 0;
        bool lastDrawn = false;
        while (schedule.HostPassDue(frameStart)) {
            const bool drawn = schedule.Drawing();
            now += drawn ? drawnSeconds : skippedSeconds;
            drawnHere += drawn ? 1 : 0;
            lastDrawn = drawn;
            run.skipped += drawn ? 0 : 1;
            ++run.passes;
            schedule.EndPass(now, drawn, false);
        }
        run.shown += lastDrawn ? 1 : 0;
        run.overwritten += drawnHere - (lastDrawn ? 1 : 0);
    }
    return run;
}

TEST(FrameScheduleTest, AHostPacedGameKeepsSixtyStepsAtAnyDisplayRate) {
    struct Case {
        double hz;
        double drawnMs;
        int fastForward;
        int passes;  // in 10 s, give or take one tick's worth
        int minShown;
        int maxSkipped;
    };
    const Case cases[] = {
        // Every display frame shows a new step; a 59.94 Hz display now and
        // then has two steps due in one frame, and draws only the second.
        {60.0, 2.0, 1, 600, 599, 0},
        {59.94, 2.0, 1, 600, 598, 2},
        // Faster displays: some of their frames have no step due.
        {120.0, 2.0, 1, 600, 599, 0},
        {144.0, 2.0, 1, 600, 599, 0},
        // A 30 Hz display runs two steps a frame and draws the second.
        {30.0, 2.0, 1, 600, 299, 301},
        // Drawing slower than a step: every other pass skips its drawing.
        {60.0, 25.0, 1, 600, 295, 305},
        // Fast-forward: four steps a tick, the last drawn.
        {60.0, 2.0, 4, 2400, 599, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.drawnMs << " ms, x" << c.fastForward);
        const HostRun run = RunHost(c.hz, 10.0, c.drawnMs / 1000, 0.0005, c.fastForward);
        EXPECT_NEAR(run.passes, c.passes, c.fastForward);
        EXPECT_GE(run.shown, c.minShown);
        EXPECT_LE(run.skipped, c.maxSkipped);
        EXPECT_EQ(run.overwritten, 0);
    }
}

// ---- statistics ---------------------------------------------------------------

TEST(FrameStatsTest, PercentilesComeFromTenthOfAMillisecondBins) {
    kit::FrameStats stats;
    // 100 steps: 90 of 16.65 ms, 8 of 20.05 ms, 2 of 33.3 ms.
    for (int i = 0; i < 90; ++i) {
        stats.NoteStep(0.01665);
    }
    for (int i = 0; i < 8; ++i) {
        stats.NoteStep(0.02005);
    }
    stats.NoteStep(0.0333);
    stats.NoteStep(0.0333);
    stats.NoteDrawn(0.004);
    stats.NoteDrawn(0.3);  // beyond the last bin: only the maximum knows it
    stats.NoteSkipped();
    EXPECT_NEAR(stats.Steps().Percentile(0.5), 0.0167, 1e-9);
    EXPECT_NEAR(stats.Steps().Percentile(0.95), 0.0201, 1e-9);
    EXPECT_NEAR(stats.Steps().Percentile(0.99), 0.0333, 1e-9);
    EXPECT_NEAR(stats.Steps().max, 0.0333, 1e-12);
    EXPECT_NEAR(stats.Drawn().Percentile(0.99), 0.3, 1e-12);
    const std::string report = stats.Report();
    EXPECT_NE(report.find("median 16.7  p95 20.1  p99 33.3  max 33.3"), std::string::npos) << report;
    EXPECT_NE(report.find("max 300.0"), std::string::npos) << report;
    EXPECT_NE(report.find("frames skipped   1 of 100"), std::string::npos) << report;
}

// ---- the kit on a made-up real clock ----------------------------------------

class MadeUpClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes = KitTestHeadless();
        modes.virtualClock = false;
        KitTestSetModes(modes);
        KitTestUseClock([this] { return now_; }, [this](double wake) { now_ = std::max(now_, wake); });
        KitCollectFrameStats(1);
        ASSERT_EQ(KitInit(), 0);
        KitTestSetKeyScript(std::vector<KitKeySet>(1000, 0));
        KitTestOnPresent([this] {
            ++presented_;
            now_ += drawSeconds_;
        });
    }
    void TearDown() override {
        KitShutdown();
        KitCollectFrameStats(0);
    }

    // One pass as the game runs it; showing a frame takes `drawSeconds`.
    void Pass(double drawSeconds) {
        drawSeconds_ = drawSeconds;
        KitClearScreen();
        KitDrawRect(0, 0, 10, 10, KitRGB(255, 0, 0), 1);
        KitPresent();
        KitWaitVBlank(1);
    }

    double now_ = 1000.0;
    double drawSeconds_ = 0.0;
    int presented_ = 0;
};

TEST_F(MadeUpClockTest, SlowFramesAreSkippedAndTheGameKeepsItsSpeed) {
    KitTestRecord(true);
    for (int pass = 0; pass < 120; ++pass) {
        Pass(0.02048);
    }
    // 120 steps in two seconds, every other frame shown; the skipped
    // passes still ran their drawing code.
    EXPECT_NEAR(now_ - 1000.0, 2.0, 0.03);
    EXPECT_NEAR(presented_, 60, 2);
    int rects = 0;
    for (const KitOp& op : KitTestOps()) {
        rects += op.name == "KitDrawRect" ? 1 : 0;
    }
    EXPECT_EQ(rects, 120);
    KitTestRecord(false);
    const std::string report = KitFrameStatsReport();
    // The first tick, after loading, is not counted.
    EXPECT_NE(report.find("steps            119 in 2.0 s, 60.1 per second"), std::string::npos) << report;
    EXPECT_NE(report.find("frames skipped   60 of 119"), std::string::npos) << report;
    EXPECT_NE(report.find("drawn frame ms   median 20.5"), std::string::npos) << report;
}

TEST_F(MadeUpClockTest, FastFramesAreAllShownAndPacedBySleeping) {
    for (int pass = 0; pass < 60; ++pass) {
        Pass(0.004);
    }
    EXPECT_EQ(presented_, 60);
    EXPECT_NEAR(now_ - 1000.0, 1.0, 1e-6);
    EXPECT_NEAR(KitNowMs(), 1000, 1);
}

TEST_F(MadeUpClockTest, FastForwardRunsNStepsPerTick) {
    KitSetFastForward(4);
    for (int pass = 0; pass < 240; ++pass) {
        Pass(0.004);
    }
    EXPECT_EQ(presented_, 60);
    EXPECT_NEAR(now_ - 1000.0, 1.0, 0.01);
    KitSetFastForward(1);
    for (int pass = 0; pass < 10; ++pass) {
        Pass(0.004);
    }
    EXPECT_EQ(presented_, 70);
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

TEST_F(VirtualClockTest, WaitEndsEarlyWhenTheScriptRunsOut) {
    KitTestSetKeyScript(std::vector<KitKeySet>(3, 0));
    EXPECT_EQ(KitPumpMessages(), 0);
    EXPECT_EQ(KitRunEndReason(), KitRunEnd::Running);
    KitWaitVBlank(10);
    EXPECT_EQ(KitTestScriptTick(), 3);
    EXPECT_NE(KitPumpMessages(), 0);
    EXPECT_EQ(KitRunEndReason(), KitRunEnd::ScriptEnded);
    KitCloseWindow();
    EXPECT_EQ(KitRunEndReason(), KitRunEnd::WindowClosed);
}

}  // namespace

// Edges are taken at pumps, not at reads: a key counts as pressed for the
// whole pass after the pump that found it newly down, however often it is
// read, and a playback's start or end is no press of what is held.
TEST_F(VirtualClockTest, KeyEdgesAreTakenOnceAPump) {
    const KitKeySet z = KitKeyBit(KitKey::Z);
    const KitKeySet x = KitKeyBit(KitKey::X);
    KitTestSetKeyScript({z, z, 0, z | x, x, x, x});
    std::vector<int> zPressed;
    std::vector<int> xPressed;
    for (int pass = 0; pass < 4; ++pass) {
        KitPumpMessages();
        zPressed.push_back(KitKeyPressed(KitKey::Z) + KitKeyPressed(KitKey::Z));
        xPressed.push_back(KitKeyPressed(KitKey::X));
        KitWaitVBlank(1);
    }
    EXPECT_EQ(zPressed, (std::vector<int>{2, 0, 0, 2}));
    EXPECT_EQ(xPressed, (std::vector<int>{0, 0, 0, 1}));

    // X stays held on the device; the recording holds it too, then Z.
    KitPumpMessages();
    KitPlayInput({x, x | z});
    EXPECT_EQ(KitKeyPressed(KitKey::X), 0);
    KitPumpMessages();
    EXPECT_EQ(KitKeyPressed(KitKey::Z), 1);
    EXPECT_EQ(KitDeviceKeyPressed(KitKey::Z), 0);
    KitStopInputPlayback();
    EXPECT_EQ(KitKeyPressed(KitKey::X), 0);
    EXPECT_EQ(KitKeyPressed(KitKey::Z), 0);
}
