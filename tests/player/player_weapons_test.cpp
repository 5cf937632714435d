/*
 * Follows shots after they are fired: flight, contact, damage, score and particles.
 * SpawnPlayerShot puts them straight into the ring and UpdatePlayerShots steps them. Type 0 is a
 * gun shot; type 2 is a charge shot held beside the ship while X is down, and releasing X turns it
 * into type 3, which homes on PlayerShot.target, an enemy slot or 100 plus a boss unit's index. A
 * shot is live while its life is above 0. The keys decide between holding and launching, so they
 * are set before a type 2 shot is updated.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "platform/kit_test.h"
#include "player/player_weapons.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/particle_groups.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "tests/app/new_game_fixture.h"

namespace {

constexpr KitKeySet kNone = 0;
constexpr KitKeySet kX = KitKeyBit(KitKey::X);

const Vec3 kAhead = {0, 0, 1};
const Vec3 kStill = {0, 0, 0};

// The ship's own update is not run here, so it stays at its new-game position, about which held
// shots are placed.
class PlayerWeaponsTest : public NewGameFixture {
protected:

    static void PlaceEnemy(int slot, Vec3 at, int hitPoints, int kind = 0) {
        Enemy.hitPoints[slot] = hitPoints;
        // The kind selects the contact size in Enemy.sizeByKind and the points for a kill.
        Enemy.kind[slot] = kind;
        Enemy.position[slot] = at;
    }
    // One box around the unit's centre; its other boxes are points at the
    // centre.
    static void PlaceBossUnit(int unit, Vec3 at, Vec3 boxSize, int state = 1) {
        BossUnit.state[unit] = state;
        BossUnit.hitPoints[unit] = 1000;
        BossUnit.position[unit] = at;
        BossUnit.hitBoxSize[unit][0] = boxSize;
    }
    // A spent or expired shot keeps its slot with a life of 0 or below, so shots are counted by
    // life.
    static int LiveShots() {
        int live = 0;
        for (const int life : PlayerShot.life) {
            live += life > 0 ? 1 : 0;
        }
        return live;
    }
};

// Enemies are tested against the whole segment flown this frame, ends included, so a shot cannot
// jump over one between frames. The rows fit a reach of half the kind's size plus 12, with the
// limit itself a miss: size 200 gives 112, size 100 gives 62.
TEST_F(PlayerWeaponsTest, GunShotTouchesEnemiesAlongItsWholePath) {
    struct Case {
        const char* name;
        float size;
        Vec3 enemy;
        bool hit;
    };
    // The shot flies from (0, 500, 0) to (0, 500, 170) this frame.
    const Case cases[] = {
        {"111 beside the path", 200, {111, 500, 85}, true},
        {"112 beside the path", 200, {112, 500, 85}, false},
        {"111 beyond the end", 200, {0, 500, 281}, true},
        {"112 beyond the end", 200, {0, 500, 282}, false},
        {"111 behind the start", 200, {0, 500, -111}, true},
        {"112 behind the start", 200, {0, 500, -112}, false},
        {"a smaller kind: reach 62", 100, {61, 500, 85}, true},
        {"a smaller kind: 62 misses", 100, {0, 438, 85}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        Enemy.sizeByKind[1] = c.size;
        PlaceEnemy(4, c.enemy, 3, 1);
        const int slot = SpawnPlayerShot(0, MakeVec3(0, 500, 0), kAhead);
        UpdatePlayerShots();
        if (c.hit) {
            EXPECT_EQ(Enemy.hitPoints[4], 2);
            EXPECT_LE(PlayerShot.life[slot], 0);
            EXPECT_EQ(ResultTally.hitScore, 5);
            ASSERT_EQ(ParticleGroups.nextSlot[0], 1);
            // The spark appears where the shot began the frame, not at the point of contact.
            ExpectNear(ParticleGroups.position[0][0], {0, 500, 0});
            EXPECT_EQ(ParticleGroups.life[0][0], 20);
        } else {
            EXPECT_EQ(Enemy.hitPoints[4], 3);
            EXPECT_EQ(PlayerShot.life[slot], 14);
            EXPECT_EQ(ResultTally.hitScore, 0);
            EXPECT_EQ(ParticleGroups.nextSlot[0], 0);
        }
        // Spent or not, the shot takes its step.
        ExpectNear(PlayerShot.position[slot], {0, 500, 170});
    }
}

// Enemies are tested before boss units. The shot starts inside the unit's box with the enemy 100
// ahead, so either could be hit; a score of 5 in both rounds shows a single contact.
TEST_F(PlayerWeaponsTest, AShotSpentOnAnEnemyIsNotTestedAgainstTheBoss) {
    for (const bool enemy : {true, false}) {
        SCOPED_TRACE(enemy ? "enemy in the way" : "no enemy");
        ResetNewGame();
        PlaceBossUnit(0, MakeVec3(0, 500, 1000), MakeVec3(400, 400, 400));
        if (enemy) {
            PlaceEnemy(0, MakeVec3(0, 500, 1100), 3);
        }
        SpawnPlayerShot(0, MakeVec3(0, 500, 1000), kAhead);
        UpdatePlayerShots();
        EXPECT_EQ(BossUnit.hitPoints[0], enemy ? 1000 : 999);
        EXPECT_EQ(Enemy.hitPoints[0], enemy ? 2 : 0);
        EXPECT_EQ(ResultTally.hitScore, 5);
    }
}

// Unlike enemies, boss units are tested against one point, the shot's position before its step.
// The faces of a box count as inside. Of the states 0, 1 and 2, only 1 takes hits.
TEST_F(PlayerWeaponsTest, BossUnitsAreTouchedOnlyInsideTheirBoxesAtTheStartOfTheFrame) {
    const Vec3 centre = {0, 500, 3000};
    struct Case {
        const char* name;
        int state;
        Vec3 start;  // relative to the unit
        int frames;
        bool hit;
    };
    const Case cases[] = {
        {"on the box's near face", 1, {0, 0, -50}, 1, true},
        // From 60 before the 100-deep box to 110 past it in one step.
        {"through a box shallower than the step", 1, {0, 0, -60}, 2, false},
        {"invulnerable unit", 2, {0, 0, 0}, 1, false},
        {"absent unit", 0, {0, 0, 0}, 1, false},
        {"size-0 box at its centre", 1, {500, 0, 0}, 1, true},
        {"size-0 box half a unit off its centre", 1, {500.5f, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        PlaceBossUnit(2, centre, MakeVec3(100, 100, 100), c.state);
        // Box 1 has no size and becomes a single point 500 to the side, clear of box 0, which
        // reaches 50 from the centre.
        BossUnit.hitBoxOffset[2][1] = MakeVec3(500, 0, 0);
        const int slot = SpawnPlayerShot(0, AddVec3(centre, c.start), kAhead);
        for (int frame = 0; frame < c.frames; ++frame) {
            UpdatePlayerShots();
        }
        EXPECT_EQ(BossUnit.hitPoints[2], c.hit ? 999 : 1000);
        EXPECT_EQ(ResultTally.hitScore, c.hit ? 5 : 0);
        EXPECT_EQ(PlayerShot.life[slot] > 0, !c.hit);
    }
}

// Unit 1 uses up the gun shot, so unit 2 is not tested. The held charge shot is not used up: it
// scores 5 on both units and takes no hit points.
TEST_F(PlayerWeaponsTest, OverlappingUnitsStopASpentShotButNotAHeldOne) {
    struct Case {
        int type;
        int firstUnitHitPoints;
        int hitScore;
    };
    for (const Case c : {Case{0, 999, 5}, Case{2, 1000, 10}}) {
        SCOPED_TRACE(c.type);
        ResetNewGame();
        // Without X down, the update would launch the type 2 shot instead of holding it.
        HoldKeys(kX);
        for (const int unit : {1, 2}) {
            PlaceBossUnit(unit, MakeVec3(0, 500, 3000), MakeVec3(100, 100, 100));
        }
        SpawnPlayerShot(c.type, MakeVec3(0, 500, 3000), c.type == 0 ? kAhead : kStill);
        UpdatePlayerShots();
        EXPECT_EQ(BossUnit.hitPoints[1], c.firstUnitHitPoints);
        EXPECT_EQ(BossUnit.hitPoints[2], 1000);
        EXPECT_EQ(ResultTally.hitScore, c.hitScore);
    }
}

// A hit scores 5 whatever its damage. The gun takes 1; a launched charge shot takes 5 from an
// enemy and 10 from a boss unit, where it also leaves three sparks instead of one.
TEST_F(PlayerWeaponsTest, HitsDamageAndSparkByWeaponAndTarget) {
    struct Case {
        const char* name;
        int type;
        bool boss;
        int damage;
        int group;
        int particles;
    };
    const Case cases[] = {
        {"gun on an enemy", 0, false, 1, 0, 1},
        {"gun on a boss unit", 0, true, 1, 0, 1},
        {"charge shot on an enemy", 3, false, 5, 7, 1},
        {"charge shot on a boss unit", 3, true, 10, 7, 3},
    };
    const Vec3 at = {200, 300, 2000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        // A target straight ahead of the shot, which homes without turning.
        if (c.boss) {
            PlaceBossUnit(4, at, MakeVec3(100, 100, 100));
        } else {
            // 15 hit points outlast the strongest hit on an enemy here, 5, so there is no kill
            // score and no blast in group 1.
            PlaceEnemy(9, AddVec3(at, MakeVec3(0, 0, 20)), 15);
        }
        const int slot = SpawnPlayerShot(c.type, at, kAhead);
        // Spawning does not write the target, so it is set afterwards. 104 means boss unit 4.
        PlayerShot.target[slot] = c.boss ? 104 : 9;
        UpdatePlayerShots();
        EXPECT_EQ(c.boss ? BossUnit.hitPoints[4] : Enemy.hitPoints[9], (c.boss ? 1000 : 15) - c.damage);
        EXPECT_LE(PlayerShot.life[slot], 0);
        EXPECT_EQ(ResultTally.hitScore, 5);
        EXPECT_EQ(ResultTally.killScore, 0);
        ASSERT_EQ(ParticleGroups.nextSlot[c.group], c.particles);
        for (int k = 0; k < c.particles; ++k) {
            ExpectNear(ParticleGroups.position[c.group][k], at);
            EXPECT_EQ(ParticleGroups.life[c.group][k], 20);
        }
        EXPECT_EQ(ParticleGroups.nextSlot[1], 0);
    }
}

// The killing hit scores its 5 like the others, and the kind's points go to killScore: kind 1 ends
// with 15 and 300. The blast appears at the enemy's position.
TEST_F(PlayerWeaponsTest, TheThirdGunHitKillsAndScoresTheKindsPoints) {
    constexpr int kPointsByKind[3] = {100, 300, 400};
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ResetNewGame();
        const Vec3 enemy = {-400, 700, 1000};
        PlaceEnemy(13, enemy, 3, kind);
        for (int shot = 1; shot <= 4; ++shot) {
            // Starting 100 short of the enemy puts it on this frame's 170-unit path.
            const int slot = SpawnPlayerShot(0, MakeVec3(-400, 700, 900), kAhead);
            UpdatePlayerShots();
            if (shot < 3) {
                EXPECT_EQ(ResultTally.killScore, 0);
                EXPECT_EQ(ParticleGroups.nextSlot[1], 0);
            }
            // The dead enemy's slot is passed by the fourth shot.
            EXPECT_EQ(PlayerShot.life[slot] > 0, shot == 4);
        }
        EXPECT_EQ(Enemy.hitPoints[13], 0);
        EXPECT_EQ(ResultTally.hitScore, 15);
        EXPECT_EQ(ResultTally.killScore, kPointsByKind[kind]);
        ASSERT_EQ(ParticleGroups.nextSlot[1], 1);
        ExpectNear(ParticleGroups.position[1][0], enemy);
        EXPECT_EQ(ParticleGroups.life[1][0], 120);
    }
}

// Contact is tested before the move: frame 1 scores at x = 115, then the shot goes to -115. Two
// enemies are in reach on the +x side, yet the score still rises by 5, so a held shot counts one
// enemy a frame, while overlapping boss units count separately.
TEST_F(PlayerWeaponsTest, AHeldChargeShotScoresEveryFrameAndDamagesNothing) {
    // Ship at (0, 500): the held shot swaps between x = 115 and -115 every
    // frame; the +x side has two enemies within reach, the -x side one.
    PlaceEnemy(0, MakeVec3(115, 500, 0), 3);
    PlaceEnemy(1, MakeVec3(-115, 500, 0), 3);
    PlaceEnemy(2, MakeVec3(115, 540, 0), 3);
    HoldKeys(kX);
    const int slot = SpawnPlayerShot(2, MakeVec3(115, 500, 30), kStill);
    for (int frame = 1; frame <= 12; ++frame) {
        UpdatePlayerShots();
        EXPECT_EQ(ResultTally.hitScore, 5 * frame);
        EXPECT_NEAR(PlayerShot.position[slot].x, frame % 2 == 1 ? -115 : 115, kTolerance);
        EXPECT_NEAR(PlayerShot.position[slot].z, 0, kTolerance);
    }
    EXPECT_EQ(Enemy.hitPoints[0], 3);
    EXPECT_EQ(Enemy.hitPoints[1], 3);
    EXPECT_EQ(Enemy.hitPoints[2], 3);
    EXPECT_EQ(PlayerShot.type[slot], 2);
    // 160 counts down one a frame to 150 and waits there.
    EXPECT_EQ(PlayerShot.life[slot], 150);
    EXPECT_EQ(ParticleGroups.nextSlot[6], 12);
}

// The ring has slots 0 to 99. The next slot is cursor + 1, or 0 when that passes 99, so even a
// cursor of 150 leads back into the table.
TEST_F(PlayerWeaponsTest, TheRingTakesTheSlotAfterTheCursor) {
    struct Case {
        int cursor;
        int slot;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{41, 42}, Case{98, 99}, Case{99, 0}, Case{150, 0}}) {
        PlayerShot.cursor = c.cursor;
        EXPECT_EQ(SpawnPlayerShot(0, kStill, kAhead), c.slot) << c.cursor;
        EXPECT_EQ(PlayerShot.cursor, c.slot) << c.cursor;
    }
}

// The cursor starts at 0, so the first shot goes to slot 1 and the hundredth to slot 0. The next
// one overwrites slot 1 although its shot is still live.
TEST_F(PlayerWeaponsTest, The101stShotReplacesTheOldest) {
    std::vector<int> slots;
    for (int i = 0; i < 100; ++i) {
        slots.push_back(SpawnPlayerShot(0, MakeVec3(static_cast<float>(i), 0, 0), kAhead));
    }
    EXPECT_EQ(slots.front(), 1);
    EXPECT_EQ(slots.back(), 0);
    EXPECT_EQ(LiveShots(), 100);

    // The 77 shows that a spawn rewrites type, life, position and direction but leaves the target.
    // A caller must set it after spawning, or a homing shot would follow the target of the slot's
    // last user.
    PlayerShot.target[1] = 77;
    EXPECT_EQ(SpawnPlayerShot(2, MakeVec3(5, 6, 7), kStill), 1);
    EXPECT_EQ(LiveShots(), 100);
    EXPECT_EQ(PlayerShot.type[1], 2);
    EXPECT_EQ(PlayerShot.life[1], 160);
    ExpectNear(PlayerShot.position[1], {5, 6, 7});
    ExpectNear(PlayerShot.direction[1], kStill);
    EXPECT_EQ(PlayerShot.target[1], 77);
    EXPECT_EQ(PlayerShot.position[2].x, 1);
}

TEST_F(PlayerWeaponsTest, ReleasingXLaunchesEveryHeldShotUpwardAndEachHomesOnItsTarget) {
    PlaceEnemy(4, MakeVec3(-1000, 800, 2500), 15);
    PlaceEnemy(7, MakeVec3(1000, 200, 2500), 15);
    PlaceBossUnit(1, MakeVec3(0, 900, 3000), MakeVec3(200, 200, 200));
    const int targets[3] = {4, 7, 101};
    HoldKeys(kX);
    for (int i = 0; i < 3; ++i) {
        const int slot = SpawnPlayerShot(2, MakeVec3(0, 500, 30), kStill);
        PlayerShot.target[slot] = targets[i];
    }
    UpdatePlayerShots();
    for (int slot = 1; slot <= 3; ++slot) {
        // Level with the ship counts as its right: the shot moves to its left.
        EXPECT_NEAR(PlayerShot.position[slot].x, -115, kTolerance);
    }

    HoldKeys(kNone);
    // The launching update draws the angles, so the seed is set right before it; a draw in between
    // would change the expected directions.
    KitSeedRandom(5);
    UpdatePlayerShots();
    // Each shot draws its angle from straight up, then its heading from +z
    // toward +x, in slot order, each a tenth of KitRandom(600) less 30
    // degrees. Seeded with 5 the generator draws 261, 379; 257, 342; 151,
    // 519: -3.9 and 7.9 degrees, -4.3 and 4.2, -14.9 and 21.9.
    const Vec3 launched[] = {{-0.009348f, 0.997684f, -0.067370f},
                             {-0.005491f, 0.997185f, -0.074777f},
                             {-0.095907f, 0.966376f, -0.238577f}};
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(PlayerShot.type[slot], 3);
        // For slot 1, a tilt of -3.9 degrees and a heading of 7.9 give x = sin(-3.9) * sin(7.9) =
        // -0.00935, y = cos(-3.9) = 0.99768 and z = sin(-3.9) * cos(7.9) = -0.06737.
        ExpectNear(PlayerShot.direction[slot], launched[slot - 1], 2e-6f);
        EXPECT_GE(PlayerShot.direction[slot].y, std::cos(30 * 3.14159f / 180) - 1e-6f);
    }
    EXPECT_EQ(ParticleGroups.nextSlot[7], 3);

    // One held pass and the launch leave 158 frames of life, so none can expire within these 150
    // updates. No live shots at the end means that all three hit something.
    for (int frame = 0; frame < 150 && LiveShots() > 0; ++frame) {
        UpdatePlayerShots();
    }
    EXPECT_EQ(LiveShots(), 0);
    EXPECT_EQ(Enemy.hitPoints[4], 10);
    EXPECT_EQ(Enemy.hitPoints[7], 10);
    EXPECT_EQ(BossUnit.hitPoints[1], 990);
    EXPECT_EQ(ResultTally.hitScore, 15);
}

TEST_F(PlayerWeaponsTest, AShotInFlightTurnsAtMostAbout19Point5DegreesAFrame) {
    // Degrees between the shot's heading and its target: one part of aim to
    // three of heading turns it by atan(sin a / (3 + cos a)).
    struct Case {
        double offAxis;
        double turn;
    };
    const double rad = 3.14159265358979 / 180;
    for (const Case c : {Case{0, 0}, Case{30, 7.37}, Case{90, 18.43}, Case{109.47, 19.47}, Case{180, 0}}) {
        SCOPED_TRACE(c.offAxis);
        ResetNewGame();
        const Vec3 start = {0, 500, 0};
        const auto far = static_cast<float>(1e5);
        PlaceEnemy(0, MakeVec3(static_cast<float>(std::sin(c.offAxis * rad)) * far, 500,
                               static_cast<float>(std::cos(c.offAxis * rad)) * far),
                   0);
        const int slot = SpawnPlayerShot(3, start, kAhead);
        PlayerShot.target[slot] = 0;
        UpdatePlayerShots();
        const Vec3 heading = PlayerShot.direction[slot];
        EXPECT_NEAR(std::atan2(heading.x, heading.z) / rad, c.turn, 0.01);
        // The step stays 30 units whatever the turn.
        EXPECT_NEAR(KitLength(SubVec3(PlayerShot.position[slot], start)), 30, kTolerance);
    }
}

// Life starts at 160 and drops by one a held frame, but not below 150, and the releasing pass
// counts the same way. Held 1 frame it is 159, then 158 at release; held 4, 156 and 155; held 10
// or 40, 150 both times. That remainder is the flight time.
TEST_F(PlayerWeaponsTest, ALaunchedShotFlies150FramesOrUpTo8MoreWhenReleasedEarly) {
    struct Case {
        int heldFrames;
        int flightFrames;
    };
    for (const Case c : {Case{1, 158}, Case{4, 155}, Case{10, 150}, Case{40, 150}}) {
        SCOPED_TRACE(c.heldFrames);
        ResetNewGame();
        // A destroyed enemy's slot: steered toward, never touched.
        PlaceEnemy(9, MakeVec3(0, 5000, 90000), 0);
        // The target is some 90000 away and 158 frames at 30 units cover 4740, so the shot runs
        // out its life instead of arriving.
        const int slot = SpawnPlayerShot(2, MakeVec3(115, 500, 30), kStill);
        PlayerShot.target[slot] = 9;
        HoldKeys(kX);
        for (int frame = 0; frame < c.heldFrames; ++frame) {
            UpdatePlayerShots();
        }
        EXPECT_EQ(PlayerShot.life[slot], std::max(150, 160 - c.heldFrames));
        HoldKeys(kNone);
        UpdatePlayerShots();
        ASSERT_EQ(PlayerShot.type[slot], 3);
        EXPECT_EQ(PlayerShot.life[slot], c.flightFrames);

        const Vec3 before = PlayerShot.position[slot];
        // Held passes have already left glows in group 6, so the new trail is found from this
        // index on.
        const int firstGlow = ParticleGroups.nextSlot[6];
        UpdatePlayerShots();
        const Vec3 position = PlayerShot.position[slot];
        const Vec3 direction = PlayerShot.direction[slot];
        EXPECT_NEAR(KitLength(SubVec3(position, before)), 30, kTolerance);
        // A trail of ten glows 5 units apart, from the new position back.
        ASSERT_EQ(ParticleGroups.nextSlot[6], firstGlow + 10);
        for (int k = 0; k < 10; ++k) {
            ExpectNear(ParticleGroups.position[6][firstGlow + k],
                       SubVec3(position, ScaleVec3(direction, 5 * static_cast<float>(k))));
        }
        // Starts at 1 for the flight update already run above to check the trail.
        int flown = 1;
        while (PlayerShot.life[slot] > 0) {
            UpdatePlayerShots();
            ++flown;
        }
        EXPECT_EQ(flown, c.flightFrames);
    }
}

}  // namespace
