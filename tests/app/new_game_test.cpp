#include <gtest/gtest.h>

#include "app/new_game.h"
#include "platform/kit_test.h"
#include "player/player_weapons.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

void ExpectVec(Vec3 actual, Vec3 expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

class NewGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
    }
};

TEST_F(NewGameTest, ShipHitPointsAndParByDifficulty) {
    struct Case {
        int difficulty;
        int hitPoints;
    };
    for (const Case c : {Case{0, 200}, Case{1, 100}, Case{2, 20}}) {
        GameSession.difficulty = static_cast<std::uint16_t>(c.difficulty);
        ResetNewGame();
        EXPECT_EQ(PlayerShip.maxHitPoints, c.hitPoints);
        EXPECT_EQ(PlayerShip.hitPoints, c.hitPoints);
        EXPECT_EQ(ResultTally.maxKillScore, 10700);
        EXPECT_EQ(ResultTally.bossBonus, 20000);
        EXPECT_EQ(ResultTally.par, 39500);
    }
}

// What a new game writes into the shot, enemy and boss tables is printed
// every frame of the golden games, which pin each value; what the values do
// is checked where they act (player_weapons_test, enemies_test). The boss's
// hit boxes are checked here, by where a shot touches the boss.
TEST_F(NewGameTest, ABossIsHitInsideItsHullAndWingPodsAndNowhereElse) {
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(KitInit(), 0);
    ResetNewGame();
    const Vec3 boss = {0, 500, 3000};
    BossUnit.state[0] = 1;
    BossUnit.position[0] = boss;
    // World units from the boss's centre. The boxes follow the model, which
    // is drawn at twice its size: the hull 240 wide, 120 high about y = 10
    // and 300 long; the wing pods 80 high about y = 0, out to x = +-350 and
    // from z = -50 back to -250.
    struct Case {
        const char* where;
        Vec3 offset;
        bool hit;
    };
    const Case cases[] = {
        {"hull, centre", {0, 10, 0}, true},
        {"hull, top", {0, 70, 0}, true},
        {"above the hull", {0, 71, 0}, false},
        {"hull, keel", {0, -50, 0}, true},
        {"under the hull", {0, -51, 0}, false},
        {"hull, nose", {0, 10, 150}, true},
        {"ahead of the nose", {0, 10, 151}, false},
        {"hull, tail", {0, 10, -150}, true},
        {"behind the tail", {0, 10, -151}, false},
        {"hull, right side", {120, 10, 0}, true},
        {"beside the hull", {121, 10, 0}, false},
        {"beside the hull, left", {-121, 10, 0}, false},
        {"right pod, tip", {350, 0, -150}, true},
        {"past the right pod", {351, 0, -150}, false},
        {"left pod, tip", {-350, 0, -150}, true},
        {"past the left pod", {-351, 0, -150}, false},
        {"right pod, top", {200, 40, -150}, true},
        {"above the right pod", {200, 41, -150}, false},
        {"left pod, bottom", {-200, -40, -150}, true},
        {"under the left pod", {-200, -41, -150}, false},
        {"right pod, front", {200, 0, -50}, true},
        {"ahead of the right pod", {200, 0, -49}, false},
        {"left pod, back", {-200, 0, -250}, true},
        {"behind the left pod", {-200, 0, -251}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        BossUnit.hitPoints[0] = 1000;
        for (int& life : PlayerShot.life) {
            life = 0;
        }
        // A gun shot is tested where it starts its frame.
        const int slot = SpawnPlayerShot(0, AddVec3(boss, c.offset), MakeVec3(0, 0, 1));
        UpdatePlayerShots();
        EXPECT_EQ(BossUnit.hitPoints[0], c.hit ? 999 : 1000);
        EXPECT_EQ(PlayerShot.life[slot] <= 0, c.hit) << "a shot that hits is spent";
    }
    KitShutdown();
}

TEST_F(NewGameTest, WithoutAStageTheBossAndItsBonusAreLeftOut) {
    BossUnit.hitPoints[0] = 123;
    GameSession.stage = 0;
    ResetNewGame();
    EXPECT_EQ(BossUnit.hitPoints[0], 123);
    EXPECT_EQ(ResultTally.bossBonus, 0);
    EXPECT_EQ(ResultTally.par, 10700 + 8800);
}

TEST_F(NewGameTest, ASecondGameAfterALostOneKeepsNothingButTheCamerasDirections) {
    GameSession.difficulty = 2;
    ResetNewGame();

    // The first game, lost in the middle of everything.
    PlayerShip.hitPoints = 0;
    PlayerShip.position = MakeVec3(-1500, 0, 0);
    PlayerShip.chargeGauge = 700;
    PlayerShot.life[42] = 9;
    PlayerShot.cursor = 42;
    Enemy.hitPoints[7] = 15;
    Enemy.yaw[7] = 180;
    Enemy.nextSlot = 30;
    EnemyBullet.alive[999] = 1;
    EnemyBullet.nextSlot = 500;
    ParticleGroups.life[9][499] = 5;
    ParticleGroups.nextSlot[3] = 77;
    BossUnit.state[0] = 1;
    BossUnit.hitPoints[0] = 0;
    BossUnit.work[0][2] = 3;
    ResultTally.killScore = 5000;
    ResultTally.hitScore = 900;
    ResultTally.weaponTitle = 0;
    ResultTally.bossBonus = -40;
    GameSession.phase = 10000;
    GameSession.phaseFrames = 300;
    GameSession.stageFrames = 9000;
    GameSession.hpBarWidth = 250;
    CameraRig.eye = MakeVec3(300, 800, -2000);
    CameraRig.forward = MakeVec3(0, 0, -1);
    CameraRig.up = MakeVec3(1, 0, 0);

    GameSession.difficulty = 0;
    ResetNewGame();

    EXPECT_EQ(PlayerShip.hitPoints, 200);
    ExpectVec(PlayerShip.position, {0, 500, 0});
    EXPECT_EQ(PlayerShip.chargeGauge, 0);
    EXPECT_EQ(PlayerShot.life[42], 0);
    EXPECT_EQ(PlayerShot.cursor, 0);
    EXPECT_EQ(Enemy.hitPoints[7], 0);
    EXPECT_EQ(Enemy.yaw[7], 0);
    EXPECT_EQ(Enemy.nextSlot, 0);
    EXPECT_EQ(EnemyBullet.alive[999], 0);
    EXPECT_EQ(EnemyBullet.nextSlot, 0);
    EXPECT_EQ(ParticleGroups.life[9][499], 0);
    EXPECT_EQ(ParticleGroups.nextSlot[3], 0);
    EXPECT_EQ(BossUnit.state[0], 0);
    EXPECT_EQ(BossUnit.hitPoints[0], 1000);
    EXPECT_EQ(BossUnit.work[0][2], 0);
    EXPECT_EQ(ResultTally.killScore, 0);
    EXPECT_EQ(ResultTally.hitScore, 0);
    EXPECT_EQ(ResultTally.weaponTitle, -1);
    EXPECT_EQ(ResultTally.bossBonus, 20000);
    EXPECT_EQ(GameSession.phase, 0);
    EXPECT_EQ(GameSession.phaseFrames, 0U);
    EXPECT_EQ(GameSession.stageFrames, 0);
    EXPECT_EQ(GameSession.hpBarWidth, 0);
    ExpectVec(CameraRig.eye, {0, 500, 0});
    // The view turns from where the last game left it toward the new goal.
    ExpectVec(CameraRig.forward, {0, 0, -1});
    ExpectVec(CameraRig.up, {1, 0, 0});
}

}  // namespace
