#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "stage/boss_flight.h"
#include "stage/stage_difficulty.h"
#include "state/boss_unit.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/stage_script.h"
#include "tests/app/new_game_fixture.h"

namespace {

// Positions summed over a few hundred float steps of up to 10^4.
constexpr float kPositionTolerance = 0.05f;
constexpr int kExhaust = 4;
constexpr int kExplosion = 3;
// A value the phase's keys leave alone at that point of the table.
constexpr float kUnwritten = NAN;

void ExpectKey(float actual, float expected, const char* name) {
    if (!std::isnan(expected)) {
        EXPECT_NEAR(actual, expected, 2e-3f) << name;
    }
}

Vec3& BossAt() { return BossUnit.position[0]; }

// Particles the group received since its ring cursor read `before`; rings
// hold 500, far more than one frame spawns.
int SpawnedSince(int group, int before) {
    return (ParticleGroups.nextSlot[group] - before + ParticleGroupsTable::kSlots) % ParticleGroupsTable::kSlots;
}

// A new Normal game whose script has just entered `phase`: the first frame
// of every phase but 0 sees phaseFrames 1.
class BossFlightTest : public NewGameFixture {
protected:
    static void EnterPhase(std::int32_t phase) {
        GameSession.phase = phase;
        GameSession.phaseFrames = 1;
        StageScript.counter = 0;
    }
    // Frames of the phase as the game runs them: the boss's step, then the
    // clocks. `each` sees the frame's t after the step.
    static void Run(int frames, const std::function<void()>& step,
                    const std::function<void(std::uint32_t)>& each = nullptr) {
        for (int f = 0; f < frames; ++f) {
            step();
            if (each) {
                each(GameSession.phaseFrames);
            }
            GameSession.phaseFrames += 1;
            GameSession.frameCounter += 1;
        }
    }
    // Runs the phase up to and including frame t = last.
    static void RunThrough(std::uint32_t last, const std::function<void()>& step) {
        while (GameSession.phaseFrames <= last) {
            Run(1, step);
        }
    }
};

TEST_F(BossFlightTest, FollowStepIsCappedOnlyToTheRightAndUpward) {
    struct Case {
        Vec3 offset;  // boss minus target
        float k;
        float cap;
        Vec3 step;
        float roll;
        float pitch;
    };
    const Case cases[] = {
        {{400, 0, 0}, 20, 10, {-20, 0, 0}, -4, 0},        // left: the full 1/20
        {{-400, 0, 0}, 20, 10, {10, 0, 0}, 4, 0},         // right: capped at 10
        {{-4000, 0, 0}, 20, 10, {10, 0, 0}, 20, 0},       // bank caps at 20 past a step of 100
        {{4000, 0, 0}, 20, 10, {-200, 0, 0}, -40, 0},     // a steep left bank is not capped
        {{0, 400, 0}, 20, 10, {0, -20, 0}, 0, 4},         // down: the full step
        {{0, -400, 0}, 20, 10, {0, 10, 0}, 0, -4},        // up: capped
        {{0, -3000, 0}, 20, 10, {0, 10, 0}, 0, -20},      // pitch caps at -20
        {{-400, -400, 0}, 10, 15, {15, 15, 0}, 8, -8},    // the later fight's pace
        {{300, 0, 777}, 10, 15, {-30, 0, 0}, -6, 0},      // depth is not followed
    };
    const Vec3 target = MakeVec3(100, 500, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << " k " << c.k);
        const Vec3 start = AddVec3(target, c.offset);
        BossAt() = start;
        FollowStep(target, c.k, c.cap);
        ExpectNear(SubVec3(BossAt(), start), c.step);
        EXPECT_NEAR(BossUnit.roll[0], c.roll, 1e-4f);
        EXPECT_NEAR(BossUnit.pitch[0], c.pitch, 1e-4f);
        // The y step, uncapped, is what the script keeps.
        EXPECT_NEAR(StageScript.scratch, -c.offset.y / c.k, 1e-4f);
    }
}

TEST_F(BossFlightTest, FlyByDoesNothingBeforeFrameTenThenClosesInFromBehind) {
    EnterPhase(4);
    const Vec3 parked = MakeVec3(1, 2, 3);
    BossAt() = parked;
    BossUnit.work[0][5] = 7;
    PlayerShip.position = MakeVec3(800, 500, 0);
    const int exhaustBefore = ParticleGroups.nextSlot[kExhaust];
    const auto fly = [] { FlyBossFromBehind(kNormalStage); };

    RunThrough(9, fly);
    ExpectNear(BossAt(), parked);
    EXPECT_EQ(BossUnit.state[0], 0);
    EXPECT_EQ(BossUnit.work[0][5], 7);
    EXPECT_EQ(ParticleGroups.nextSlot[kExhaust], exhaustBefore);

    // t = 10 places the boss and takes its first step of 100.
    Run(1, fly);
    EXPECT_EQ(BossUnit.state[0], 2);
    EXPECT_EQ(BossUnit.work[0][5], 0);
    ExpectNear(BossAt(), MakeVec3(0, 500, -14900));
    EXPECT_EQ(SpawnedSince(kExhaust, exhaustBefore), 1);

    // 100 a frame until 2000 short of z = -1500, then 1/20 of the rest.
    struct Case {
        std::uint32_t t;
        float z;
    };
    const Case cases[] = {{124, -3500}, {125, -3400}, {126, -3305}, {127, -3214.75f}};
    for (const Case& c : cases) {
        RunThrough(c.t, fly);
        EXPECT_NEAR(BossAt().z, c.z, kPositionTolerance) << "t " << c.t;
    }
    // Far behind, it neither follows the player nor fires.
    EXPECT_EQ(BossAt().x, 0);
    EXPECT_EQ(EnemyBullet.nextSlot, 0);

    // Within 1000 of z = -1500 it follows, 10 a frame to the right.
    RunThrough(400, fly);
    EXPECT_GE(BossAt().z, -1501);
    EXPECT_GT(BossAt().x, 0);
    EXPECT_GT(EnemyBullet.nextSlot, 0);
}

TEST_F(BossFlightTest, OvertakeDipsEighteenHundredThenFliesOffAhead) {
    EnterPhase(5);
    BossAt() = MakeVec3(300, 1000, -1500);
    BossUnit.forward[0] = MakeVec3(0, 0, -1);
    float lowestPitch = 0;
    const int exhaustBefore = ParticleGroups.nextSlot[kExhaust];
    int exhaust = 0;
    Run(59, FlyBossOvertaking, [&](std::uint32_t t) {
        lowestPitch = std::min(lowestPitch, BossUnit.pitch[0]);
        if (t == 30) {
            EXPECT_NEAR(BossUnit.pitch[0], -30, 1e-3f);
        }
    });
    exhaust += SpawnedSince(kExhaust, exhaustBefore);
    EXPECT_NEAR(BossAt().y, 1000 - 1800, 0.5f);
    EXPECT_NEAR(BossAt().x, 300 * std::pow(29.0 / 30.0, 59), 1e-2);
    EXPECT_NEAR(BossUnit.pitch[0], -1.57016f, 1e-3f);
    EXPECT_NEAR(lowestPitch, -30, 1e-3f);
    EXPECT_EQ(exhaust, 59);

    const float zAt59 = BossAt().z;
    const Vec3 below = BossAt();
    int before = ParticleGroups.nextSlot[kExhaust];
    Run(1, FlyBossOvertaking);
    // Five particles, 140 to 220 behind the boss along its tail.
    EXPECT_EQ(SpawnedSince(kExhaust, before), 5);
    const int last = ParticleGroups.nextSlot[kExhaust] - 1;
    ExpectNear(ParticleGroups.position[kExhaust][last], MakeVec3(below.x, below.y, zAt59 + 100 - 220));
    before = ParticleGroups.nextSlot[kExhaust];
    RunThrough(150, FlyBossOvertaking);
    EXPECT_NEAR(BossAt().z, zAt59 + 100 * 91, kPositionTolerance);
    EXPECT_EQ(SpawnedSince(kExhaust, before), 5 * 90 % ParticleGroupsTable::kSlots);
}

TEST_F(BossFlightTest, LeavingBossVanishesButFliesOnAlongItsLastTail) {
    EnterPhase(6);
    BossUnit.state[0] = 2;
    BossAt() = MakeVec3(0, -800, 9000);
    // A slight climb left over from phase 5: the tail points down and back.
    BossUnit.forward[0] = KitNormalize(MakeVec3(0, -0.1f, -1));
    const Vec3 tail = BossUnit.forward[0];
    Run(10, FlyBossAway);
    EXPECT_EQ(BossUnit.state[0], 0);
    ExpectNear(BossAt(), SubVec3(MakeVec3(0, -800, 9000), ScaleVec3(tail, 1000)), kPositionTolerance);
    ExpectNear(BossUnit.forward[0], tail);
    EXPECT_EQ(ParticleGroups.nextSlot[kExhaust], 50);
}

TEST_F(BossFlightTest, EntryRefillsTo967WhateverHappensAndTakesPosition) {
    EnterPhase(9);
    BossUnit.work[0][1] = 42;
    struct Case {
        std::uint32_t t;
        std::int32_t hitPoints;
        Vec3 position;
        float yaw;
        float roll;
    };
    const Case cases[] = {
        {1, 5, {-6000, 500, 11500}, 90, 90},
        {60, 309, {-1757.362f, 500, 11500}, 90, 90},
        {90, 453, {-456.725f, 500, 10035.541f}, 135, 45},
        {120, 587, {0, 500, 6500.013f}, 180, 0},
        {180, 809, {0, 500, 1500}, 180, 0},
        {250, 965, {0, 500, 1500}, 180, 0},
        {251, 967, {0, 500, 1500}, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        while (GameSession.phaseFrames <= c.t) {
            // The player's shots, and worse, are overwritten every frame.
            BossUnit.hitPoints[0] = -50;
            FlyBossEntry();
            GameSession.phaseFrames += 1;
        }
        ExpectNear(BossAt(), c.position, 0.5f);
        EXPECT_NEAR(BossUnit.yaw[0], c.yaw, 1e-3f);
        EXPECT_NEAR(BossUnit.roll[0], c.roll, 1e-3f);
        EXPECT_EQ(BossUnit.hitPoints[0], c.hitPoints);
        EXPECT_EQ(BossUnit.state[0], 1);
        EXPECT_EQ(BossUnit.work[0][1], 0);
    }
    EXPECT_EQ(BossUnit.hitPoints[0], 967);
}

TEST_F(BossFlightTest, EachFightPhaseHoldsItsDepthAndFollowsAtItsOwnPace) {
    struct Case {
        std::int32_t phase;
        std::int16_t counterBefore;  // the laser cycle, before its advance
        float z;
        float xStep;
    };
    // From z = 3000, 400 to the left of the player and level with it.
    const Case cases[] = {
        {10, 0, 2985, 10},
        {12, 0, 2970.15f, 10},   // while its laser rests: twice the depth step
        {12, 59, 2985, 0},       // from the aim on: holds still on x
        {12, 180, 2970.15f, 10}, // the cycle restarts at 0
        {14, 0, 2850, 15},
        {15, 0, 2836.5f, 15},
        {16, 0, 2850, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " counter " << c.counterBefore);
        EnterPhase(c.phase);
        StageScript.counter = c.counterBefore;
        // Away from every weapon's cadence.
        GameSession.frameCounter = 1;
        BossAt() = MakeVec3(-400, 500, 3000);
        BossUnit.yaw[0] = 80;
        BossUnit.forward[0] = MakeVec3(0, 0, 1);
        PlayerShip.position = MakeVec3(0, 500, 0);
        const int before = ParticleGroups.nextSlot[kExhaust];
        FlyBossFight(c.phase, kNormalStage);
        EXPECT_NEAR(BossAt().z, c.z, 1e-2f);
        EXPECT_NEAR(BossAt().x, -400 + c.xStep, 1e-3f);
        EXPECT_NEAR(BossUnit.yaw[0], 90, 1e-4f);
        // The exhaust leaves from where the boss is after its step.
        EXPECT_EQ(SpawnedSince(kExhaust, before), 1);
        const int slot = ParticleGroups.nextSlot[kExhaust] - 1;
        ExpectNear(ParticleGroups.position[kExhaust][slot], AddVec3(BossAt(), MakeVec3(0, 0, 140)));
    }
}

TEST_F(BossFlightTest, BankingTurnsKeepTheBossOnTheirOrbit) {
    for (const std::int32_t phase : {11, 13}) {
        SCOPED_TRACE(testing::Message() << "phase " << phase);
        EnterPhase(phase);
        StageScript.scratch = 0;
        StageScript.orbitPitch = 0;
        BossAt() = MakeVec3(0, 500, 1500);
        BossUnit.yaw[0] = 180;
        BossUnit.roll[0] = 10;
        BossUnit.forward[0] = MakeVec3(0, 0, 1);
        const std::uint32_t length = phase == 11 ? 450 : 320;
        Run(static_cast<int>(length), [phase] {
            const float yawBefore = StageScript.scratch;
            const float pitchBefore = StageScript.orbitPitch;
            const int before = ParticleGroups.nextSlot[kExhaust];
            FlyBossBankingTurn(phase);
            const std::uint32_t t = GameSession.phaseFrames;
            const float radius = StageScript.orbitRadius;
            if (t == 1) {
                EXPECT_NEAR(radius, 1500.26f, 1e-2f);
            } else if (t >= 120 && t <= 330) {
                EXPECT_EQ(radius, 3000);
            } else if (t == 450) {
                EXPECT_NEAR(radius, 1500, 1e-3f);
            }
            if (t >= 60) {
                // Phase 11 flies to the orbit point of the previous frame's
                // keys, phase 13 to this frame's.
                const float yaw = phase == 11 ? yawBefore : StageScript.scratch;
                const float pitch = phase == 11 ? pitchBefore : StageScript.orbitPitch;
                const Vec3 orbit = VecFromAngles(yaw, pitch + 90, radius);
                ExpectNear(BossAt(), orbit);
                ExpectNear(StageScript.aimPoint, orbit);
            } else if (phase == 11) {
                // Phase 13 recomputes the point after the follow step has
                // left its y step in the orbit yaw.
                EXPECT_EQ(BossAt().z, StageScript.aimPoint.z);
            }
            EXPECT_EQ(SpawnedSince(kExhaust, before), 1);
            const int slot = ParticleGroups.nextSlot[kExhaust] - 1;
            ExpectNear(ParticleGroups.velocity[kExhaust][slot], MakeVec3(0, 0, 50));
        });
    }
}

TEST_F(BossFlightTest, TurnsFollowTheirKeyTables) {
    struct Case {
        std::int32_t phase;
        std::uint32_t t;
        float roll;
        float yaw;
        float orbitYaw;
        float pitch;
        float orbitPitch;
    };
    const float u = kUnwritten;
    // Each value is its window's formula at t, or the last one written.
    const Case cases[] = {
        {11, 90, 35, u, u, u, 0},
        {11, 150, 69.952f, 10, 25, u, 0},
        {11, 300, 69.952f, 20, 50, u, 0},
        {11, 315, 49.4976f, 14.1422f, 57.0711f, u, -5},
        {11, 390, -10, -20, 30, u, 0},
        {11, 450, 0, 0, 0, u, 10},
        {13, 90, -10, 10, 15, u, 0},
        {13, 150, -14.1422f, 14.1422f, 21.2132f, 30, 10},
        {13, 210, 17.6777f, -14.1421f, -28.2843f, -30, 10},
        {13, 255, 12.5f, -10, -20, -15, -5},
        {13, 285, 15, 10, -10, -30, 0},
        {13, 320, 0, 0, -20, -30, 0},
    };
    std::int32_t phase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " t " << c.t);
        if (c.phase != phase) {
            phase = c.phase;
            EnterPhase(phase);
            StageScript.scratch = 0;
            StageScript.orbitPitch = 0;
        }
        RunThrough(c.t, [&c] { FlyBossBankingTurn(c.phase); });
        ExpectKey(BossUnit.roll[0], c.roll, "roll");
        ExpectKey(BossUnit.yaw[0], c.yaw, "yaw");
        ExpectKey(StageScript.scratch, c.orbitYaw, "orbit yaw");
        ExpectKey(BossUnit.pitch[0], c.pitch, "pitch");
        ExpectKey(StageScript.orbitPitch, c.orbitPitch, "orbit pitch");
    }
}

TEST_F(BossFlightTest, BurningWreckHoldsZeroHitPointsAndExplodesEveryFortyFrames) {
    EnterPhase(17);
    BossAt() = MakeVec3(100, 600, 1500);
    std::vector<std::uint32_t> blasts;
    const int before = ParticleGroups.nextSlot[kExplosion];
    Run(
        180,
        [] {
            // A shot between frames: the hit counts, the damage does not.
            BossUnit.hitPoints[0] = -9;
            FlyBurningWreck();
        },
        [&](std::uint32_t t) {
            EXPECT_EQ(BossUnit.hitPoints[0], 0);
            EXPECT_EQ(BossUnit.state[0], 1);
            if (ParticleGroups.nextSlot[kExplosion] != before + static_cast<int>(blasts.size())) {
                blasts.push_back(t);
                const Vec3 blast = ParticleGroups.position[kExplosion][ParticleGroups.nextSlot[kExplosion] - 1];
                EXPECT_LE(KitLength(SubVec3(blast, BossAt())), 150.001f);
                EXPECT_EQ(ParticleGroups.life[kExplosion][ParticleGroups.nextSlot[kExplosion] - 1], 60);
            }
        });
    EXPECT_EQ(blasts, (std::vector<std::uint32_t>{40, 80, 120, 160}));
    ExpectNear(BossAt(), MakeVec3(100, 420, 1500));
}

TEST_F(BossFlightTest, ExplosionDrawsDistanceThenPolarThenYaw) {
    EnterPhase(17);
    GameSession.phaseFrames = 40;
    BossAt() = MakeVec3(100, 600, 1500);
    // Seeded with 99 the generator draws 984, 160, 275: 98 units (a whole
    // tenth of the first draw, 0..150) at 160 degrees from straight up,
    // heading 275 degrees from +z toward +x.
    KitSeedRandom(99);
    FlyBurningWreck();
    const Vec3 offset = {-33.390f, -92.090f, 2.921f};
    ExpectNear(StageScript.aimPoint, offset, 0.01f);
    ExpectNear(ParticleGroups.position[kExplosion][ParticleGroups.nextSlot[kExplosion] - 1],
               AddVec3(BossAt(), offset), 0.01f);
}

TEST_F(BossFlightTest, DivingWreckExplodesAtAQuickeningPace) {
    EnterPhase(18);
    // What phase 15's end left: the threshold two hundred below 167.
    StageScript.threshold = -33;
    std::vector<std::uint32_t> blasts;
    int seen = ParticleGroups.nextSlot[kExplosion];
    Run(70, FlyDivingWreck, [&](std::uint32_t t) {
        EXPECT_EQ(BossUnit.state[0], 2);
        if (ParticleGroups.nextSlot[kExplosion] != seen) {
            seen = ParticleGroups.nextSlot[kExplosion];
            blasts.push_back(t);
        }
    });
    std::vector<std::uint32_t> expected = {1, 2, 3, 4, 35, 51, 59, 63, 65};
    for (std::uint32_t t = 66; t <= 70; ++t) {
        expected.push_back(t);
    }
    EXPECT_EQ(blasts, expected);
}

TEST_F(BossFlightTest, DivingWreckBanksDropsAndSlidesEverFaster) {
    struct Case {
        std::uint32_t t;
        Vec3 step;
        float rollStep;
    };
    const Case cases[] = {
        {1, {-0.000686f, -1.003427f, 0}, 0.000343f},
        {30, {-0.608967f, -3.928937f, 0}, 0.292894f},
        {31, {-0.649673f, -4.116459f, -0.004570f}, 0.311646f},
        {59, {-2.269588f, -10.738231f, -3.761422f}, 0.973823f},
        {60, {-2.343150f, -11, -4.019251f}, 1},
        {119, {-7.895283f, -11, -29.476428f}, 1},
        {120, {-8, -11, -30}, 1},
        {150, {-8, -11, -30}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        EnterPhase(18);
        GameSession.phaseFrames = c.t;
        BossAt() = MakeVec3(0, 500, 1500);
        BossUnit.roll[0] = 0;
        FlyDivingWreck();
        // Steps read off positions near 10^3, to a float step there.
        ExpectNear(SubVec3(BossAt(), MakeVec3(0, 500, 1500)), c.step, 3e-4f);
        EXPECT_NEAR(BossUnit.roll[0], c.rollStep, 2e-6f);
    }
}

}  // namespace
