#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "enemies/enemy_bullets.h"
#include "platform/kit.h"
#include "platform/kit_test.h"
#include "state/enemy_bullet.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "tests/app/new_game_fixture.h"

namespace {

constexpr std::int16_t kRed = 0;
constexpr std::int16_t kBlue = 1;
constexpr std::int16_t kGreen = 2;
constexpr std::int16_t kHoming = 3;

constexpr int kTrailGroup = 4;
constexpr int kFlashGroup = 3;

const Vec3 kTowardPlayer = {0, 0, -1};
const Vec3 kAway = {0, 0, 1};
// Off the origin, so that a test notices a core taken at the wrong place.
const Vec3 kShip = {100, 400, 0};

void ExpectFloatEq(Vec3 actual, Vec3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class EnemyBulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerShip = PlayerShipTable{};
        EnemyBullet = EnemyBulletTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        Reset();
    }
    void TearDown() override { KitShutdown(); }

    static void Reset() {
        ResetNewGame();
        PlayerShip.position = kShip;
        PlayerShip.hitPoints = 5;
    }
};

TEST_F(EnemyBulletTest, LivesUntilItsCountRunsOut) {
    struct Case {
        const char* name;
        std::int16_t kind;
        Vec3 origin;
        Vec3 direction;
        float speed;
        float storedZ;  // after spawning
        std::int32_t framesToImpact;
        int passes;  // flight passes until the slot is freed
    };
    // The ship is destroyed, so nothing is hit-tested: only the timers end
    // these bullets.
    const Case cases[] = {
        {"straight, whole frames", kRed, {1000, 0, 3000}, kTowardPlayer, 30, 3000, 100, 281},
        {"straight, truncated", kBlue, {1000, 0, 1000}, kTowardPlayer, 30, 1000, 33, 214},
        {"straight, at the plane", kGreen, {1000, 0, 0}, kTowardPlayer, 30, 0, 0, 181},
        // The ring's aimed offsets: the bullet flies at speed times the
        // direction's length, the count from its z alone.
        {"straight, direction longer than 1", kRed, {1000, 0, 3000}, {0.5f, 0, -1}, 30, 3000, 100, 281},
        {"homing fired away from the plane", kHoming, {0, 500, 2000}, kAway, 50, 1999, 39, 62},
        {"homing with a large count", kHoming, {0, 500, 20000}, kTowardPlayer, 50, 20000, 400, 62},
        {"homing at the plane", kHoming, {0, 500, 0}, kTowardPlayer, 50, 0, 0, 61},
        // Lowered by 1 to z = 0, which gives a count of 0.
        {"homing just in front, flying away", kHoming, {0, 500, 1}, kAway, 50, 0, 0, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        PlayerShip.hitPoints = 0;
        const int slot = SpawnEnemyBullet(c.kind, c.origin, c.direction, c.speed, 20);
        EXPECT_EQ(EnemyBullet.framesToImpact[slot], c.framesToImpact);
        EXPECT_EQ(EnemyBullet.position[slot].z, c.storedZ);
        EXPECT_EQ(EnemyBullet.alive[slot], 1);
        for (int pass = 1; pass < c.passes; ++pass) {
            UpdateEnemyBullets();
        }
        ASSERT_EQ(EnemyBullet.alive[slot], 1);
        UpdateEnemyBullets();
        EXPECT_EQ(EnemyBullet.alive[slot], 0);
        EXPECT_EQ(PlayerShip.hitPoints, 0);
    }
}

TEST_F(EnemyBulletTest, StraightBulletsFlyAtSpeedTimesTheirDirection) {
    struct Case {
        const char* name;
        Vec3 direction;
        float speed;
        Vec3 afterOnePass;
        Vec3 afterHundredPasses;
    };
    const Case cases[] = {
        {"unit", kTowardPlayer, 30, {1000, 0, 2970}, {1000, 0, 0}},
        {"longer than 1", {0.5f, 0, -1}, 30, {1015, 0, 2970}, {2500, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const int slot = SpawnEnemyBullet(kRed, MakeVec3(1000, 0, 3000), c.direction, c.speed, 20);
        UpdateEnemyBullets();
        ExpectNear(EnemyBullet.position[slot], c.afterOnePass);
        for (int pass = 1; pass < 100; ++pass) {
            UpdateEnemyBullets();
        }
        ExpectNear(EnemyBullet.position[slot], c.afterHundredPasses);
        EXPECT_EQ(EnemyBullet.framesToImpact[slot], 0);
        ExpectFloatEq(EnemyBullet.direction[slot], c.direction);
    }
}

TEST_F(EnemyBulletTest, ADirectionAlongThePlaneNeverRunsOut) {
    for (const float z : {1000.0f, -1000.0f}) {
        SCOPED_TRACE(z);
        Reset();
        const int slot = SpawnEnemyBullet(kRed, MakeVec3(0, 0, z), MakeVec3(1, 0, 0), 30, 20);
        EXPECT_EQ(EnemyBullet.framesToImpact[slot], std::numeric_limits<std::int32_t>::max());
        for (int pass = 0; pass < 500; ++pass) {
            UpdateEnemyBullets();
        }
        EXPECT_EQ(EnemyBullet.alive[slot], 1);
    }
}

TEST_F(EnemyBulletTest, TheRingTakesTheNextSlotWhetherOrNotItIsLive) {
    for (int i = 0; i < EnemyBulletTable::kSlots; ++i) {
        ASSERT_EQ(SpawnEnemyBullet(kRed, MakeVec3(0, 0, 3000), kTowardPlayer, 30, 20), i);
    }
    EXPECT_EQ(EnemyBullet.nextSlot, EnemyBulletTable::kSlots);
    ASSERT_EQ(EnemyBullet.alive[0], 1);
    EnemyBullet.alive[5] = 0;

    // The 1001st replaces the still flying bullet of slot 0, not the free
    // slot 5.
    EXPECT_EQ(SpawnEnemyBullet(kHoming, MakeVec3(7, 8, 900), kAway, 50, 60), 0);
    EXPECT_EQ(EnemyBullet.nextSlot, 1);
    EXPECT_EQ(EnemyBullet.kind[0], kHoming);
    ExpectFloatEq(EnemyBullet.position[0], {7, 8, 899});
    ExpectFloatEq(EnemyBullet.direction[0], kAway);
    EXPECT_EQ(EnemyBullet.speed[0], 50);
    EXPECT_EQ(EnemyBullet.size[0], 60);
    EXPECT_EQ(EnemyBullet.framesToImpact[0], 17);
    EXPECT_EQ(EnemyBullet.alive[0], 1);
    EXPECT_EQ(EnemyBullet.alive[5], 0);
}

TEST_F(EnemyBulletTest, OnlyTheStretchAheadWithinTheCoreHits) {
    struct Case {
        const char* name;
        float size;
        Vec3 start;  // relative to the ship
        float speed;
        bool hit;
    };
    // Flying along -z, the bullet takes one step, then its next step is
    // tested: from start.z - speed to start.z - 2 * speed.
    const Case cases[] = {
        {"beside the core by exactly the reach", 20, {30, 0, 45}, 30, false},
        {"beside the core just within the reach", 20, {29.5f, 0, 45}, 30, true},
        {"a larger bullet reaches farther", 60, {0, 50, 45}, 30, false},
        {"a larger bullet just within its reach", 60, {0, -49.5f, 45}, 30, true},
        {"stretch ending exactly at the reach", 20, {0, 0, 90}, 30, false},
        {"stretch ending within the reach", 20, {0, 0, 89}, 30, true},
        {"already passed within the reach", 20, {0, 0, 10}, 30, true},
        // Its last step ran through the ship's centre.
        {"already passed beyond the reach", 20, {0, 0, 40}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const int slot = SpawnEnemyBullet(kRed, AddVec3(kShip, c.start), kTowardPlayer, c.speed, c.size);
        UpdateEnemyBullets();
        EXPECT_EQ(EnemyBullet.alive[slot], c.hit ? 0 : 1);
        EXPECT_EQ(PlayerShip.hitPoints, c.hit ? 4 : 5);
        if (c.hit) {
            ASSERT_EQ(LiveParticles(kFlashGroup), 1);
            ExpectNear(ParticleGroups.position[kFlashGroup][0],
                       AddVec3(kShip, MakeVec3(c.start.x, c.start.y, c.start.z - c.speed)));
            EXPECT_EQ(ParticleGroups.life[kFlashGroup][0], 60);
        } else {
            EXPECT_EQ(LiveParticles(kFlashGroup), 0);
        }
    }
}

TEST_F(EnemyBulletTest, HitPointsNeverDropBelowZero) {
    struct Case {
        const char* name;
        int hitPointsBefore;
        int bullets;  // all reaching the core this frame
        int hitPointsAfter;
        bool hit;
    };
    const Case cases[] = {
        {"two hits", 3, 2, 1, true},
        {"two hits on the last point", 1, 2, 0, true},
        {"destroyed ship", 0, 1, 0, false},
        {"destroyed ship after its death fade began", -1, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        PlayerShip.hitPoints = c.hitPointsBefore;
        std::vector<int> slots;
        for (int i = 0; i < c.bullets; ++i) {
            const Vec3 origin = AddVec3(kShip, MakeVec3(0, 0, 45.0f + static_cast<float>(i)));
            slots.push_back(SpawnEnemyBullet(kGreen, origin, kTowardPlayer, 30, 20));
        }
        UpdateEnemyBullets();
        EXPECT_EQ(PlayerShip.hitPoints, c.hitPointsAfter);
        for (const int slot : slots) {
            EXPECT_EQ(EnemyBullet.alive[slot], c.hit ? 0 : 1);
        }
        EXPECT_EQ(LiveParticles(kFlashGroup), c.hit ? c.bullets : 0);
    }
}

TEST_F(EnemyBulletTest, ABulletThatRunsOutIsNotHitTestedInTheSameFrame) {
    struct Case {
        const char* name;
        std::int16_t kind;
        std::int32_t framesToImpact;  // before the pass
        bool hit;
    };
    const Case cases[] = {
        {"straight, last frame", kRed, -179, true},
        {"straight, running out", kRed, -180, false},
        {"homing, last frame", kHoming, -59, true},
        {"homing, running out", kHoming, -60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        KitSeedRandom(7);
        const int slot = SpawnEnemyBullet(c.kind, AddVec3(kShip, MakeVec3(0, 0, 45)), kTowardPlayer, 30, 20);
        EnemyBullet.framesToImpact[slot] = c.framesToImpact;
        UpdateEnemyBullets();
        EXPECT_EQ(EnemyBullet.alive[slot], 0);
        EXPECT_EQ(PlayerShip.hitPoints, c.hit ? 4 : 5);
        EXPECT_EQ(LiveParticles(kFlashGroup), c.hit ? 1 : 0);
    }
}

TEST_F(EnemyBulletTest, HomingBulletsLeaveATrailAndTurnTowardAJitteredShip) {
    // Seeded with 12345, KitRandom(3599) draws 2569, 608, then 1525. The
    // first two are the jitter's tenths of a degree: polar 256 and yaw 60 in
    // whole degrees (256.9 and 60.8 would turn the bullet about 6e-5
    // further), 50 units from the ship's centre.
    constexpr std::uint32_t kSeed = 12345;

    // The aim, about 2000 units long against the heading's 9999, turns the
    // bullet enough for the jitter to show in its new direction.
    const Vec3 origin = {-300, 900, 2000};
    const int slot = SpawnEnemyBullet(kHoming, origin, kAway, 50, 20);
    // A straight bullet fired before it draws nothing.
    SpawnEnemyBullet(kRed, MakeVec3(1000, 0, 3000), kTowardPlayer, 30, 20);
    ASSERT_EQ(slot, 0);
    KitSeedRandom(kSeed);
    UpdateEnemyBullets();
    EXPECT_EQ(KitRandom(3599), 1525) << "two draws, and only two";

    const Vec3 start = {-300, 900, 1999};
    ASSERT_EQ(LiveParticles(kTrailGroup), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Behind the position before the step, along the heading before it
        // turned: 0, 10, 20, 30 and 40 units.
        ExpectNear(ParticleGroups.position[kTrailGroup][i], {start.x, start.y, start.z - 10.0f * i});
        EXPECT_EQ(ParticleGroups.life[kTrailGroup][i], 4);
    }

    // Toward (100, 400, 0) + 50 (sin 60 sin 256, cos 256, cos 60 sin 256),
    // weighed against 9999 of the old heading, +z.
    ExpectNear(EnemyBullet.direction[slot], {0.0447471f, -0.0640106f, 0.9969455f}, 2e-6f);
    EXPECT_NEAR(KitLength(EnemyBullet.direction[slot]), 1.0f, 1e-6f);
    ExpectNear(EnemyBullet.position[slot], {-297.7626f, 896.7995f, 2048.8473f}, 1e-3f);
    EXPECT_EQ(EnemyBullet.framesToImpact[slot], 0);
}

}  // namespace
