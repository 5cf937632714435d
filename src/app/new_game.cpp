/*
 * Puts the shared state tables back to where a new game starts, and keeps the flag that marks a
 * game left early. ResetNewGame sets ship, camera and shots itself, hands boss, enemies and score
 * to helpers, then clears bullets, stage clock, script and particles. GameSession.stage and
 * GameSession.difficulty are inputs and must be set before the call. The flag stands apart from
 * the reset: LeaveGameForTitle raises it and TakeGameLeft reads and lowers it.
 */
#include "app/new_game.h"

#include <utility>

#include "math/vec3.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

namespace {

// By difficulty: Easy, Normal, Hard.
constexpr int kShipHitPoints[3] = {200, 100, 20};

constexpr int kShotLifetimeByType[4] = {15, 30, 160, 150};
constexpr int kKinds = EnemyTable::kKinds;
constexpr float kEnemySizeByKind[kKinds] = {200, 200, 200};
constexpr int kEnemyHitPointsByKind[kKinds] = {3, 15, 15};
constexpr int kEnemyPointsByKind[kKinds] = {100, 300, 400};
// Small enemies of each kind in the stage.
constexpr int kEnemiesOfKind[kKinds] = {30, 15, 8};

constexpr int kBossHitPoints = 1000;
constexpr float kBossScale = 2.0f;
constexpr int kBossBonus = 20000;
// Par beyond every enemy's points and the whole boss bonus: what a
// flawless game adds in hit score and hit-point bonus.
constexpr int kParAllowance = 8800;

struct HitBox {
    Vec3 offset;
    Vec3 size;
};
// The boss model's hull and its two wing pods, in model units.
constexpr HitBox kBossHitBoxes[3] = {
    {{0, 5, 0}, {120, 60, 150}},
    {{100, 0, -75}, {150, 40, 100}},
    {{-100, 0, -75}, {150, 40, 100}},
};

// Every unit is cleared, but only unit 0 is set up as the boss, and only in stage 1. In another
// stage its hit points, model, scale and hit boxes keep the values they had.
void ResetBoss() {
    for (int u = 0; u < BossUnitTable::kUnits; ++u) {
        BossUnit.state[u] = 0;
        BossUnit.yaw[u] = 0;
        BossUnit.pitch[u] = 0;
        BossUnit.roll[u] = 0;
        for (int& slot : BossUnit.work[u]) {
            slot = 0;
        }
    }
    if (GameSession.stage != 1) {
        return;
    }
    BossUnit.maxHitPoints[0] = kBossHitPoints;
    BossUnit.hitPoints[0] = kBossHitPoints;
    BossUnit.modelIndex[0] = 0;
    BossUnit.scale[0] = kBossScale;
    // Written in model units, then scaled like the model itself.
    for (int b = 0; b < 3; ++b) {
        BossUnit.hitBoxOffset[0][b] = kBossHitBoxes[b].offset;
        BossUnit.hitBoxSize[0][b] = kBossHitBoxes[b].size;
    }
    // The fourth box has no entry in kBossHitBoxes, so its size is zeroed here and the scaling
    // loop passes it by.
    BossUnit.hitBoxSize[0][3] = MakeVec3(0, 0, 0);
    for (int b = 0; b < 3; ++b) {
        // Works on the copies just written from the constants, so repeated resets do not compound
        // the scale. At scale 2 the pod at (100, 0, -75) with size (150, 40, 100) ends up at (200,
        // 0, -150) with size (300, 80, 200).
        BossUnit.hitBoxOffset[0][b] = ScaleVec3(BossUnit.hitBoxOffset[0][b], BossUnit.scale[0]);
        BossUnit.hitBoxSize[0][b] = ScaleVec3(BossUnit.hitBoxSize[0][b], BossUnit.scale[0]);
    }
}

void ResetEnemies() {
    Enemy.nextSlot = 0;
    for (int k = 0; k < kKinds; ++k) {
        Enemy.sizeByKind[k] = kEnemySizeByKind[k];
        Enemy.hitPointsByKind[k] = kEnemyHitPointsByKind[k];
        Enemy.pointsByKind[k] = kEnemyPointsByKind[k];
    }
    for (int slot = 0; slot < EnemyTable::kSlots; ++slot) {
        Enemy.hitPoints[slot] = 0;
        Enemy.moveStep[slot] = 0;
        Enemy.moveFrames[slot] = 0;
        Enemy.yaw[slot] = 0;
        Enemy.pitch[slot] = 0;
        Enemy.roll[slot] = 0;
    }
}

// Reads Enemy.pointsByKind, so ResetEnemies has to run first.
void ResetScore() {
    ResultTally.killScore = 0;
    ResultTally.hitScore = 0;
    ResultTally.rating = 0;
    ResultTally.bossBonus = GameSession.stage == 1 ? kBossBonus : 0;
    ResultTally.maxKillScore = 0;
    for (int k = 0; k < kKinds; ++k) {
        // 30 * 100 + 15 * 300 + 8 * 400 gives 10700. The sum starts from the zero set above, or it
        // would grow with each new game.
        ResultTally.maxKillScore += kEnemiesOfKind[k] * Enemy.pointsByKind[k];
    }
    // In stage 1 this is 10700 + 20000 + 8800 = 39500; in another stage the boss bonus is 0 and
    // par is 19500.
    ResultTally.par = ResultTally.maxKillScore + ResultTally.bossBonus + kParAllowance;
    ResultTally.rankTitle = 0;
    ResultTally.hpTitle = 0;
    ResultTally.killTitle = 0;
    ResultTally.weaponTitle = -1;
}

}  // namespace

void ResetNewGame() {
    PlayerShip.position = MakeVec3(0, 500, 0);
    PlayerShip.gunSide = 0;
    PlayerShip.chargeSide = 0;
    PlayerShip.gunCooldown = 0;
    PlayerShip.chargeCooldown = 0;
    PlayerShip.yaw = 0;
    PlayerShip.pitch = 0;
    PlayerShip.roll = 0;

    // The camera's directions keep their last values: the new game's first
    // frames ease from wherever the last one left them.
    CameraRig.eye = MakeVec3(0, 500, 0);
    CameraRig.goalFromAngles = 1;
    CameraRig.skyFromAngles = 1;

    PlayerShot.cursor = 0;
    for (int type = 0; type < 4; ++type) {
        PlayerShot.lifetimeByType[type] = kShotLifetimeByType[type];
    }
    // Type 2 (a held charge shot) is placed every frame, not moved.
    PlayerShot.speedByType[0] = 170;
    PlayerShot.speedByType[1] = 100;
    PlayerShot.speedByType[3] = 30;
    // Shots left over from the last game are ended here; the cursor alone would not remove them.
    for (int& life : PlayerShot.life) {
        life = 0;
    }

    PlayerShip.chargeGauge = 0;
    // The difficulty indexes a table of three, so it must be 0 to 2. The maximum is written first
    // because the current hit points are copied from it: difficulty 1 starts at 100 of 100.
    PlayerShip.maxHitPoints = kShipHitPoints[GameSession.difficulty];
    PlayerShip.hitPoints = PlayerShip.maxHitPoints;
    GameSession.hpBarWidth = 0;

    ResetBoss();
    ResetEnemies();
    // Last of the three, since the score's maximum is built from the points ResetEnemies writes.
    ResetScore();

    for (int& alive : EnemyBullet.alive) {
        alive = 0;
    }
    EnemyBullet.nextSlot = 0;

    GameSession.stageFrames = 0;
    GameSession.phaseFrames = 0;
    GameSession.phase = 0;
    // A fresh table replaces the whole script state, so a field added to StageScriptTable is reset
    // without a line here.
    StageScript = StageScriptTable{};

    for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
        ParticleGroups.nextSlot[group] = 0;
        for (int& life : ParticleGroups.life[group]) {
            life = 0;
        }
    }
}

namespace {

// Outlives the game that set it and is not touched by ResetNewGame; only TakeGameLeft lowers it.
bool gameLeft = false;

}  // namespace

void LeaveGameForTitle() {
    // Stage 0 is what makes the play screen pop, at the end of the frame in progress rather than
    // at once.
    GameSession.stage = 0;
    gameLeft = true;
}

// Reading clears the flag, so a second call returns false until another game is left.
bool TakeGameLeft() { return std::exchange(gameLeft, false); }
