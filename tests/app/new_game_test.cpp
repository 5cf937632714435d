#include <gtest/gtest.h>

#include "app/new_game.h"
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

TEST_F(NewGameTest, WritesTheShotEnemyAndBossTables) {
    PlayerShot.speedByType[2] = 7;  // never written: it keeps whatever it held
    ResetNewGame();

    EXPECT_EQ(PlayerShot.cursor, 0);
    const int lifetimes[4] = {15, 30, 160, 150};
    const float speeds[4] = {170, 100, 7, 30};
    for (int type = 0; type < 4; ++type) {
        EXPECT_EQ(PlayerShot.lifetimeByType[type], lifetimes[type]);
        EXPECT_EQ(PlayerShot.speedByType[type], speeds[type]);
    }
    const int hitPoints[3] = {3, 15, 15};
    const int points[3] = {100, 300, 400};
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(Enemy.sizeByKind[kind], 200);
        EXPECT_EQ(Enemy.hitPointsByKind[kind], hitPoints[kind]);
        EXPECT_EQ(Enemy.pointsByKind[kind], points[kind]);
    }

    EXPECT_EQ(BossUnit.hitPoints[0], 1000);
    EXPECT_EQ(BossUnit.maxHitPoints[0], 1000);
    EXPECT_EQ(BossUnit.scale[0], 2.0f);
    // The boxes are stored scaled by the boss's scale, like its model.
    ExpectVec(BossUnit.hitBoxOffset[0][0], {0, 10, 0});
    ExpectVec(BossUnit.hitBoxSize[0][0], {240, 120, 300});
    ExpectVec(BossUnit.hitBoxOffset[0][1], {200, 0, -150});
    ExpectVec(BossUnit.hitBoxSize[0][1], {300, 80, 200});
    ExpectVec(BossUnit.hitBoxOffset[0][2], {-200, 0, -150});
    ExpectVec(BossUnit.hitBoxSize[0][2], {300, 80, 200});
    ExpectVec(BossUnit.hitBoxSize[0][3], {0, 0, 0});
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
