#include "stage/how_to_play.h"

#include <cstdint>

#include "enemies/enemies.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "stage/stage_script.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/stage_script.h"

namespace {

// The last page; the one after it is the stage's phase 0.
constexpr std::int32_t kLastPage = kLastHowToPlayPhase;

// Frames the title stays up before the first lesson.
constexpr std::uint32_t kTitleFrames = 121;
// A lesson ends once its clock has passed this many frames (and, for some,
// once the player has tried what it teaches).
constexpr std::uint32_t kShortLesson = 180;
constexpr std::uint32_t kLongLesson = 300;

// The firing pages' target keeps this many hit points on the page where it
// shoots back, so the player's fire cannot clear it away.
constexpr std::int32_t kTargetHitPoints = 10000;

void ClearFlags() {
    for (std::int32_t& flag : GameSession.tutorialFlags) {
        flag = 0;
    }
}

void StepOn() {
    GameSession.phaseFrames = 0;
    GameSession.phase -= 1;
    ClearFlags();
}

// High above and a little behind the fighter, looking down 30 degrees, so
// the pages' marks and the target are in view.
void AimCameras() {
    const Vec3 p = PlayerShip.position;
    CameraRig.goalEye = MakeVec3(p.x * 2 / 3, p.y * 2 / 3 + 800, -700);
    CameraRig.goalYaw = 0;
    CameraRig.goalPitch = -30;
    CameraRig.skyYaw = 0;
    CameraRig.skyPitch = -30;
    // The sky drifts ahead one unit per stage frame, as in the stage.
    CameraRig.skyOffset = AddVec3(MakeVec3(0, 500, static_cast<float>(GameSession.stageFrames)), CameraRig.eye);
}

void SetWhenDown(KitKey key, std::int32_t& flag) {
    if (KitKeyDown(key) != 0) {
        flag = 1;
    }
}

// A kind-0 enemy coming in from the far right, sliding across in front of
// the fighter and leaving; `attack` is its only attack pattern, held for 60
// frames at a time. Returns its slot.
int SpawnTarget(std::int32_t attack) {
    const int slot = SpawnEnemy(0);
    Enemy.position[slot] = MakeVec3(5000, 500, 1500);
    FillProgram(Enemy.moveProgram[slot], {0, 2, 2, 4});
    FillProgram(Enemy.attackProgram[slot], {attack});
    FillProgram(Enemy.attackLength[slot], {60});
    return slot;
}

// Flags: [0] Up, [1] Down, [2] Right, [3] Left tried. Ends when all four
// have been tried, or after three seconds whatever was tried.
void MovingPage(std::uint32_t t) {
    auto& f = GameSession.tutorialFlags;
    SetWhenDown(KitKey::Up, f[0]);
    SetWhenDown(KitKey::Down, f[1]);
    SetWhenDown(KitKey::Right, f[2]);
    SetWhenDown(KitKey::Left, f[3]);
    if (t > kShortLesson || (f[0] == 1 && f[1] == 1 && f[2] == 1 && f[3] == 1)) {
        StepOn();
    }
}

// Flags: [0] Left Shift tried. Ends only once it has been.
void SlowMovementPage(std::uint32_t t) {
    std::int32_t& shiftTried = GameSession.tutorialFlags[0];
    SetWhenDown(KitKey::LeftShift, shiftTried);
    if (t > kShortLesson && shiftTried == 1) {
        StepOn();
    }
}

// Flags: [0] Z tried, [1] the target spawned. The target does not shoot.
// Ends only once Z has been tried.
void FiringPage(std::uint32_t t) {
    auto& f = GameSession.tutorialFlags;
    SetWhenDown(KitKey::Z, f[0]);
    if (f[1] == 0) {
        SpawnTarget(0);
        f[1] = 1;
    }
    if (t > kLongLesson && f[0] == 1) {
        StepOn();
    }
}

// Flags: [0] the target's slot, [1] the target spawned. The target shoots
// and cannot be destroyed while the page lasts.
void EnemiesFirePage(std::uint32_t t) {
    auto& f = GameSession.tutorialFlags;
    if (f[1] == 0) {
        f[0] = SpawnTarget(1);
        f[1] = 1;
    }
    if (f[0] >= 0 && f[0] < EnemyTable::kSlots) {
        Enemy.hitPoints[f[0]] = kTargetHitPoints;
    }
    if (t > kLongLesson) {
        StepOn();
    }
}

// Into the stage proper, with whatever the lessons cost given back.
void GoalPage(std::uint32_t t) {
    if (t > kLongLesson) {
        GameSession.phaseFrames = 0;
        GameSession.phase = 0;
        ClearFlags();
        PlayerShip.hitPoints = PlayerShip.maxHitPoints;
    }
}

}  // namespace

void RunHowToPlay() {
    const std::int32_t page = GameSession.phase;
    if (page < kLastPage || page >= 0) {
        return;
    }
    AimCameras();
    const std::uint32_t t = GameSession.phaseFrames;
    switch (page) {
        case -1:
            if (t >= kTitleFrames) {
                StepOn();
            }
            break;
        case -2: MovingPage(t); break;
        case -3: SlowMovementPage(t); break;
        case -4: FiringPage(t); break;
        case -5: EnemiesFirePage(t); break;
        case -8: GoalPage(t); break;
        default:  // -6 and -7: reading only
            if (t > kLongLesson) {
                StepOn();
            }
            break;
    }
}
