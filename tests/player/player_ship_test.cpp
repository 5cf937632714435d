/*
 * Runs the player's ship with chosen keys held and checks movement, lock-on, both weapons, the
 * destruction fade and the ending skip through the global state tables. Frame plays one pass:
 * MovePlayer applies the keys, UpdatePlayer locks a target and fires, UpdatePlayerShots moves the
 * shots, and the key latches come last. Tests that must see a shot just as it was fired call the
 * first two steps by themselves. The state outlives a table row, so a row either starts a new game
 * or writes the fields its checks depend on.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "input/key_latch.h"
#include "platform/kit_test.h"
#include "player/player_ship.h"
#include "player/player_weapons.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "tests/app/new_game_fixture.h"

namespace {

constexpr KitKeySet kNone = 0;
constexpr KitKeySet kUp = KitKeyBit(KitKey::Up);
constexpr KitKeySet kDown = KitKeyBit(KitKey::Down);
constexpr KitKeySet kLeft = KitKeyBit(KitKey::Left);
constexpr KitKeySet kRight = KitKeyBit(KitKey::Right);
constexpr KitKeySet kShift = KitKeyBit(KitKey::LeftShift);
constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
constexpr KitKeySet kX = KitKeyBit(KitKey::X);

// The player's share of one pass of the main loop, with these keys held.
void Frame(KitKeySet keys) {
    HoldKeys(keys);
    MovePlayer();
    UpdatePlayer();
    UpdatePlayerShots();
    // The latches are refreshed after UpdatePlayer, so during a pass they still describe the pass
    // before. Z down with zLatch at 0 is therefore a fresh press; refreshed earlier, a new press
    // would already look held.
    UpdateKeyLatch(GameSession.zLatch, KitKey::Z);
    UpdateKeyLatch(GameSession.xLatch, KitKey::X);
}

// Adds targets at offsets from the ship and a probe for the lock. Frame runs no enemy or boss
// update, so a target stays where it was put.
class PlayerShipTest : public NewGameFixture {
protected:

    // Relative to the ship's starting point (0, 500), far ahead unless z says.
    static void PlaceEnemy(int slot, float dx, float dy, float z = 3000, int hitPoints = 3) {
        Enemy.hitPoints[slot] = hitPoints;
        Enemy.position[slot] = MakeVec3(dx, 500 + dy, z);
    }
    static void PlaceBossUnit(int unit, float dx, float dy, float z = 3000, int state = 1) {
        BossUnit.state[unit] = state;
        BossUnit.position[unit] = MakeVec3(dx, 500 + dy, z);
    }
    // The lock-on target of one frame, as X records it.
    static int LockedTarget() {
        // 42 is neither -1 nor an index these tests place, so a different answer shows that this
        // frame wrote the field.
        PlayerShip.chargeTarget = 42;
        Frame(kX);
        return PlayerShip.chargeTarget;
    }
};

// A step is 20 units, or 10 with shift. The bank moves a tenth of the way toward 10 degrees, or 5
// with shift, so one frame from level gives 1 or 0.5. With both keys down in phase 0, Right gives
// -1, Left gives -1 + 0.1 * 11 = 0.1, and easing to level leaves 0.09. One key alone skips that
// last easing.
TEST_F(PlayerShipTest, ArrowsMoveAndBankTheShip) {
    struct Case {
        const char* name;
        int phase;
        KitKeySet keys;
        float x;
        float y;
        float roll;
    };
    const Case cases[] = {
        {"right banks toward +x", 0, kRight, 20, 500, -1},
        {"left", 0, kLeft, -20, 500, 1},
        // -1, then +0.1 after the Left easing, then 0.09 toward level.
        {"opposite keys cancel; the bank eases -t, +t, then 0", 0, kRight | kLeft, 0, 500, 0.09f},
        {"shift halves the step and the bank", 0, kShift | kRight, 10, 500, -0.5f},
        {"phase 4: right moves toward -x and banks toward +t", 4, kRight, -20, 500, 1},
        {"phase 4: left", 4, kLeft, 20, 500, -1},
        {"phase 4: opposite keys ease +t, -t, then 0", 4, kRight | kLeft, 0, 500, -0.09f},
        {"up", 0, kUp, 0, 520, 0},
        {"phase 4 keeps up and down", 4, kShift | kDown, 0, 490, 0},
        {"up and down cancel", 0, kUp | kDown, 0, 500, 0},
        {"phase 3 is not swapped", 3, kRight, 20, 500, -1},
        {"phase 5 is not swapped", 5, kLeft, -20, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        GameSession.phase = c.phase;
        Frame(c.keys);
        EXPECT_EQ(PlayerShip.position.x, c.x);
        EXPECT_EQ(PlayerShip.position.y, c.y);
        EXPECT_EQ(PlayerShip.position.z, 0);
        EXPECT_NEAR(PlayerShip.roll, c.roll, 1e-6);
    }
}

// An angle loses a tenth a frame unless exactly one key of its pair is held. The pitch is limited
// to -60..60 after the easing: 100 becomes 90, then 60, where clamping first would give 54.
TEST_F(PlayerShipTest, BankAndPitchEaseBackWhenNoKeyDrivesThem) {
    struct Case {
        const char* name;
        float roll;
        float pitch;
        KitKeySet keys;
        float rollAfter;
        float pitchAfter;
    };
    const Case cases[] = {
        {"both released", 10, 30, kNone, 9, 27},
        {"only up held keeps the pitch", 10, 30, kUp, 9, 30},
        {"both vertical keys held", -10, -30, kUp | kDown, -9, -27},
        {"eased, then clamped to 60", 0, 100, kNone, 0, 60},
        {"clamped to -60 while down is held", 0, -100, kDown, 0, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both angles are written per row, so no new game is needed. The row ending at pitch -60
        // has to stay last, because the check of forward after the loop reads what it leaves.
        PlayerShip.roll = c.roll;
        PlayerShip.pitch = c.pitch;
        Frame(c.keys);
        EXPECT_NEAR(PlayerShip.roll, c.rollAfter, 1e-5);
        EXPECT_NEAR(PlayerShip.pitch, c.pitchAfter, 1e-5);
    }
    // The nose follows the clamped pitch: 60 degrees down.
    ExpectNear(PlayerShip.forward, {0, -0.8660254f, 0.5f});
}

// The box spans x from -1500 to 1500 and y from 0 to 1000, ends included. An overshoot stops on
// the bound: 1485 + 20 = 1505 becomes 1500. Diagonal steps are not shortened: the last row moves
// the full 20 on both axes.
TEST_F(PlayerShipTest, StaysExactlyOnTheBoundsOfItsBox) {
    struct Case {
        Vec3 start;
        KitKeySet keys;
        Vec3 end;
    };
    const Case cases[] = {
        {{1490, 500, 0}, kRight, {1500, 500, 0}},
        {{1485, 500, 0}, kRight, {1500, 500, 0}},
        {{-1495, 500, 0}, kShift | kLeft, {-1500, 500, 0}},
        {{0, 5, 0}, kDown, {0, 0, 0}},
        {{0, 990, 0}, kUp, {0, 1000, 0}},
        {{1500, 1000, 0}, kRight | kUp, {1500, 1000, 0}},
        {{-1500, 0, 0}, kLeft | kDown, {-1500, 0, 0}},
        {{1470, 20, 0}, kRight | kDown, {1490, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << ", " << c.start.y);
        PlayerShip.position = c.start;
        Frame(c.keys);
        EXPECT_EQ(PlayerShip.position.x, c.end.x);
        EXPECT_EQ(PlayerShip.position.y, c.end.y);
        EXPECT_EQ(PlayerShip.position.z, c.end.z);
    }
}

// The x-y distance must be strictly below 200 and z strictly above the ship's 0. Offsets 120 and
// 160 make exactly 200 and miss, while 119.9 and 159.9 make about 199.86 and lock. The result is
// an enemy's slot, 100 plus a boss unit's index, or -1 for no target.
TEST_F(PlayerShipTest, LocksOnlyWithinReachInTheXYPlaneAndAhead) {
    struct Case {
        const char* name;
        bool boss;
        float dx;
        float dy;
        float z;
        int locked;
    };
    const Case cases[] = {
        {"199.9 across", false, 199.9f, 0, 3000, 6},
        {"200 across", false, 200, 0, 3000, -1},
        {"200 below", false, 0, -200, 3000, -1},
        {"x and y together at 200", false, 120, 160, 3000, -1},
        {"x and y together just inside", false, 119.9f, 159.9f, 3000, 6},
        {"depth does not count", false, 0, 100, 29000, 6},
        {"at z = 0", false, 0, 0, 0, -1},
        {"just ahead", false, 0, 0, 0.5f, 6},
        {"behind", false, 0, 0, -3000, -1},
        {"boss unit at 199.9", true, -199.9f, 0, 3000, 106},
        {"boss unit at 200", true, 0, 200, 3000, -1},
        {"boss unit at z = 0", true, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        if (c.boss) {
            PlaceBossUnit(6, c.dx, c.dy, c.z);
        } else {
            PlaceEnemy(6, c.dx, c.dy, c.z);
        }
        EXPECT_EQ(LockedTarget(), c.locked);
    }
}

// The lock behaves as if boss units were searched first, then enemies, both from the lowest index
// up, with a later candidate winning only when strictly nearer.
TEST_F(PlayerShipTest, NearestCandidateWinsAndTiesGoToTheFirstFound) {
    struct Candidate {
        bool boss;
        int index;
        float dx;
        float dy;
        int live;  // enemy hit points, or boss unit state
    };
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        int locked;
    };
    // Tied pairs lie on different axes, such as (0, 100) and (100, 0), so both distances are
    // exactly 100 and rounding cannot break the tie. Unit 8 is placed before unit 3 to show that
    // index decides, not the order of placing.
    const Case cases[] = {
        {"nearer enemy in a later slot", {{false, 2, 150, 0, 3}, {false, 9, 0, -100, 3}}, 9},
        {"enemies tied: lower slot", {{false, 2, 0, 100, 3}, {false, 4, 100, 0, 3}}, 2},
        {"boss unit and enemy tied: boss unit", {{false, 0, 0, 100, 3}, {true, 5, 100, 0, 1}}, 105},
        {"nearer enemy beats a boss unit", {{true, 0, 60, 0, 1}, {false, 7, 50, 0, 3}}, 7},
        {"boss units tied: lower index", {{true, 8, 0, 30, 1}, {true, 3, 30, 0, 1}}, 103},
        {"invulnerable boss unit is skipped", {{true, 0, 10, 0, 2}, {false, 1, 100, 0, 3}}, 1},
        {"dead enemy is skipped", {{false, 0, 10, 0, 0}, {false, 1, 100, 0, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        // Rows use different boss units, and one left over from the row before could take the
        // lock, so the whole table is blanked.
        BossUnit = BossUnitTable{};
        for (const Candidate& k : c.candidates) {
            if (k.boss) {
                PlaceBossUnit(k.index, k.dx, k.dy, 3000, k.live);
            } else {
                PlaceEnemy(k.index, k.dx, k.dy, 3000, k.live);
            }
        }
        EXPECT_EQ(LockedTarget(), c.locked);
    }
}

// The muzzles sit 100 ahead of the ship and 20 to either side, turned by the roll. At 30 degrees
// the left one is at (-17.32, 490, 100) and the right one at (17.32, 510, 100), so a positive roll
// dips the left wing.
TEST_F(PlayerShipTest, MuzzlesSitOnTheBankedWings) {
    for (const float roll : {0.0f, 30.0f, -45.0f}) {
        SCOPED_TRACE(roll);
        PlayerShip.roll = roll;
        UpdatePlayer();
        const float r = roll * 3.14159f / 180;
        const Vec3 wing = {-20 * std::cos(r), -20 * std::sin(r), 0};
        ExpectNear(PlayerShip.gunMuzzles[0], AddVec3(MakeVec3(0, 500, 100), wing));
        ExpectNear(PlayerShip.gunMuzzles[1], SubVec3(MakeVec3(0, 500, 100), wing));
    }
}

// muzzleFlash counts the frames since its muzzle fired: 0 on the firing frame, 1 on the next, and
// no further than 10.
TEST_F(PlayerShipTest, HeldZFiresEverySecondFrameFromTheLeftMuzzleFirst) {
    std::vector<int> firedOn;
    std::vector<float> muzzleX;
    for (int frame = 1; frame <= 7; ++frame) {
        // Spawning leaves the cursor on the slot it filled, so a changed cursor means a shot this
        // frame and also names its slot.
        const int before = PlayerShot.cursor;
        Frame(kZ);
        if (PlayerShot.cursor != before) {
            firedOn.push_back(frame);
            const int slot = PlayerShot.cursor;
            EXPECT_EQ(PlayerShot.type[slot], 0);
            ExpectNear(PlayerShot.direction[slot], {0, 0, 1});
            // Fired from z = 100 and flown 170 in the same frame.
            EXPECT_NEAR(PlayerShot.position[slot].z, 270, kTolerance);
            muzzleX.push_back(PlayerShot.position[slot].x);
        }
        if (frame == 1) {
            EXPECT_EQ(PlayerShip.muzzleFlash[0], 0);
        }
        if (frame == 2) {
            EXPECT_EQ(PlayerShip.muzzleFlash[0], 1);
        }
    }
    EXPECT_EQ(firedOn, (std::vector<int>{1, 3, 5, 7}));
    ASSERT_EQ(muzzleX.size(), 4U);
    EXPECT_NEAR(muzzleX[0], -20, kTolerance);
    EXPECT_NEAR(muzzleX[1], 20, kTolerance);
    EXPECT_NEAR(muzzleX[2], -20, kTolerance);

    // The left muzzle last fired on frame 5 and the right one on frame 7, so 12 idle frames make
    // them 14 and 12 frames old. Both reading 10 shows the cap.
    for (int frame = 0; frame < 12; ++frame) {
        Frame(kNone);
    }
    EXPECT_EQ(PlayerShip.muzzleFlash[0], 10);
    EXPECT_EQ(PlayerShip.muzzleFlash[1], 10);
}

TEST_F(PlayerShipTest, GunAimsAtTheLockedTarget) {
    for (const bool boss : {false, true}) {
        SCOPED_TRACE(boss ? "boss unit" : "enemy");
        ResetNewGame();
        if (boss) {
            PlaceBossUnit(2, 100, 100, 1500);
        } else {
            PlaceEnemy(3, 100, 100, 1500);
        }
        // Without UpdatePlayerShots, slot 1 is read just as fired. One UpdatePlayer call both
        // finds the target and aims at it, and the gun uses the lock without X being held.
        HoldKeys(kZ);
        MovePlayer();
        UpdatePlayer();
        // From the left muzzle at (-20, 500, 100) toward (100, 600, 1500).
        ExpectNear(PlayerShot.direction[1], KitNormalize(MakeVec3(120, 100, 1400)), 1e-5f);
    }
}

// A charge shot costs 100, and the gauge then gains 2 a frame up to 1000. The check comes before
// the refill: 99 is refused and becomes 101, where refilling first would have allowed the shot,
// and 100 is spent to 0 and becomes 2.
TEST_F(PlayerShipTest, XSpendsTheGaugeOnlyWithATargetLocked) {
    struct Case {
        const char* name;
        int gauge;
        bool target;
        bool spawned;
        int gaugeAfter;
        int chargeTarget;
    };
    const Case cases[] = {
        {"gauge 99", 99, true, false, 101, 6},
        {"gauge 100", 100, true, true, 2, 6},
        {"no target in range", 1000, false, false, 1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        if (c.target) {
            PlaceEnemy(6, 0, 0);
        }
        PlayerShip.chargeGauge = c.gauge;
        PlayerShip.chargeTarget = 42;
        Frame(kX);
        EXPECT_EQ(PlayerShot.cursor, c.spawned ? 1 : 0);
        EXPECT_EQ(PlayerShip.chargeGauge, c.gaugeAfter);
        EXPECT_EQ(PlayerShip.chargeTarget, c.chargeTarget);
        if (c.spawned) {
            // Type 2 is a charge shot held beside the ship. It has no direction until X is
            // released.
            EXPECT_EQ(PlayerShot.type[1], 2);
            EXPECT_EQ(PlayerShot.target[1], 6);
            ExpectNear(PlayerShot.direction[1], {0, 0, 0});
        }
    }
}

// The cooldown applies to repeated shots at one target. Enemy 8, at 40, is nearer than enemy 6, at
// 50, so the lock changes on the third frame and the next shot need not wait. The gauge runs 1000,
// 902, 904, 806.
TEST_F(PlayerShipTest, ChargeShotsAlternateSidesAndANewTargetAllowsOneAtOnce) {
    PlayerShip.chargeGauge = 1000;
    PlaceEnemy(6, 0, 50);
    // UpdatePlayerShots is left out because it would move a held shot to the other side of the
    // ship and hide where it was spawned.
    HoldKeys(kX);
    MovePlayer();
    UpdatePlayer();
    // The first of a game on the +x side, 30 ahead.
    ExpectNear(PlayerShot.position[1], {115, 500, 30});

    // The same target again: the cooldown holds the next one back.
    MovePlayer();
    UpdatePlayer();
    EXPECT_EQ(PlayerShot.cursor, 1);

    PlaceEnemy(8, 0, 40);
    MovePlayer();
    UpdatePlayer();
    ASSERT_EQ(PlayerShot.cursor, 2);
    ExpectNear(PlayerShot.position[2], {-115, 500, 30});
    EXPECT_EQ(PlayerShot.target[2], 8);
    // Two shots of 100 against three frames of refill.
    EXPECT_EQ(PlayerShip.chargeGauge, 806);
}

TEST_F(PlayerShipTest, HeldXFromAFullGaugeAddsChargeShotsEvery15FramesThenAsTheGaugeRefills) {
    PlayerShip.chargeGauge = 1000;
    PlaceEnemy(6, 30, 0, 5000);
    std::vector<int> spawnedOn;
    for (int frame = 1; frame <= 260; ++frame) {
        const int before = PlayerShot.cursor;
        Frame(kX);
        if (PlayerShot.cursor != before) {
            spawnedOn.push_back(frame);
            EXPECT_EQ(PlayerShot.target[PlayerShot.cursor], 6);
        }
    }
    std::vector<int> expected;
    // A shot every 15 frames costs 100 and gets 30 back, so the gauge falls by 70 each time: 1000
    // at frame 1, 160 at frame 181, which leaves 62. Frame 196 finds 90, too little; frame 201
    // finds 100. That shot leaves 2, and 49 more refills reach 100 again for frame 251.
    for (int frame = 1; frame <= 181; frame += 15) {
        expected.push_back(frame);
    }
    expected.push_back(201);
    expected.push_back(251);
    EXPECT_EQ(expected.size(), 15U);
    EXPECT_EQ(spawnedOn, expected);
}

// The title is -1 before any shot, 1 for the gun alone, 2 for the charge shot alone and 0 once
// both have fired, in either order. Firing counts, not the key press.
TEST_F(PlayerShipTest, WeaponTitleRecordsWhichWeaponsWereUsed) {
    struct Case {
        const char* name;
        bool target;
        std::vector<KitKeySet> frames;
        int title;
    };
    const Case cases[] = {
        {"nothing fired", true, {kNone, kNone}, -1},
        {"gun only", true, {kZ, kZ, kZ}, 1},
        {"charge shot only", true, {kX, kNone, kX}, 2},
        {"gun, then charge shot", true, {kZ, kX}, 0},
        {"charge shot, then gun", true, {kX, kZ}, 0},
        {"both in one frame", true, {kZ | kX}, 0},
        {"X without a target fires nothing", false, {kZ, kX}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetNewGame();
        if (c.target) {
            PlaceEnemy(6, 0, 0);
        }
        PlayerShip.chargeGauge = 1000;
        for (const KitKeySet keys : c.frames) {
            Frame(keys);
        }
        EXPECT_EQ(ResultTally.weaponTitle, c.title);
    }
}

// Hit points of 0 set off the explosion and then become -1, which keeps later updates from
// exploding again while fadeLevel drops by one per update. When it runs out, stage, phaseFrames
// and hitPoints go to 0. Starting at level 1 puts the explosion and the return in the same update.
TEST_F(PlayerShipTest, DestructionExplodesOnceAndTheFadeReturnsToTheFrontEnd) {
    for (const int fadeLevel : {255, 1}) {
        SCOPED_TRACE(fadeLevel);
        ResetNewGame();
        GameSession.stage = 1;
        GameSession.fadeLevel = fadeLevel;
        GameSession.phaseFrames = 500;
        PlayerShip.position = MakeVec3(300, 200, 0);
        PlayerShip.hitPoints = 0;
        KitSeedRandom(77);
        HoldKeys(kNone);
        UpdatePlayer();

        ASSERT_EQ(ParticleGroups.nextSlot[1], 5);
        ASSERT_EQ(ParticleGroups.nextSlot[5], 72);
        // Five blasts about the fighter, each from three draws: the radius
        // (0..200), the angle from straight up, then the heading from +z
        // toward +x. Seeded with 77 the generator draws 71, 64, 301; 38,
        // 104, 202; 156, 2, 278; 126, 104, 120; 200, 79, 356.
        const Vec3 blasts[] = {{245.300f, 231.124f, 32.867f},
                               {286.188f, 190.807f, -34.186f},
                               {294.609f, 355.905f, 0.758f},
                               {405.878f, 169.518f, -61.129f},
                               {286.305f, 238.162f, 195.847f}};
        // For the first blast, radius 71, angle 64 and heading 301 give x = 300 + 71 * sin 64 *
        // sin 301 = 245.3, y = 200 + 71 * cos 64 = 231.1 and z = 71 * sin 64 * cos 301 = 32.9.
        for (int i = 0; i < 5; ++i) {
            ExpectNear(ParticleGroups.position[1][i], blasts[i], 0.01f);
            EXPECT_EQ(ParticleGroups.life[1][i], 120);
        }
        // A horizontal ring spreading at 20 units a frame, 5 degrees apart.
        for (int k = 0; k < 72; ++k) {
            EXPECT_EQ(ParticleGroups.life[5][k], 60);
            ExpectNear(ParticleGroups.position[5][k], {300, 200, 0});
            EXPECT_NEAR(ParticleGroups.velocity[5][k].y, 0, kTolerance);
            EXPECT_NEAR(KitLength(ParticleGroups.velocity[5][k]), 20, kTolerance);
        }
        ExpectNear(ParticleGroups.velocity[5][0], {0, 0, 20});
        ExpectNear(ParticleGroups.velocity[5][1], {20 * std::sin(5 * 3.14159f / 180), 0,
                                                   20 * std::cos(5 * 3.14159f / 180)});
        ExpectNear(ParticleGroups.velocity[5][18], {20, 0, 0});

        // Starts at 1 because the explosion's update has already run. The limit of 1000 makes a
        // fade that does not end fail instead of hanging.
        int frames = 1;
        while (GameSession.stage != 0 && frames < 1000) {
            EXPECT_EQ(PlayerShip.hitPoints, -1);
            EXPECT_EQ(GameSession.phaseFrames, 500U);
            Frame(kNone);
            ++frames;
        }
        // One frame per fade level, the explosion's frame included, and no
        // second explosion on the way.
        EXPECT_EQ(frames, fadeLevel);
        EXPECT_EQ(GameSession.stage, 0);
        EXPECT_EQ(GameSession.phaseFrames, 0U);
        EXPECT_EQ(PlayerShip.hitPoints, 0);
        EXPECT_EQ(ParticleGroups.nextSlot[1], 5);
        EXPECT_EQ(ParticleGroups.nextSlot[5], 72);
    }
}

// The skip sets phaseFrames to 1000 if the phase is at least 10000, Z is down with zLatch at 0,
// and phaseFrames is still below 1000. A count of 1500 stays, so a press cannot turn the sequence
// back.
TEST_F(PlayerShipTest, AFreshZSkipsTheEndSequence) {
    struct Case {
        const char* name;
        int phase;
        int zLatch;
        std::uint32_t phaseFrames;
        KitKeySet keys;
        std::uint32_t phaseFramesAfter;
    };
    const Case cases[] = {
        {"fresh Z in the ending", 10000, 0, 400, kZ, 1000},
        {"a later ending phase", 10002, 0, 0, kZ, 1000},
        {"one frame before the skip point", 10000, 0, 999, kZ, 1000},
        {"Z held since the last pass", 10000, 1, 400, kZ, 400},
        {"no Z", 10000, 0, 400, kNone, 400},
        {"before the ending", 9999, 0, 400, kZ, 400},
        {"already past the skip point", 10000, 0, 1500, kZ, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession.phase = c.phase;
        GameSession.zLatch = c.zLatch;
        GameSession.phaseFrames = c.phaseFrames;
        HoldKeys(c.keys);
        UpdatePlayer();
        EXPECT_EQ(GameSession.phaseFrames, c.phaseFramesAfter);
    }
}

}  // namespace
