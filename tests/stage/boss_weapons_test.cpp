#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "stage/boss_flight.h"
#include "stage/boss_weapons.h"
#include "stage/stage_difficulty.h"
#include "state/boss_unit.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/stage_script.h"
#include "tests/app/new_game_fixture.h"

namespace {

constexpr int kFlash = 2;
constexpr int kMark = 8;
constexpr int kSegment = 9;
constexpr std::int16_t kShell = 3;
constexpr std::int16_t kBeamCore = 0;

Vec3& BossAt() { return BossUnit.position[0]; }

// Particles the group received since its ring cursor read `before`.
int SpawnedSince(int group, int before) {
    return (ParticleGroups.nextSlot[group] - before + ParticleGroupsTable::kSlots) % ParticleGroupsTable::kSlots;
}

int LastSlot(int group) { return ParticleGroups.nextSlot[group] - 1; }

// Bullet slots filled since the ring cursor read `before`, in firing order.
std::vector<int> BulletsSince(int before) {
    std::vector<int> slots;
    const int end = EnemyBullet.nextSlot % EnemyBulletTable::kSlots;
    for (int slot = before % EnemyBulletTable::kSlots; slot != end; slot = (slot + 1) % EnemyBulletTable::kSlots) {
        slots.push_back(slot);
    }
    return slots;
}

// What one frame fired.
struct Volley {
    std::int16_t counter = 0;
    std::vector<int> bullets;  // slots, in firing order
    int marks = 0;
    int segments = 0;
};

// A new Normal game, the boss 1500 ahead of a player on the centre line.
class BossWeaponsTest : public NewGameFixture {
protected:
    void SetUp() override {
        NewGameFixture::SetUp();
        BossAt() = MakeVec3(0, 500, 1500);
        BossUnit.forward[0] = MakeVec3(0, 0, 1);
        BossUnit.state[0] = 1;
        PlayerShip.position = MakeVec3(0, 500, 0);
    }
    static void EnterPhase(std::int32_t phase) {
        GameSession.phase = phase;
        GameSession.phaseFrames = 1;
        StageScript.counter = 0;
    }
    // One frame of the fight phase as the script runs it, then the clocks.
    static Volley FightFrame(std::int32_t phase, const StageDifficulty& d) {
        const int bulletsBefore = EnemyBullet.nextSlot;
        const int marksBefore = ParticleGroups.nextSlot[kMark];
        const int segmentsBefore = ParticleGroups.nextSlot[kSegment];
        FlyBossFight(phase, d);
        Volley v;
        v.counter = StageScript.counter;
        v.bullets = BulletsSince(bulletsBefore);
        v.marks = SpawnedSince(kMark, marksBefore);
        v.segments = SpawnedSince(kSegment, segmentsBefore);
        GameSession.phaseFrames += 1;
        GameSession.frameCounter += 1;
        return v;
    }
    static int CountOfKind(const Volley& v, std::int16_t kind) {
        int n = 0;
        for (const int slot : v.bullets) {
            n += EnemyBullet.kind[slot] == kind ? 1 : 0;
        }
        return n;
    }
};

TEST_F(BossWeaponsTest, TwinCannonsAlternateSidesOnTheirPeriod) {
    BossAt() = MakeVec3(100, 500, 1500);
    const Vec3 ahead = MakeVec3(0, 0, -1);
    struct Case {
        std::uint32_t frame;
        bool fires;
        float muzzleX;  // offset 50 (times the boss's scale 2) to a side
    };
    const Case cases[] = {{0, true, -100}, {10, false, 0}, {20, true, 100}, {21, false, 0}, {40, true, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        GameSession.frameCounter = c.frame;
        const int before = EnemyBullet.nextSlot;
        FireTwinCannons(20, ahead);
        ASSERT_EQ(EnemyBullet.nextSlot - before, c.fires ? 1 : 0);
        if (!c.fires) {
            continue;
        }
        const Vec3 muzzle = MakeVec3(100 + c.muzzleX, 490, 1660);
        ExpectNear(EnemyBullet.position[before], muzzle);
        ExpectNear(EnemyBullet.direction[before], ahead);
        EXPECT_EQ(EnemyBullet.kind[before], kShell);
        EXPECT_EQ(EnemyBullet.speed[before], 50);
        EXPECT_EQ(EnemyBullet.size[before], 20);
        ExpectNear(ParticleGroups.position[kFlash][LastSlot(kFlash)], muzzle);
        EXPECT_EQ(ParticleGroups.life[kFlash][LastSlot(kFlash)], 10);
    }
}

TEST_F(BossWeaponsTest, SideMissilesLeaveFromTheFlaggedSideWithoutFlippingIt) {
    BossAt() = MakeVec3(100, 500, 1500);
    struct Case {
        std::int32_t side;
        std::uint32_t frame;
        bool fires;
        Vec3 muzzle;  // relative to the boss
        float yaw;
    };
    // Period 60: missiles on remainders 3 and 7 only.
    const Case cases[] = {
        {0, 3, true, {100, 10, -150}, 55},    {0, 7, true, {80, 12, -150}, 60},
        {1, 63, true, {-100, 10, -150}, -55}, {1, 127, true, {-80, 12, -150}, -60},
        {0, 5, false, {}, 0},                 {1, 60, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " frame " << c.frame);
        BossUnit.work[0][0] = c.side;
        GameSession.frameCounter = c.frame;
        const int before = EnemyBullet.nextSlot;
        FireSideMissiles(60);
        EXPECT_EQ(BossUnit.work[0][0], c.side);
        if (!c.fires) {
            EXPECT_EQ(EnemyBullet.nextSlot, before);
            continue;
        }
        ASSERT_EQ(EnemyBullet.nextSlot - before, 1);
        // The bullet table nudges a missile flying away from the player's
        // plane by 1 in z; the flash marks the muzzle itself.
        EXPECT_EQ(EnemyBullet.position[before].x, BossAt().x + c.muzzle.x);
        EXPECT_EQ(EnemyBullet.position[before].y, BossAt().y + c.muzzle.y);
        ExpectNear(EnemyBullet.direction[before], VecFromAngles(c.yaw, 5, 1));
        // Nearly straight up, leaning out to its own side.
        EXPECT_GT(EnemyBullet.direction[before].y, 0.99f);
        EXPECT_GT(EnemyBullet.direction[before].x * c.muzzle.x, 0);
        EXPECT_EQ(EnemyBullet.kind[before], kShell);
        ExpectNear(ParticleGroups.position[kFlash][LastSlot(kFlash)], AddVec3(BossAt(), c.muzzle));
    }
}

TEST_F(BossWeaponsTest, FlyByCannonsFireAheadAtEachDifficultysPace) {
    struct Case {
        int difficulty;
        int shots;
    };
    const Case cases[] = {{0, 2}, {1, 3}, {2, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        const StageDifficulty& d = kStageDifficulties[c.difficulty];
        EnterPhase(4);
        // Closed in, within reach of its cannons, by t = 300; counted over
        // t = 301..390 from a frame count that every period divides.
        int shots = 0;
        while (GameSession.phaseFrames <= 390) {
            if (GameSession.phaseFrames == 301) {
                GameSession.frameCounter = 900;
                shots = 0;
            }
            const int before = EnemyBullet.nextSlot;
            FlyBossFromBehind(d);
            for (const int slot : BulletsSince(before)) {
                ExpectNear(EnemyBullet.direction[slot], MakeVec3(0, 0, 1));
                ++shots;
            }
            GameSession.phaseFrames += 1;
            GameSession.frameCounter += 1;
        }
        EXPECT_EQ(shots, c.shots);
    }
}

TEST_F(BossWeaponsTest, FightCannonsAndMissilesKeepTheirCadence) {
    struct Case {
        std::int32_t phase;
        int difficulty;
        int cannons;   // in t = 1..180 with frameCounter t - 1
        int missiles;
    };
    const Case cases[] = {
        {10, 0, 6, 0}, {10, 1, 9, 0}, {10, 2, 18, 0},
        // Missiles from t = 61: remainders 3 and 7 of 60 (30 on Hard).
        {14, 0, 6, 4}, {14, 1, 9, 4}, {14, 2, 18, 8},
        // From t = 121, alongside the double laser.
        {16, 0, 0, 2}, {16, 2, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " difficulty " << c.difficulty);
        EnterPhase(c.phase);
        GameSession.frameCounter = 0;
        BossUnit.work[0][0] = 0;
        int cannons = 0;
        int missiles = 0;
        for (int f = 0; f < 180; ++f) {
            for (const int slot : FightFrame(c.phase, kStageDifficulties[c.difficulty]).bullets) {
                if (EnemyBullet.kind[slot] != kShell) {
                    continue;
                }
                // Cannon shells fly straight at the player; missiles climb.
                if (EnemyBullet.direction[slot].z == -1) {
                    ++cannons;
                } else {
                    ++missiles;
                }
            }
        }
        EXPECT_EQ(cannons, c.cannons);
        EXPECT_EQ(missiles, c.missiles);
    }
}

TEST_F(BossWeaponsTest, AimedLaserMarksTheTargetThenFiresThirteenCoresPerBeam) {
    for (const int difficulty : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
        const StageDifficulty& d = kStageDifficulties[difficulty];
        EnterPhase(12);
        StageScript.muzzle = Vec3{};
        BossAt() = MakeVec3(0, 500, 1500);
        PlayerShip.position = MakeVec3(300, 200, 0);
        std::vector<int> coreCounters;
        Vec3 firstMuzzle;
        for (int cycle = 0; cycle < 2; ++cycle) {
            for (int f = 0; f < 181; ++f) {
                const Volley v = FightFrame(12, d);
                const int c = v.counter;
                EXPECT_EQ(v.marks, c == 60 ? 1 : 0) << "counter " << c;
                if (c == 60) {
                    // The mark sits where the beam meets the player's plane:
                    // on the player it was aimed at.
                    const int mark = LastSlot(kMark);
                    ExpectNear(ParticleGroups.position[kMark][mark], PlayerShip.position, 1e-2f);
                    EXPECT_EQ(ParticleGroups.life[kMark][mark], 70);
                    // Each aim takes the other wing.
                    const float side = StageScript.muzzle.x - BossAt().x;
                    EXPECT_NEAR(std::fabs(side), 90, 1e-3f);
                    if (cycle == 0) {
                        firstMuzzle = MakeVec3(side, 0, 0);
                    } else {
                        EXPECT_EQ(side, -firstMuzzle.x);
                    }
                }
                const int cores = CountOfKind(v, kBeamCore);
                if (cores > 0) {
                    coreCounters.push_back(c);
                    const int slot = v.bullets.front();
                    ExpectNear(EnemyBullet.position[slot], StageScript.muzzle);
                    ExpectNear(EnemyBullet.direction[slot], StageScript.aimPoint);
                    EXPECT_EQ(EnemyBullet.speed[slot], 300);
                }
                // A segment at the muzzle stands in for the core.
                const int expected = c < 120 ? 0 : d.beamSegments + (c % 5 == 0 ? 0 : 1);
                EXPECT_EQ(v.segments, expected) << "counter " << c;
            }
        }
        std::vector<int> expected;
        for (int cycle = 0; cycle < 2; ++cycle) {
            for (int c = 120; c <= 180; c += 5) {
                expected.push_back(c);
            }
        }
        EXPECT_EQ(coreCounters, expected);
    }
}

TEST_F(BossWeaponsTest, AimedBeamSegmentsSpreadAlongTheBeamAndSwellWithIt) {
    struct Case {
        std::int16_t counter;
        int size;  // trunc(width * 50)
        float coreSize;  // -1: no core this frame
    };
    const Case cases[] = {
        {120, 0, 0}, {123, 5, -1}, {125, 14, 14.6447f}, {150, 50, 50}, {175, 14, 14.6447f}, {180, 0, 0},
    };
    StageScript.muzzle = MakeVec3(10, 20, 30);
    StageScript.aimPoint = KitNormalize(MakeVec3(0, -3, -4));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counter);
        StageScript.counter = c.counter;
        const int bulletsBefore = EnemyBullet.nextSlot;
        const int before = ParticleGroups.nextSlot[kSegment];
        FireAimedLaser(kHardStage);
        if (c.coreSize >= 0) {
            EXPECT_NEAR(EnemyBullet.size[bulletsBefore], c.coreSize, 1e-3f);
        }
        const int first = before + (c.coreSize >= 0 ? 0 : 1);
        for (int i = 1; i <= kHardStage.beamSegments; ++i) {
            const int slot = (first + i - 1) % ParticleGroupsTable::kSlots;
            ExpectNear(ParticleGroups.position[kSegment][slot],
                       AddVec3(StageScript.muzzle, ScaleVec3(StageScript.aimPoint, 15.0f * i)));
            ExpectNear(ParticleGroups.velocity[kSegment][slot], ScaleVec3(StageScript.aimPoint, 300));
            EXPECT_EQ(ParticleGroups.size[kSegment][slot], c.size);
            EXPECT_EQ(ParticleGroups.life[kSegment][slot], 10);
        }
    }
}

TEST_F(BossWeaponsTest, TargetMarkLiesInThePlayersPlane) {
    struct Case {
        Vec3 boss;
        Vec3 player;
    };
    const Case cases[] = {
        {{0, 500, 1500}, {0, 500, 0}},
        {{-1500, 1000, 1700}, {1500, 0, 0}},
        {{1234.5f, 77, 3001}, {-1500, 1000, 0}},
        {{0, 500, 1500}, {300, 700, 40}},  // a player off its plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss " << c.boss.x << "," << c.boss.y << "," << c.boss.z);
        BossAt() = c.boss;
        PlayerShip.position = c.player;
        StageScript.counter = 60;
        FireAimedLaser(kNormalStage);
        const Vec3 mark = ParticleGroups.position[kMark][LastSlot(kMark)];
        // Within a float step of the muzzle's depth.
        EXPECT_NEAR(mark.z, 0, StageScript.muzzle.z * 2e-7f);
        EXPECT_NEAR(StageScript.scratch, KitLength(SubVec3(mark, StageScript.muzzle)), 1e-2f);
    }
}

TEST_F(BossWeaponsTest, BeamParallelToThePlayersPlaneMarksTheMuzzle) {
    // Muzzle in the player's plane (z = boss z + 30), or on the player.
    const Vec3 bosses[] = {{0, 500, -30}, {-90, 464, -30}};
    for (const Vec3& boss : bosses) {
        BossAt() = boss;
        // A last shot far to the left: this one takes the right wing.
        StageScript.muzzle = MakeVec3(-1000, 0, 0);
        PlayerShip.position = MakeVec3(0, 500, 0);
        StageScript.counter = 60;
        FireAimedLaser(kNormalStage);
        const Vec3 mark = ParticleGroups.position[kMark][LastSlot(kMark)];
        EXPECT_TRUE(std::isfinite(mark.x) && std::isfinite(mark.y) && std::isfinite(mark.z));
        ExpectNear(mark, StageScript.muzzle);
        EXPECT_EQ(StageScript.scratch, 0);
    }
}

TEST_F(BossWeaponsTest, SweepingLaserFiresOnThirtyOneFramesOfEachCycle) {
    struct Case {
        int difficulty;
        int cycle;
    };
    const Case cases[] = {{0, 121}, {1, 91}, {2, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        const StageDifficulty& d = kStageDifficulties[c.difficulty];
        EnterPhase(15);
        // The first cycle is short: counter 1..60, no pick.
        int firstPick = 0;
        for (int f = 1; f <= 60; ++f) {
            const Volley v = FightFrame(15, d);
            EXPECT_EQ(v.marks, 0);
            EXPECT_EQ(CountOfKind(v, kBeamCore), f >= 30 ? 1 : 0);
        }
        int firing = 0;
        for (int f = 61; f < 61 + 2 * c.cycle; ++f) {
            const Volley v = FightFrame(15, d);
            const int cores = CountOfKind(v, kBeamCore);
            firing += cores;
            if (v.marks == 1 && firstPick == 0) {
                firstPick = f;
            }
            EXPECT_EQ(v.segments, cores * d.beamSegments);
            EXPECT_EQ(cores, v.counter >= 30 ? 1 : 0) << "counter " << v.counter;
        }
        EXPECT_EQ(firing, 2 * 31);
        EXPECT_EQ(firstPick, 60 - d.laserRestart + 1);
    }
}

TEST_F(BossWeaponsTest, SweepRunsFromItsMarkToTheEndPointTowardThePlayer) {
    PlayerShip.position = MakeVec3(200, 300, 0);
    BossUnit.work[0][0] = 0;
    StageScript.counter = 0;
    FireSweepingLaser(kNormalStage);
    // The pick's muzzle is the right wing's; the beams then come from the left.
    EXPECT_EQ(StageScript.muzzle.x, 90);
    EXPECT_EQ(BossUnit.work[0][0], 1);
    const int slot = BossUnit.work[0][1];
    EXPECT_EQ(slot, LastSlot(kMark));
    EXPECT_EQ(ParticleGroups.life[kMark][slot], 35);
    const Vec3 mark = ParticleGroups.position[kMark][slot];
    EXPECT_NEAR(mark.z, 0, 1e-3f);
    // The mark aims at a point 150 from the player, so it falls near it.
    EXPECT_LT(KitLength(SubVec3(mark, PlayerShip.position)), 300);
    const Vec3 end = StageScript.aimPoint;
    EXPECT_NEAR(KitLength(SubVec3(end, mark)), 250, 1e-2f);
    ExpectNear(KitNormalize(SubVec3(end, mark)), KitNormalize(SubVec3(PlayerShip.position, mark)));

    struct Case {
        std::int16_t counter;
        Vec3 target;
        int size;  // trunc(width * 40)
    };
    const Case cases[] = {{30, mark, 40}, {50, {}, 40}, {55, {}, 11}, {60, end, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counter);
        StageScript.counter = c.counter;
        const int bullet = EnemyBullet.nextSlot;
        FireSweepingLaser(kNormalStage);
        EXPECT_EQ(StageScript.muzzle.x, -90);
        if (c.counter == 30 || c.counter == 60) {
            ExpectNear(EnemyBullet.direction[bullet], KitNormalize(SubVec3(c.target, StageScript.muzzle)));
        }
        EXPECT_EQ(ParticleGroups.size[kSegment][LastSlot(kSegment)], c.size);
    }
}

TEST_F(BossWeaponsTest, PickDrawsThePolarAngleBeforeTheYaw) {
    PlayerShip.position = MakeVec3(-300, 800, 0);
    StageScript.counter = 0;
    // Seeded with 1234 the generator draws 102, then 334: the picked point
    // lies 150 units from the player at 102 degrees from straight up,
    // heading 334 degrees from +z toward +x.
    KitSeedRandom(1234);
    FireSweepingLaser(kHardStage);
    // The mark lies on the line from the muzzle through the picked point.
    const Vec3 picked = {-364.319f, 768.813f, 131.873f};
    const Vec3 mark = ParticleGroups.position[kMark][BossUnit.work[0][1]];
    ExpectNear(KitNormalize(SubVec3(mark, StageScript.muzzle)), KitNormalize(SubVec3(picked, StageScript.muzzle)));
}

TEST_F(BossWeaponsTest, DoubleSweepFiresOnEveryFrameButItsTwoPicks) {
    EnterPhase(16);
    BossUnit.work[0][0] = 0;
    int picks = 0;
    for (int f = 0; f < 60 + 2 * 91; ++f) {
        const Volley v = FightFrame(16, kNormalStage);
        const bool pick = v.counter == 0 || v.counter == 30;
        SCOPED_TRACE(testing::Message() << "counter " << v.counter);
        EXPECT_EQ(CountOfKind(v, kBeamCore), pick ? 0 : 1);
        EXPECT_EQ(v.marks, pick ? 1 : 0);
        if (v.counter == 0) {
            EXPECT_EQ(BossUnit.work[0][1], LastSlot(kMark));
        } else if (v.counter == 30) {
            EXPECT_EQ(BossUnit.work[0][2], LastSlot(kMark));
        }
        picks += pick ? 1 : 0;
    }
    // Counter 30 on the first cycle, then 0 and 30 on each of the two next.
    EXPECT_EQ(picks, 5);
}

TEST_F(BossWeaponsTest, DoubleSweepWidthAndMarkFollowTheCounter) {
    // Mark A far left, mark B far right, the end point between them.
    BossAt() = MakeVec3(0, 500, 1500);
    BossUnit.work[0][1] = 11;
    BossUnit.work[0][2] = 12;
    ParticleGroups.position[kMark][11] = MakeVec3(-1000, 500, 0);
    ParticleGroups.position[kMark][12] = MakeVec3(1000, 500, 0);
    StageScript.aimPoint = MakeVec3(0, 500, 0);
    // The muzzle on the right wing, 90 right of the boss.
    BossUnit.work[0][0] = 0;
    struct Case {
        std::int16_t counter;
        float width;
        float side;  // sign of the beam's x: toward B (+) or A (-)
    };
    const Case cases[] = {
        {-25, 1, 1}, {-20, 1, 1}, {20, 1, 1}, {25, 0.29289f, 1}, {29, 0.01231f, 1},
        {31, 1, -1}, {50, 2, -1}, {59, 1.15643f, -1}, {60, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counter);
        StageScript.counter = c.counter;
        const int bullet = EnemyBullet.nextSlot;
        FireDoubleSweepingLaser(kNormalStage);
        EXPECT_NEAR(StageScript.scratch, c.width, 1e-4f);
        EXPECT_NEAR(EnemyBullet.size[bullet], c.width * 40, 4e-3f);
        EXPECT_EQ(ParticleGroups.size[kSegment][LastSlot(kSegment)], static_cast<int>(StageScript.scratch * 40));
        const float x = EnemyBullet.direction[bullet].x;
        if (c.side == 0) {
            // At the end of the sweep the beam reaches the end point.
            ExpectNear(EnemyBullet.direction[bullet],
                       KitNormalize(SubVec3(StageScript.aimPoint, StageScript.muzzle)));
        } else {
            EXPECT_GT(x * c.side, 0);
        }
    }
}

}  // namespace
