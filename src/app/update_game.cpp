#include "app/update_game.h"

#include "enemies/enemies.h"
#include "enemies/enemy_attack.h"
#include "enemies/enemy_bullets.h"
#include "math/vec3.h"
#include "stage/how_to_play.h"
#include "stage/stage_script.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/game_session.h"

namespace {

// Enemies fire only in front of the fighter, in this open box (world units).
bool InFightingBox(Vec3 p) {
    return p.x > -1500 && p.x < 1500 && p.y > -200 && p.y < 1200 && p.z > 800;
}

}  // namespace

void UpdateGame() {
    if (GameSession.stage == 1) {
        // The how-to-play pages run in place of the script; the frame the
        // last page steps on to phase 0 already runs the script's phase 0.
        if (GameSession.phase < 0) {
            RunHowToPlay();
        }
        if (GameSession.phase >= 0) {
            RunStageScript(GameSession.difficulty);
        }
    }
    for (int unit = 0; unit < BossUnitTable::kUnits; ++unit) {
        if (BossUnit.state[unit] != 0) {
            BossUnit.forward[unit] = VecFromAngles(BossUnit.yaw[unit] + 180, 90 - BossUnit.pitch[unit], 1);
        }
    }
    for (int slot = 0; slot < EnemyTable::kSlots; ++slot) {
        if (Enemy.hitPoints[slot] <= 0) {
            continue;
        }
        UpdateEnemyMovement(slot);
        // An enemy an exit mode has just removed still finishes its frame.
        // The script may have ended the stage earlier in this frame.
        if (GameSession.stage == 1 && InFightingBox(Enemy.position[slot])) {
            UpdateEnemyAttack(slot);
        }
        EndEnemyFrame(slot);
    }
    UpdateEnemyBullets();
    GameSession.phaseFrames += 1;
    GameSession.stageFrames += 1;
}
