/*
 * Drives the stage script through the game's global tables and checks what it leaves there: which
 * enemies appear on which frame, when a phase ends, how the boss's hit points steer the fight,
 * where the goal camera and the sky go, and how the stage finishes. The usual path is to reset the
 * world, enter a phase, plant the values that phase reads, run one or more frames and compare the
 * tables. The state is shared by all of these steps, so values are planted after the reset and
 * after EnterPhase, which would otherwise overwrite them. The long timetable test instead plays
 * from a new game up to the boss fight.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "stage/stage_script.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "state/stage_script.h"
#include "tests/app/new_game_fixture.h"

namespace {

// Leaves both clocks to the caller, so a test of a single call can plant phaseFrames or
// stageFrames and know which value the script works from.
void RunScript() { RunStageScript(GameSession.difficulty); }

// The script alone, with the clocks advanced after it as the game update
// does; nothing else in the world moves.
void ScriptFrame() {
    // The script has to run before the clocks step. It then sees a phase's clock as the last frame
    // left it, and when it advances and zeroes phaseFrames, the step below makes that 1.
    RunScript();
    GameSession.phaseFrames += 1;
    GameSession.stageFrames += 1;
}

class StageScriptTest : public NewGameFixture {
protected:
    void SetUp() override {
        // The rig is cleared before the base set-up, so anything that set-up writes into it stays.
        CameraRig = CameraRigTable{};
        NewGameFixture::SetUp();
    }

    // Puts the stage at the first frame of a phase other than 0, as an
    // advance leaves it.
    static void EnterPhase(std::int32_t phase) {
        GameSession.phase = phase;
        // An advance zeroes the clock and the same frame then steps it to 1, so the first call in
        // a later phase sees 1. Starting from 0 would make each timed phase seem one frame too
        // long.
        GameSession.phaseFrames = 1;
        StageScript.counter = 0;
    }
};

// StageScriptTest already brings in testing::Test, so only the parameter interface is added here;
// TestWithParam would add a second Test base. The parameter is the difficulty.
class StageTimetableTest : public StageScriptTest, public ::testing::WithParamInterface<int> {};

using Program = std::array<std::int32_t, 10>;

// One enemy as the script writes it right after spawning.
struct Spawned {
    std::int32_t phase;
    // The value of phaseFrames that the script saw in the call that spawned the enemy, before the
    // clock stepped.
    std::uint32_t t;
    std::int32_t kind;
    Vec3 position;
    // The three programs are compared over all ten values. A row that lists fewer is filled up
    // with zeros, so {60, 30} also demands eight zeros after it.
    Program move;
    Program attack;
    Program lengths;
    // -1: left as the spawn left it.
    std::int32_t attackClock = -1;
};

// Values not listed are zero, and the zeros count in the comparison: something left behind in the
// tail of an enemy's row fails the test.
constexpr Program kSlideRight{0, 2, 4};
constexpr Program kSlideLeft{1, 3, 5};
constexpr Program kSwoopRight{8, 10, 10, 10, 10, 5};
constexpr Program kSwoopLeft{9, 10, 10, 10, 10, 4};
constexpr Program kCornerLeft{1, 2, 2, 4};
constexpr Program kCornerRight{0, 3, 3, 5};
// Nine values with six 10s, so the tenth is zero. The forms without the 6 in their names have
// seven 10s and fill the whole row.
constexpr Program kBehindRight6{11, 12, 10, 10, 10, 10, 10, 10, 5};
constexpr Program kBehindLeft6{11, 13, 10, 10, 10, 10, 10, 10, 4};
constexpr Program kBehindRight{11, 12, 10, 10, 10, 10, 10, 10, 10, 5};
constexpr Program kBehindLeft{11, 13, 10, 10, 10, 10, 10, 10, 10, 4};
// The same as kBehindRight but for its last value, which is 4 instead of 5; the next one swaps the
// ends the other way.
constexpr Program kBehindRightExitLeft{11, 12, 10, 10, 10, 10, 10, 10, 10, 4};
constexpr Program kBehindLeftExitRight{11, 13, 10, 10, 10, 10, 10, 10, 10, 5};

// The stage's 53 small enemies in spawn order (slots 0..52), the same on
// every difficulty.
const std::vector<Spawned>& Timetable() {
    // Built once, on the first call. Rows are matched to slots by index, so two enemies of one
    // frame must stand in the order they are spawned. The row {6, 300, 1, {-500, 200, -1500},
    // kBehindLeft, {2}, {60}, 5} is an enemy of kind 1 that appears in phase 6 at clock 300 with
    // its attack clock preset to 5.
    static const std::vector<Spawned> table = {
        {0, 120, 0, {5000, 800, 1500}, kSlideRight, {6}, {60}},
        {0, 120, 0, {-5000, 800, 1500}, kSlideLeft, {6}, {60}},
        {0, 130, 0, {5000, 500, 1500}, kSlideRight, {6}, {60}},
        {0, 130, 0, {-5000, 500, 1500}, kSlideLeft, {6}, {60}},
        {1, 30, 0, {3300, 200, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 60, 0, {3100, 300, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 90, 0, {2900, 200, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 120, 0, {2700, 300, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 150, 0, {2500, 200, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 180, 0, {2300, 300, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 210, 0, {2100, 200, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 240, 0, {1900, 300, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 270, 0, {1700, 200, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {1, 300, 0, {1500, 300, 1500}, kSwoopRight, {7, 6}, {60, 30}},
        {2, 30, 0, {-3300, 700, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 60, 0, {-3100, 600, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 90, 0, {-2900, 700, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 120, 0, {-2700, 600, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 150, 0, {-2500, 700, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 180, 0, {-2300, 600, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 210, 0, {-2100, 700, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 240, 0, {-1900, 600, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 270, 0, {-1700, 700, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {2, 300, 0, {-1500, 600, 1500}, kSwoopLeft, {7, 6}, {60, 30}},
        {3, 15, 1, {-3700, 700, 1500}, kCornerLeft, {2}, {60}},
        {3, 30, 1, {3700, 100, 1500}, kCornerRight, {2}, {60}},
        {3, 105, 1, {3700, 700, 1500}, kCornerRight, {2}, {60}},
        {3, 120, 1, {-3700, 100, 1500}, kCornerLeft, {2}, {60}},
        {6, 10, 0, {250, 500, -1500}, kBehindRight6, {6, 7}, {30, 30}},
        {6, 10, 0, {-250, 500, -1500}, kBehindLeft6, {7, 6}, {30, 30}},
        {6, 133, 0, {750, 500, -1500}, kBehindRight6, {6, 7}, {30, 30}},
        {6, 133, 0, {-750, 500, -1500}, kBehindLeft6, {7, 6}, {30, 30}},
        {6, 256, 0, {1250, 500, -1500}, kBehindRight6, {6, 7}, {30, 30}},
        {6, 256, 0, {-1250, 500, -1500}, kBehindLeft6, {7, 6}, {30, 30}},
        {6, 300, 1, {500, 200, -1500}, kBehindRight, {2}, {60}, 0},
        {6, 300, 1, {-500, 200, -1500}, kBehindLeft, {2}, {60}, 5},
        {6, 300, 1, {500, 800, -1500}, kBehindRight, {2}, {60}, 10},
        {6, 300, 1, {-500, 800, -1500}, kBehindLeft, {2}, {60}, 15},
        {6, 380, 1, {1000, 200, -1500}, kBehindRight, {2}, {60}, 0},
        {6, 380, 1, {-1000, 200, -1500}, kBehindLeft, {2}, {60}, 5},
        {6, 380, 1, {1000, 800, -1500}, kBehindRight, {2}, {60}, 10},
        {6, 380, 1, {-1000, 800, -1500}, kBehindLeft, {2}, {60}, 15},
        {7, 10, 2, {-1000, 700, -1500}, kBehindRightExitLeft, {4}, {60}},
        {7, 40, 2, {-500, 700, -1500}, kBehindRightExitLeft, {4}, {60}},
        {7, 70, 2, {0, 700, -1500}, kBehindRightExitLeft, {4}, {60}},
        {7, 100, 2, {500, 700, -1500}, kBehindRightExitLeft, {4}, {60}},
        {7, 110, 2, {-750, 300, -1500}, kBehindLeftExitRight, {4}, {60}},
        {7, 140, 2, {-250, 300, -1500}, kBehindLeftExitRight, {4}, {60}},
        {7, 170, 2, {250, 300, -1500}, kBehindLeftExitRight, {4}, {60}},
        {7, 200, 2, {750, 300, -1500}, kBehindLeftExitRight, {4}, {60}},
        {8, 10, 1, {-500, 500, -1500}, kBehindRightExitLeft, {2}, {60}},
        {8, 40, 1, {0, 500, -1500}, kBehindRightExitLeft, {2}, {60}},
        {8, 70, 1, {500, 500, -1500}, kBehindRightExitLeft, {2}, {60}},
    };
    return table;
}

// Copies a plain array into a std::array, which == compares value by value. Two plain arrays would
// be compared by address. The parameter accepts only arrays of exactly ten values, so a change of
// the tables' width stops the build here.
Program Row(const std::int32_t (&row)[10]) {
    Program program{};
    for (int i = 0; i < 10; ++i) {
        program[static_cast<std::size_t>(i)] = row[i];
    }
    return program;
}

TEST_P(StageTimetableTest, EveryWaveSpawnsOnItsFrameAndTheBossFightBeginsAtFrame4847) {
    // Chosen before the reset, so a new game that looks at the difficulty sees this one. RunScript
    // reads it again on each frame.
    GameSession.difficulty = static_cast<std::uint16_t>(GetParam());
    ResetNewGame();
    // A marker no spawn writes, to tell a preset clock from a kept one.
    for (std::int32_t& clock : Enemy.attackFrames) {
        // Zero would not do as the marker, because the script presets some clocks to 0, as in the
        // first row of each group of four in phase 6.
        clock = -7;
    }
    std::vector<Spawned> seen;
    while (GameSession.phase < kFirstBossFightPhase) {
        // The run should take 4847 frames; the limit ends the test if a phase never finishes.
        ASSERT_LT(GameSession.stageFrames, 6000);
        // Phase and clock are noted before the call, because a call can both spawn and advance.
        // The enemy in slot 13 comes at clock 300 of phase 1, which is also that phase's last
        // frame: afterwards the tables already say phase 2, clock 1.
        const std::int32_t phase = GameSession.phase;
        const std::uint32_t t = GameSession.phaseFrames;
        const int before = Enemy.nextSlot;
        ScriptFrame();
        // The slots handed out by this call run from the old nextSlot up to the new one. That
        // works because the 53 spawns of the run take rising slots from 0 on.
        for (int slot = before; slot < Enemy.nextSlot; ++slot) {
            // A clock that still holds the marker is recorded as -1, the default in Spawned, so
            // table rows without a last value mean that the script did not touch the clock.
            seen.push_back({phase, t, Enemy.kind[slot], Enemy.position[slot], Row(Enemy.moveProgram[slot]),
                            Row(Enemy.attackProgram[slot]), Row(Enemy.attackLength[slot]),
                            Enemy.attackFrames[slot] == -7 ? -1 : Enemy.attackFrames[slot]});
            EXPECT_EQ(Enemy.hitPoints[slot], Enemy.hitPointsByKind[Enemy.kind[slot]]);
        }
    }
    // The sum of the phases before the fight: 501 + 300 + 540 + 800 + 501 + 151 + 701 + 401 + 701
    // + 251 = 4847. A change to the length of any of them has to be made here and in the timed
    // phases test.
    EXPECT_EQ(GameSession.stageFrames, 4847);
    EXPECT_EQ(GameSession.phaseFrames, 1u);

    const std::vector<Spawned>& expected = Timetable();
    // Must stop the test on a mismatch, since the loop below reads seen by the indices of
    // expected.
    ASSERT_EQ(seen.size(), expected.size());
    std::array<int, 3> kinds{};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(seen[i].phase, expected[i].phase);
        EXPECT_EQ(seen[i].t, expected[i].t);
        EXPECT_EQ(seen[i].kind, expected[i].kind);
        ExpectNear(seen[i].position, expected[i].position);
        EXPECT_EQ(seen[i].move, expected[i].move);
        EXPECT_EQ(seen[i].attack, expected[i].attack);
        EXPECT_EQ(seen[i].lengths, expected[i].lengths);
        EXPECT_EQ(seen[i].attackClock, expected[i].attackClock);
        kinds[static_cast<std::size_t>(seen[i].kind)] += 1;
    }
    // By phase, kind 0 has 4 + 10 + 10 + 6, kind 1 has 4 + 8 + 3 and kind 2 has 8, which makes the
    // 53.
    EXPECT_EQ(kinds, (std::array<int, 3>{30, 15, 8}));
}

INSTANTIATE_TEST_SUITE_P(Difficulties, StageTimetableTest, ::testing::Values(0, 1, 2));

// Timed phases: how many frames each lasts, from its first frame.
TEST_F(StageScriptTest, TimedPhasesLastTheirFrames) {
    struct Case {
        std::int32_t phase;
        int frames;
    };
    // The clock starts at 1, so a length is also the clock value at which the phase ends: phase 1
    // ends in the call that sees 300. Phases 10, 12, 14, 15 and 16 are absent because hit points
    // end them, not time.
    const Case cases[] = {{1, 300}, {2, 540}, {3, 800}, {4, 501}, {5, 151}, {6, 701},
                          {7, 401}, {8, 701}, {9, 251}, {11, 450}, {13, 320}, {17, 181}, {18, 151}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        ResetNewGame();
        // A boss with hit points left keeps phases 11 and 13 on their timers; below zero they
        // would jump to the ending.
        BossUnit.hitPoints[0] = 500;
        StageScript.threshold = 0;
        EnterPhase(c.phase);
        int frames = 0;
        // A phase that never ends stops at 2000 frames and fails the comparison below instead of
        // hanging.
        while (GameSession.phase == c.phase && frames < 2000) {
            ScriptFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(GameSession.phase, c.phase + 1);
        EXPECT_EQ(GameSession.phaseFrames, 1u);
        EXPECT_EQ(StageScript.counter, 0);
    }
    // Phase 0 starts at 0 and ends on its 501st frame.
    ResetNewGame();
    int frames = 0;
    // The calls see clocks 0 to 500, which makes 501 frames; the later phases lose the one at 0.
    while (GameSession.phase == 0) {
        ScriptFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 501);
}

// The fight phases end on the frame the boss's hit points are below the
// threshold, each leaving the next its own threshold and a level sky.
TEST_F(StageScriptTest, FightPhasesEndBelowTheirThreshold) {
    struct Case {
        std::int32_t phase;
        std::int16_t threshold;
        std::int16_t thresholdAfter;
    };
    // Phases 10 and 12 leave the threshold alone, because the banking turn after each of them
    // lowers it. Phases 14 and 15 have no turn after them and take off the 200 themselves: 367 -
    // 200 = 167, then 167 - 200 = -33.
    const Case cases[] = {{10, 767, 767}, {12, 567, 567}, {14, 367, 167}, {15, 167, -33}, {16, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        // Hit points equal to the threshold keep the phase going and one less ends it. The + 0
        // turns the std::int16_t into an int, so that both list items have the same type, as the
        // loop needs.
        for (const int hitPoints : {c.threshold + 0, c.threshold - 1}) {
            ResetNewGame();
            EnterPhase(c.phase);
            StageScript.threshold = c.threshold;
            // These values and the sideways sky below differ from what an ending phase must leave,
            // so a reset that is skipped shows up.
            StageScript.scratch = 3;
            StageScript.orbitPitch = 4;
            CameraRig.skyForward = MakeVec3(1, 0, 0);
            BossUnit.hitPoints[0] = hitPoints;
            ScriptFrame();
            const bool ends = hitPoints < c.threshold;
            EXPECT_EQ(GameSession.phase, ends ? c.phase + 1 : c.phase);
            if (!ends) {
                continue;
            }
            EXPECT_EQ(StageScript.threshold, c.thresholdAfter);
            ExpectNear(CameraRig.skyForward, MakeVec3(0, 0, 1));
            if (c.phase == 10 || c.phase == 12) {
                EXPECT_EQ(StageScript.scratch, 0);
                EXPECT_EQ(StageScript.orbitPitch, 0);
            }
            // The boss goes into this frame with -1 hit points, and the script brings them back to
            // 0 as the phase ends.
            if (c.phase == 16) {
                EXPECT_EQ(BossUnit.hitPoints[0], 0);
            }
        }
    }
}

TEST_F(StageScriptTest, ThresholdsFollowTheBossThroughTheFight) {
    // Phase 9 sets the first threshold 200 below the hit points the boss
    // has when it ends; each banking turn lowers it by 200.
    EnterPhase(9);
    // The last frame of phase 9, so one call is enough to end it and set the threshold: 967 - 200
    // = 767.
    GameSession.phaseFrames = 251;
    BossUnit.hitPoints[0] = 967;
    ScriptFrame();
    EXPECT_EQ(GameSession.phase, 10);
    EXPECT_EQ(StageScript.threshold, 767);
    // No reset between the rounds: the threshold carries over from phase 9 and goes 767, 567, 367.
    // The boss keeps its 967 hit points, so the turns run out by time.
    for (const auto& [phase, length, after] : {std::array{11, 450, 567}, std::array{13, 320, 367}}) {
        EnterPhase(phase);
        GameSession.phaseFrames = static_cast<std::uint32_t>(length);
        ScriptFrame();
        EXPECT_EQ(GameSession.phase, phase + 1);
        EXPECT_EQ(StageScript.threshold, after);
    }
}

TEST_F(StageScriptTest, DestroyingTheBossDuringABankingTurnGoesStraightToTheEnding) {
    for (const std::int32_t phase : {11, 13}) {
        ResetNewGame();
        EnterPhase(phase);
        // Well inside both turns, which last 450 and 320 frames, so only the boss's hit points can
        // end the phase in this call.
        GameSession.phaseFrames = 100;
        BossUnit.hitPoints[0] = -1;
        StageScript.counter = 5;
        ScriptFrame();
        EXPECT_EQ(GameSession.phase, kEndingPhase);
        EXPECT_EQ(GameSession.phaseFrames, 1u);
        EXPECT_EQ(StageScript.counter, 0);
    }
}

TEST_F(StageScriptTest, BossBonusCountsDownFromTheFightToTheFirstEndingFrame) {
    const std::int32_t phases[] = {0, 5, 9, 10, 11, 16, 17, 18, 19, kEndingPhase};
    // Read in step with phases. Phase 19 is what phase 18 leads to, so it is the first ending
    // frame and still costs a point. That frame changes the phase to kEndingPhase, and from then
    // on the bonus stands still.
    const int drops[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0};
    for (std::size_t i = 0; i < std::size(phases); ++i) {
        SCOPED_TRACE(phases[i]);
        ResetNewGame();
        EnterPhase(phases[i]);
        BossUnit.hitPoints[0] = 500;
        StageScript.threshold = 0;
        ResultTally.bossBonus = 5;
        ScriptFrame();
        EXPECT_EQ(ResultTally.bossBonus, 5 - drops[i]);
    }
    // No floor.
    ResetNewGame();
    EnterPhase(10);
    BossUnit.hitPoints[0] = 1000;
    StageScript.threshold = 767;
    ResultTally.bossBonus = 0;
    ScriptFrame();
    EXPECT_EQ(ResultTally.bossBonus, -1);
}

// Any phase outside 0..18 is the ending: a 60-frame hold, then the fade
// from 255 in steps of 4; the stage ends on the 124th frame.
TEST_F(StageScriptTest, TheEndingHoldsFadesAndEndsTheStage) {
    // 19 is how the ending is reached from phase 18, and 12345 stands for any other number outside
    // the timetable.
    for (const std::int32_t phase : {19, kEndingPhase, 12345}) {
        SCOPED_TRACE(phase);
        ResetNewGame();
        GameSession.stage = 1;
        EnterPhase(phase);
        BossUnit.state[0] = 2;
        CameraRig.skyOffset = MakeVec3(0, 0, 100);
        CameraRig.skyForward = MakeVec3(0, 0, 1);
        GameSession.fadeLevel = 255;
        int frames = 0;
        while (GameSession.stage == 1 && frames < 1000) {
            ScriptFrame();
            ++frames;
            // Holds from the first frame on: whatever number the phase had, the script replaces it
            // with kEndingPhase.
            EXPECT_EQ(GameSession.phase, kEndingPhase);
            EXPECT_EQ(BossUnit.state[0], 0);
            if (frames == 60) {
                EXPECT_EQ(GameSession.fadeLevel, 255);
            }
            if (frames == 61) {
                EXPECT_EQ(GameSession.fadeLevel, 251);
            }
        }
        // The first 60 frames hold 255. Then 63 steps of 4 leave 255 - 252 = 3, and the 64th
        // reaches the floor of 0 and ends the stage: 60 + 64 = 124.
        EXPECT_EQ(frames, 124);
        EXPECT_EQ(GameSession.fadeLevel, 0);
        EXPECT_EQ(GameSession.phaseFrames, 1u);
        // The sky moves one unit along skyForward on each of the 124 frames, the held ones
        // included: 100 + 124 = 224.
        ExpectNear(CameraRig.skyOffset, MakeVec3(0, 0, 224));
    }
}

TEST_F(StageScriptTest, PhaseFourClearsEveryBulletWithAFlashAndPhaseSixWithout) {
    for (int slot = 0; slot < EnemyBulletTable::kSlots; ++slot) {
        // Every other slot is live, and each position carries its slot number, so a flash can be
        // traced back to the bullet slot it marks.
        EnemyBullet.alive[slot] = slot % 2;
        EnemyBullet.position[slot] = MakeVec3(static_cast<float>(slot), 0, 0);
    }
    EnterPhase(4);
    // Phase 4 ends in the call that sees 501, so the first call below must leave the bullets alone
    // and the second must clear them.
    GameSession.phaseFrames = 500;
    ScriptFrame();
    EXPECT_EQ(GameSession.phase, 4);
    EXPECT_EQ(EnemyBullet.alive[1], 1);
    ScriptFrame();
    EXPECT_EQ(GameSession.phase, 5);
    for (const std::int32_t alive : EnemyBullet.alive) {
        ASSERT_EQ(alive, 0);
    }
    // One flash for every slot, live or not, in slot order: the 1000 wrap
    // the 500-slot group twice and the last one marks slot 999.
    EXPECT_EQ(LiveParticles(2), 500);
    // The slot written last is the one before nextSlot. Adding kSlots first keeps the sum from
    // going negative when nextSlot has wrapped to 0: (0 + 500 - 1) % 500 = 499.
    const int last = (ParticleGroups.nextSlot[2] + ParticleGroupsTable::kSlots - 1) % ParticleGroupsTable::kSlots;
    EXPECT_EQ(ParticleGroups.life[2][last], 10);
    ExpectNear(ParticleGroups.position[2][last], MakeVec3(999, 0, 0));

    ResetNewGame();
    EnemyBullet.alive[3] = 1;
    EnterPhase(6);
    ScriptFrame();
    EXPECT_EQ(EnemyBullet.alive[3], 0);
    EXPECT_EQ(LiveParticles(2), 0);
}

// The goal camera of each phase, with the fighter at (300, 1000, 0) and the
// boss at (0, 500, 3000).
TEST_F(StageScriptTest, EachPhaseAimsTheGoalCamera) {
    const Vec3 chase{180, 900, -700};
    struct Case {
        std::int32_t phase;
        Vec3 eye;
        float yaw;
        float pitch;
        std::int32_t fromAngles;  // -1: left as it was (2 here)
    };
    // Phases 5, 9, 11 and 13 are missing because they look at the boss instead of using fixed
    // angles; the next test covers them.
    const Case cases[] = {
        {0, chase, 0, -20, -1},   {1, chase, 20, -20, -1}, {2, {180, 0, -700}, -20, 30, -1},
        {3, chase, 0, -20, -1},   {4, {180, 900, 1000}, 180, -20, -1}, {6, chase, 0, -20, 1},
        {7, chase, 0, -20, -1},   {8, chase, 0, -20, -1},  {10, chase, 0, -20, 1},
        {12, chase, 0, -20, 1},   {14, chase, 0, -20, 1},  {15, chase, 0, -20, 1},
        {16, chase, 0, -20, 1},   {17, chase, 0, -20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        ResetNewGame();
        EnterPhase(c.phase);
        BossUnit.hitPoints[0] = 1000;
        PlayerShip.position = MakeVec3(300, 1000, 0);
        // A value that no phase writes here, so a flag left alone can be told from one set to 1.
        CameraRig.goalFromAngles = 2;
        RunScript();
        ExpectNear(CameraRig.goalEye, c.eye);
        EXPECT_FLOAT_EQ(CameraRig.goalYaw, c.yaw);
        EXPECT_FLOAT_EQ(CameraRig.goalPitch, c.pitch);
        EXPECT_EQ(CameraRig.goalFromAngles, c.fromAngles == -1 ? 2 : c.fromAngles);
    }
}

// The direction comes from the previous eye to the boss where it has flown
// this frame; the eye moves afterwards.
TEST_F(StageScriptTest, WatchingPhasesLookAtTheBossFromTheLastEye) {
    for (const std::int32_t phase : {5, 9, 11, 13}) {
        SCOPED_TRACE(phase);
        ResetNewGame();
        EnterPhase(phase);
        BossUnit.hitPoints[0] = 1000;
        PlayerShip.position = MakeVec3(300, 1000, 0);
        BossUnit.position[0] = MakeVec3(0, 500, 3000);
        const Vec3 lastEye = MakeVec3(0, 100, 0);
        // The goal eye holds the last frame's eye until the script overwrites it, so this is how
        // the test chooses where the look starts.
        CameraRig.goalEye = lastEye;
        CameraRig.goalYaw = 7;
        CameraRig.goalFromAngles = 1;
        RunScript();
        // Worked out after the call, because the script may have moved the boss and the direction
        // has to match its new position.
        const Vec3 look = KitNormalize(SubVec3(BossUnit.position[0], lastEye));
        // Phase 5 stands 300 units back along the look from the point (200, 1166.67, 0); the other
        // three use the same eye as the chase phases above.
        const Vec3 eye = phase == 5 ? SubVec3(MakeVec3(200, 1000.0f * 2 / 3 + 500, 0), ScaleVec3(look, 300))
                                    : MakeVec3(180, 900, -700);
        EXPECT_EQ(CameraRig.goalFromAngles, 0);
        ExpectNear(CameraRig.goalForward, look);
        ExpectNear(CameraRig.goalEye, eye, 1e-2f);
        EXPECT_EQ(CameraRig.goalYaw, 7);
    }
}

TEST_F(StageScriptTest, TheSkyDriftsAheadThenFliesOnAlongItsDirection) {
    // Phases 0..10 place the sky by the stage clock; phase 0 also levels it.
    EnterPhase(3);
    GameSession.stageFrames = 1234;
    CameraRig.skyYaw = 5;
    RunScript();
    ExpectNear(CameraRig.skyOffset, MakeVec3(0, 500, 1234));
    EXPECT_EQ(CameraRig.skyYaw, 5);
    // Set by hand, because EnterPhase would start the clock at 1 and phase 0 starts at 0.
    GameSession.phase = 0;
    GameSession.phaseFrames = 0;
    RunScript();
    EXPECT_EQ(CameraRig.skyYaw, 0);
    EXPECT_EQ(CameraRig.skyPitch, 0);

    // The later phases add skyForward to the offset every frame.
    for (const std::int32_t phase : {12, 14, 15, 16, 17, 18}) {
        SCOPED_TRACE(phase);
        ResetNewGame();
        EnterPhase(phase);
        BossUnit.hitPoints[0] = 1000;
        StageScript.threshold = 0;
        CameraRig.skyOffset = MakeVec3(1, 2, 3);
        // Pointing up instead of ahead shows that the script adds this vector and does not simply
        // move the sky along z.
        CameraRig.skyForward = MakeVec3(0, 1, 0);
        RunScript();
        ExpectNear(CameraRig.skyOffset, MakeVec3(1, 3, 3));
    }
}

TEST_F(StageScriptTest, NewGameZeroesTheScriptsVariables) {
    StageScript.counter = 4;
    StageScript.threshold = -33;
    StageScript.scratch = 2;
    StageScript.aimPoint = MakeVec3(1, 2, 3);
    StageScript.orbitRadius = 3000;
    ResetNewGame();
    EXPECT_EQ(StageScript.counter, 0);
    EXPECT_EQ(StageScript.threshold, 0);
    EXPECT_EQ(StageScript.scratch, 0);
    ExpectNear(StageScript.aimPoint, MakeVec3(0, 0, 0));
    EXPECT_EQ(StageScript.orbitRadius, 0);
}

TEST(FillProgramTest, StoresTheTenValuesInOrder) {
    // Filled with a value the list does not contain, so a slot that FillProgram skips stays
    // visible.
    std::int32_t row[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(FillProgram(row, {11, 12, 10, 10, 10, 10, 10, 10, 10, 5}), 10);
    const std::int32_t expected[10] = {11, 12, 10, 10, 10, 10, 10, 10, 10, 5};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(row[i], expected[i]);
    }
}

}  // namespace
