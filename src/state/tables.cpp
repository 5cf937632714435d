// The one instance of every table, alive for the whole process. Play never
// allocates: spawns take the next slot of a ring.

#include "state/asset_handles.h"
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
#include "state/tables.h"

GameSessionTable GameSession;
CameraRigTable CameraRig;
PlayerShipTable PlayerShip;
PlayerShotTable PlayerShot;
EnemyTable Enemy;
EnemyBulletTable EnemyBullet;
BossUnitTable BossUnit;
ParticleGroupsTable ParticleGroups;
StageScriptTable StageScript;
ResultTallyTable ResultTally;

int circleGImage = -1;
int circleGSImage = -1;
int circleG2Image = -1;

int fighterModel = -1;
int enemyModels[3] = {-1, -1, -1};
int bossModels[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void ResetAllTables() {
    GameSession = GameSessionTable{};
    CameraRig = CameraRigTable{};
    PlayerShip = PlayerShipTable{};
    PlayerShot = PlayerShotTable{};
    ResultTally = ResultTallyTable{};
    BossUnit = BossUnitTable{};
    StageScript = StageScriptTable{};
    Enemy = EnemyTable{};
    EnemyBullet = EnemyBulletTable{};
    ParticleGroups = ParticleGroupsTable{};
}
