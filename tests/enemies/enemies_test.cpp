/*
 * Drives enemy spawning, movement programs and the end-of-frame step, then compares the global
 * state tables with fixed numbers. A test spawns an enemy, writes its program into the slot, runs
 * whole frames and reads the results straight out of the tables. Because those tables are shared
 * by every test and every table row, each test starts from the fixture's reset, and loops over
 * cases reset again before spawning. Within a frame, movement comes first and the clock advance
 * second, which is what fixes the frame counts and t ranges expected below.
 */
#include <cstddef>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "enemies/enemies.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/result_tally.h"

namespace {

// Float positions summed over a few hundred frames near 10^3..10^4.
constexpr float kPositionTolerance = 0.02f;
constexpr float kAngleTolerance = 1e-3f;
// A mode number no program step names; steps holding it hover.
constexpr int kHover = -1;
const Vec3 kStart = {1000, 500, 3000};

// Compares axis by axis, so a failure names the component that is off. A tolerance of 0 demands
// exact equality, which callers use for values that must not drift at all.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = kPositionTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Counts across every group, not just the one a test cares about, so a result of 0 rules out an
// explosion or trail of any sort.
int LiveParticles() {
    int live = 0;
    for (const auto& group : ParticleGroups.life) {
        for (const int life : group) {
            live += life > 0 ? 1 : 0;
        }
    }
    return live;
}

class EnemiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are zeroed before ResetNewGame runs; clearing them afterwards would wipe
        // anything the reset had written there.
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        Enemy = EnemyTable{};
        ResetNewGame();
    }

    // Spawns a kind-0 enemy at kStart flying the program (the rest of its
    // ten entries 0).
    static int Spawn(std::initializer_list<int> program, float yaw = 0, float roll = 0) {
        const int slot = SpawnEnemy(0);
        Enemy.position[slot] = kStart;
        // Yaw and roll need explicit values because SpawnEnemy leaves whatever the slot's last
        // occupant had.
        Enemy.yaw[slot] = yaw;
        Enemy.roll[slot] = roll;
        int step = 0;
        for (const int mode : program) {
            Enemy.moveProgram[slot][step++] = mode;
        }
        return slot;
    }
    // The slot's share of the game's frames: movement, then the end of
    // the frame, while it is live.
    static void RunFrames(int slot, int frames) {
        // The hit-point check stops the run once an exit mode has freed the slot, though
        // EndEnemyFrame still runs in the frame that frees it. Movement must come first: it reads
        // moveFrames before the increment, so a fresh enemy's first call sees t = 0.
        for (int f = 0; f < frames && Enemy.hitPoints[slot] > 0; ++f) {
            UpdateEnemyMovement(slot);
            EndEnemyFrame(slot);
        }
    }
};

TEST_F(EnemiesTest, EachModeMovesTurnsAndEndsAsItsFormulaSays) {
    struct Case {
        int mode;
        float spawnRoll;
        int frames;  // from t = 0
        Vec3 position;
        float yaw;
        float roll;
        int moveStep;
    };
    // Expected values are the formulas evaluated in double, independently of
    // the game code. Each program is (mode, hover), so a step that ended
    // shows moveStep 1 and then stays put. Every enemy spawns with yaw 33:
    // only modes 0, 1 and 11 to 13 write the heading.
    const Case cases[] = {
        {0, 7, 1, {895, 500, 3000}, 0, -60, 0},
        {0, 7, 60, {-2987.742f, 500, 3000}, 0, -18.1326f, 0},
        {0, 7, 120, {-3631.209f, 500, 3000}, 0, -0.00514f, 0},
        {0, 7, 121, {-3631.209f, 500, 3000}, 0, 0, 1},
        {1, 7, 120, {5631.209f, 500, 3000}, 0, 0.00514f, 0},
        {1, 7, 121, {5631.209f, 500, 3000}, 0, 0, 1},
        {2, 7, 120, {1381.950f, 500, 3000}, 33, 7, 0},
        {2, 7, 480, {1000, 500, 3000}, 33, 7, 0},
        {2, 7, 481, {1000, 500, 3000}, 33, 7, 1},
        {3, 7, 120, {618.050f, 500, 3000}, 33, 7, 0},
        {3, 7, 480, {1000, 500, 3000}, 33, 7, 0},
        {3, 7, 481, {1000, 500, 3000}, 33, 7, 1},
        {4, 5, 41, {1000, 500, 2812.964f}, 33, 5, 0},
        {4, 5, 141, {5910.131f, 500, -1335.176f}, 33, 200, 0},
        {5, 5, 141, {-3910.131f, 500, -1335.176f}, 33, -200, 0},
        {6, 0, 10, {1100, 500, 3000}, 33, 6.51322f, 0},
        {6, 0, 201, {3010, 500, 3000}, 33, 10, 0},
        {6, 0, 202, {3020, 500, 3000}, 33, 10, 1},
        {7, 0, 10, {900, 500, 3000}, 33, -6.51322f, 0},
        {7, 0, 201, {-1010, 500, 3000}, 33, -10, 0},
        {7, 0, 202, {-1020, 500, 3000}, 33, -10, 1},
        {8, 7, 1, {895, 500, 3500}, 33, 60, 0},
        {8, 7, 61, {-1337.026f, 500, 2500}, 33, 60, 0},
        {8, 7, 121, {-1037.026f, 500, 1500}, 33, 0, 0},
        {8, 7, 122, {-1032.026f, 500, 1500.343f}, 33, 0.020558f, 1},
        {9, 7, 91, {3187.026f, 500, 1792.894f}, 33, -17.5736f, 0},
        {9, 7, 121, {3037.026f, 500, 1500}, 33, 0, 0},
        {9, 7, 122, {3032.026f, 500, 1500.343f}, 33, -0.020558f, 1},
        {10, 7, 91, {1000, 500, 3000}, 33, 7, 0},
        {10, 7, 92, {1000, 500, 3000}, 33, 7, 1},
        {11, 7, 1, {1000, 500, -1500.008f}, 180, 7, 0},
        {11, 7, 31, {1000, 500, 621.313f}, 180, 7, 0},
        {11, 7, 61, {1000, 500, 1500}, 180, 7, 0},
        {11, 7, 62, {1000, 500, 1498.972f}, 180, 7, 1},
        {12, 7, 1, {1000, 500, 3000}, 180, 7, 0},
        {12, 7, 16, {1000, 500, 3000}, 127.27947f, 7, 0},
        {12, 7, 31, {1000, 500, 3000}, 0.000478f, 7, 0},
        {12, 7, 36, {1000, 500, 3000}, -10, 7, 0},
        {12, 7, 41, {1000, 500, 3000}, 0, 7, 0},
        {12, 7, 42, {1000, 500, 3000}, 0, 7, 1},
        {13, 7, 16, {1000, 500, 3000}, -127.27947f, 7, 0},
        {13, 7, 36, {1000, 500, 3000}, 10, 7, 0},
        {13, 7, 41, {1000, 500, 3000}, 0, 7, 0},
        {13, 7, 42, {1000, 500, 3000}, 0, 7, 1},
    };
    // Running n frames from a fresh spawn feeds the mode t = 0 to n - 1. Mode 0 run for 120 frames
    // stops after t = 119 with moveStep still 0; the 121st frame handles t = 120, ends the step
    // and leaves moveStep at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " after " << c.frames << " frames");
        ResetNewGame();
        const int slot = Spawn({c.mode, kHover}, 33, c.spawnRoll);
        RunFrames(slot, c.frames);
        ExpectNear(Enemy.position[slot], c.position);
        EXPECT_NEAR(Enemy.yaw[slot], c.yaw, kAngleTolerance);
        EXPECT_NEAR(Enemy.roll[slot], c.roll, kAngleTolerance);
        EXPECT_EQ(Enemy.pitch[slot], 0);
        EXPECT_EQ(Enemy.moveStep[slot], c.moveStep);
        // Holds for modes 4 and 5 too, because their longest rows stop at 141 frames, well before
        // the exit at t = 241.
        EXPECT_GT(Enemy.hitPoints[slot], 0);
    }
}

TEST_F(EnemiesTest, SlideSwayLeaveRuns121Then480Then241Frames) {
    const int slot = Spawn({0, 2, 4});
    struct Span {
        int frames = 0;
        int firstT = -1;
        int lastT = -1;
    };
    std::vector<Span> spans(3);
    int frames = 0;
    // The 2000-frame cap, far above the expected 842, keeps an enemy that never leaves from
    // hanging the test.
    while (Enemy.hitPoints[slot] > 0 && frames < 2000) {
        // The step and t are read before the frame runs, so they are the values the movement will
        // see. A step beyond the third makes at() throw instead of writing outside the vector.
        Span& span = spans.at(static_cast<std::size_t>(Enemy.moveStep[slot]));
        const int t = Enemy.moveFrames[slot];
        span.firstT = span.frames == 0 ? t : span.firstT;
        span.lastT = t;
        span.frames += 1;
        RunFrames(slot, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 121 + 480 + 241);
    // Each row is frames, first t, last t. Only the first step includes t = 0, so slide takes 121
    // frames for 0..120, while sway takes 480 for 1..480.
    const int expected[3][3] = {{121, 0, 120}, {480, 1, 480}, {241, 1, 241}};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        EXPECT_EQ(spans[static_cast<std::size_t>(step)].frames, expected[step][0]);
        EXPECT_EQ(spans[static_cast<std::size_t>(step)].firstT, expected[step][1]);
        EXPECT_EQ(spans[static_cast<std::size_t>(step)].lastT, expected[step][2]);
    }
}

TEST_F(EnemiesTest, TheFirstStepStartsAtZeroAndLaterStepsAtOne) {
    struct Case {
        const char* name;
        std::vector<int> program;
        int frames;
        float z;  // mode 11's depth in its first frame
    };
    // The 93rd frame is mode 11's first after the hold. It sees t = 1, not 0, because the step
    // change is followed by the same frame's clock advance; the two depths lie about 78 apart, far
    // beyond the tolerance.
    const Case cases[] = {
        {"first step", {11, kHover}, 1, -1500.008f},
        // Mode 10 holds for 92 frames (t = 0..91).
        {"after a hold", {10, 11, kHover}, 93, -1421.477f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        const int slot = Spawn({});
        // The program is copied entry by entry because Spawn takes an initializer_list, which
        // cannot be built from a vector.
        for (std::size_t i = 0; i < c.program.size(); ++i) {
            Enemy.moveProgram[slot][i] = c.program[i];
        }
        RunFrames(slot, c.frames);
        EXPECT_NEAR(Enemy.position[slot].z, c.z, kPositionTolerance);
    }
}

TEST_F(EnemiesTest, ExitModesFreeTheSlotWithoutPointsOrExplosion) {
    for (const int mode : {4, 5}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        ResetNewGame();
        // After a 92-frame hold, so that the exit step runs t = 1..241.
        const int slot = Spawn({10, mode, 10});
        // The hold uses t = 0..91 and the next 240 frames use t = 1..240, so the enemy is one
        // frame short of leaving.
        RunFrames(slot, 92 + 240);
        EXPECT_EQ(Enemy.moveStep[slot], 1);
        EXPECT_GT(Enemy.hitPoints[slot], 0) << "still there at t = 240";
        RunFrames(slot, 1);
        EXPECT_EQ(Enemy.hitPoints[slot], 0);
        // Freeing the slot also clears the step. Had the exit merely advanced the program, the
        // trailing hold would keep the enemy alive at step 2.
        EXPECT_EQ(Enemy.moveStep[slot], 0);
        EXPECT_EQ(ResultTally.killScore, 0);
        EXPECT_EQ(LiveParticles(), 0);
    }
}

TEST_F(EnemiesTest, ExhaustTrailLeavesTwoParticlesAFrameDriftingBack) {
    const int slot = Spawn({11, kHover});
    // Mode 11 leaves x and y alone, so the trail must show -300 and 700, but it computes z from t,
    // so the 0 given here is overwritten.
    Enemy.position[slot] = MakeVec3(-300, 700, 0);
    RunFrames(slot, 2);
    // Spawned in order: t = 0, 1/2, 1, 3/2.
    const float z[4] = {-1500.008f, -1460.739f, -1421.477f, -1382.229f};
    ASSERT_EQ(ParticleGroups.nextSlot[5], 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(::testing::Message() << "particle " << p);
        ExpectNear(ParticleGroups.position[5][p], {-300, 700, z[p]});
        ExpectNear(ParticleGroups.velocity[5][p], {0, 0, -20}, 0);
        // All four still have their full life of 20, since RunFrames updates only the enemy and
        // never ages particles.
        EXPECT_EQ(ParticleGroups.life[5][p], 20);
    }
    EXPECT_EQ(LiveParticles(), 4);
}

TEST_F(EnemiesTest, SpawnsFillTheRingAndTheHundredAndFirstReplacesSlotZero) {
    // Kinds cycle 0, 1, 2, so slot 0 starts as kind 0 and the later spawn of kind 2 visibly
    // changes both its kind and its hit points.
    for (int n = 0; n < EnemyTable::kSlots; ++n) {
        ASSERT_EQ(SpawnEnemy(n % 3), n);
    }
    // Slot 0's occupant is live and has flown a while.
    Enemy.yaw[0] = 45;
    Enemy.roll[0] = -12;
    Enemy.moveStep[0] = 3;
    Enemy.moveFrames[0] = 77;
    Enemy.attackStep[0] = 2;
    Enemy.attackFrames[0] = 19;
    // Keeps the slot live, to show that the ring replaces its oldest entry without looking for a
    // free one.
    Enemy.hitPoints[0] = 1;

    EXPECT_EQ(SpawnEnemy(2), 0);
    EXPECT_EQ(Enemy.nextSlot, 1);
    EXPECT_EQ(Enemy.hitPoints[0], 15);
    EXPECT_EQ(Enemy.kind[0], 2);
    EXPECT_EQ(Enemy.moveStep[0], 0);
    EXPECT_EQ(Enemy.moveFrames[0], 0);
    // Left for the movement modes and the attack program to overwrite.
    EXPECT_EQ(Enemy.yaw[0], 45);
    EXPECT_EQ(Enemy.roll[0], -12);
    EXPECT_EQ(Enemy.attackStep[0], 2);
    EXPECT_EQ(Enemy.attackFrames[0], 19);
    // The kinds' hit points as new-game setup gives them.
    EXPECT_EQ(Enemy.hitPoints[1], 15);
    // Slot 3 was filled with kind 3 % 3 = 0, the kind Spawn uses.
    EXPECT_EQ(Enemy.hitPoints[3], 3);
}

TEST_F(EnemiesTest, UnknownModesAndProgramsPastTheirTenthStepHover) {
    struct Case {
        const char* name;
        std::vector<int> program;
        int step;  // where the enemy stops
    };
    const Case cases[] = {
        {"mode -1", {-1}, 0},
        {"mode 14", {14}, 0},
        {"mode 1000 after a hold", {10, 1000}, 1},
        {"ten holds", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        const int slot = Spawn({}, 33, 7);
        for (std::size_t i = 0; i < c.program.size(); ++i) {
            Enemy.moveProgram[slot][i] = c.program[i];
        }
        // Long enough for ten holds: 92 frames for the first and 91 for each of the other nine,
        // 911 in all. The remaining frames run at step 10, one past the last valid program index.
        RunFrames(slot, 1500);
        EXPECT_EQ(Enemy.moveStep[slot], c.step);
        ExpectNear(Enemy.position[slot], kStart, 0);
        EXPECT_EQ(Enemy.yaw[slot], 33);
        EXPECT_EQ(Enemy.roll[slot], 7);
        EXPECT_EQ(Enemy.hitPoints[slot], 3);
        EXPECT_EQ(LiveParticles(), 0);
    }
}

TEST_F(EnemiesTest, EndOfFramePointsTheNoseAlongTheHeadingAndAdvancesBothClocks) {
    struct Case {
        float yaw;
        Vec3 forward;
    };
    // The expected noses follow (-sin yaw, 0, -cos yaw): yaw 0 looks down -z, and 90 turns toward
    // -x.
    const Case cases[] = {
        {0, {0, 0, -1}},
        {180, {0, 0, 1}},
        {90, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "yaw " << c.yaw);
        ResetNewGame();
        const int slot = Spawn({kHover}, c.yaw, 25);
        // Starts the attack clock at a different value from the movement clock's 0, so that 5 and
        // 1 afterwards show each advanced by one on its own.
        Enemy.attackFrames[slot] = 4;
        EndEnemyFrame(slot);
        ExpectNear(Enemy.forward[slot], c.forward, 1e-4f);
        // Level flight: the bank does not tilt up, which stays (0, 1, 0).
        ExpectNear(Enemy.up[slot], {0, 1, 0}, 1e-4f);
        EXPECT_EQ(Enemy.moveFrames[slot], 1);
        EXPECT_EQ(Enemy.attackFrames[slot], 5);
    }
}

}  // namespace
