#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "app/update_game.h"
#include "enemies/enemies.h"
#include "platform/kit_test.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/stage_script.h"
#include "tests/app/new_game_fixture.h"

namespace {

// A movement mode no program uses: the enemy hovers where it is put.
constexpr std::int32_t kHover = 99;
// Straight shot: one bullet whenever the attack clock is a multiple of 20
// (Normal), so a clock of 0 fires on the first call.
constexpr std::int32_t kStraightShot = 6;

class UpdateGameTest : public NewGameFixture {
protected:
    void SetUp() override {
        NewGameFixture::SetUp();
        // Far into the first wave phase's quiet stretch: the script spawns
        // nothing on the frames these tests run.
        GameSession.phaseFrames = 300;
    }

    static int Gunner(Vec3 position, std::int32_t move = kHover) {
        const int slot = SpawnEnemy(0);
        Enemy.position[slot] = position;
        Enemy.moveProgram[slot][0] = move;
        Enemy.attackProgram[slot][0] = kStraightShot;
        Enemy.attackLength[slot][0] = 1000;
        Enemy.attackFrames[slot] = 0;
        return slot;
    }
};

// The fighting box is open: its faces are outside.
TEST_F(UpdateGameTest, EnemiesFireOnlyInsideTheOpenFightingBox) {
    struct Case {
        Vec3 position;
        bool fires;
    };
    const Case cases[] = {
        {{0, 500, 1000}, true},      {{1499, -199, 801}, true},  {{-1499, 1199, 30000}, true},
        {{1500, 500, 1000}, false},  {{-1500, 500, 1000}, false}, {{0, -200, 1000}, false},
        {{0, 1200, 1000}, false},    {{0, 500, 800}, false},      {{0, 500, -1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        ResetNewGame();
        GameSession.phaseFrames = 300;
        const int slot = Gunner(c.position);
        UpdateGame();
        EXPECT_EQ(LiveBullets(), c.fires ? 1 : 0);
        // The clocks run inside the box and out of it.
        EXPECT_EQ(Enemy.attackFrames[slot], 1);
        EXPECT_EQ(Enemy.moveFrames[slot], 1);
    }
}

// After the stage has ended nothing fires and the script stands still, but
// the world still moves and the clocks count.
TEST_F(UpdateGameTest, WithoutAStageEnemiesMoveButNeitherTheScriptNorTheAttacksRun) {
    GameSession.stage = 0;
    GameSession.phaseFrames = 119;  // the script would spawn a pair at 120
    const int slot = Gunner({0, 500, 1000}, 6);  // flies toward +x
    EnemyBullet.alive[0] = 1;
    EnemyBullet.position[0] = MakeVec3(0, 0, 5000);
    EnemyBullet.direction[0] = MakeVec3(0, 0, -1);
    EnemyBullet.speed[0] = 10;
    EnemyBullet.framesToImpact[0] = 500;
    for (int frame = 0; frame < 3; ++frame) {
        UpdateGame();
    }
    EXPECT_EQ(Enemy.nextSlot, 1);
    EXPECT_NEAR(Enemy.position[slot].x, 30, 1e-3);
    EXPECT_EQ(Enemy.attackFrames[slot], 3);
    EXPECT_EQ(LiveBullets(), 1);
    EXPECT_NEAR(EnemyBullet.position[0].z, 4970, 1e-3);
    EXPECT_EQ(GameSession.phaseFrames, 122u);
    EXPECT_EQ(GameSession.stageFrames, 3);
}

// An exit mode that frees the slot this frame still lets the enemy fire,
// turns it and counts its clocks.
TEST_F(UpdateGameTest, AnEnemyLeavingThisFrameStillFinishesIt) {
    const int slot = Gunner({0, 500, 10000}, 4);
    Enemy.moveFrames[slot] = 241;
    Enemy.yaw[slot] = 90;
    UpdateGame();
    EXPECT_EQ(Enemy.hitPoints[slot], 0);
    EXPECT_EQ(LiveBullets(), 1);
    EXPECT_NEAR(Enemy.forward[slot].x, -1, 1e-4);
    // Leaving is no step end: the movement clock runs on from 241.
    EXPECT_EQ(Enemy.moveFrames[slot], 242);
    EXPECT_EQ(Enemy.attackFrames[slot], 1);

    // A free slot is skipped altogether.
    UpdateGame();
    EXPECT_EQ(Enemy.moveFrames[slot], 242);
}

TEST_F(UpdateGameTest, PresentBossUnitsPointTailward) {
    BossUnit.state[0] = 2;
    BossUnit.yaw[0] = 180;
    BossUnit.state[3] = 0;
    BossUnit.forward[3] = MakeVec3(5, 5, 5);
    // Phase 4 before the boss is placed leaves its angles alone.
    GameSession.phase = 4;
    GameSession.phaseFrames = 1;
    UpdateGame();
    EXPECT_NEAR(BossUnit.forward[0].x, 0, 1e-4);
    EXPECT_NEAR(BossUnit.forward[0].y, 0, 1e-4);
    EXPECT_NEAR(BossUnit.forward[0].z, 1, 1e-4);
    EXPECT_EQ(BossUnit.forward[3].x, 5);
}

// The script runs first in the frame: the pair it spawns at t = 120 moves
// in that same frame, from t = 0.
TEST_F(UpdateGameTest, TheScriptRunsBeforeTheEnemiesMove) {
    GameSession.phaseFrames = 120;
    UpdateGame();
    ASSERT_EQ(Enemy.nextSlot, 2);
    EXPECT_NEAR(Enemy.position[0].x, 5000 - 105, 1e-3);
    EXPECT_EQ(Enemy.moveFrames[0], 1);
    EXPECT_EQ(GameSession.phaseFrames, 121u);
}

// The whole run up to the boss fight, through the game update, on every
// difficulty: the enemies fly and fire, yet the phases keep their lengths.
TEST_F(UpdateGameTest, EveryDifficultyReachesTheBossFightOnFrame4847) {
    for (const std::uint16_t difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        GameSession.difficulty = difficulty;
        GameSession.stage = 1;
        ResetNewGame();
        int bulletsSeen = 0;
        while (GameSession.phase < kFirstBossFightPhase && GameSession.stageFrames < 6000) {
            UpdateGame();
            GameSession.frameCounter += 1;
            PlayerShip.hitPoints = PlayerShip.maxHitPoints;
            bulletsSeen = std::max(bulletsSeen, LiveBullets());
        }
        EXPECT_EQ(GameSession.phase, kFirstBossFightPhase);
        EXPECT_EQ(GameSession.stageFrames, 4847);
        EXPECT_EQ(Enemy.nextSlot, 53);
        EXPECT_GT(bulletsSeen, 0);
    }
}

}  // namespace
