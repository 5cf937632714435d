#include "stage/stage_script.h"

#include <cstdint>

#include "cues/cues.h"
#include "effects/particles.h"
#include "enemies/enemies.h"
#include "platform/kit.h"
#include "stage/boss_flight.h"
#include "stage/stage_difficulty.h"
#include "state/particle_groups.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

int FillProgram(std::int32_t (&record)[10], const std::int32_t (&values)[10]) {
    for (int i = 0; i < 10; ++i) {
        record[i] = values[i];
    }
    return 10;
}

namespace {

using Program = std::int32_t[10];

// One small enemy of a wave, as the script writes it after spawning.
struct WaveEnemy {
    int kind;
    Vec3 position;
    Program move;
    Program attack;
    Program lengths;
};

int Spawn(const WaveEnemy& e) {
    const int slot = SpawnEnemy(e.kind);
    Enemy.position[slot] = e.position;
    FillProgram(Enemy.moveProgram[slot], e.move);
    FillProgram(Enemy.attackProgram[slot], e.attack);
    FillProgram(Enemy.attackLength[slot], e.lengths);
    return slot;
}

Vec3 At(int x, int y, int z) {
    return MakeVec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

std::uint32_t PhaseTime() { return GameSession.phaseFrames; }

Vec3& Boss() { return BossUnit.position[0]; }

void Advance() {
    GameSession.phaseFrames = 0;
    GameSession.phase += 1;
    StageScript.counter = 0;
}

// The sky camera then points along +z for one drawn frame, until the main
// loop derives it from its angles again.
void LevelSky() { CameraRig.skyForward = MakeVec3(0, 0, 1); }

// ---- Cameras (world units, degrees) ----

// Behind and above the fighter, following a fraction of its moves.
Vec3 ChaseEye(float heightOffset, float depth) {
    const Vec3 p = PlayerShip.position;
    return MakeVec3(p.x * 3 / 5, p.y / 5 + heightOffset, depth);
}

void AimGoal(Vec3 eye, float yaw, float pitch) {
    CameraRig.goalEye = eye;
    CameraRig.goalYaw = yaw;
    CameraRig.goalPitch = pitch;
}

void ChaseCamera() { AimGoal(ChaseEye(700, -700), 0, -20); }

void ChaseCameraFromAngles() {
    CameraRig.goalFromAngles = 1;
    ChaseCamera();
}

// The look-at direction comes from where the eye was to the boss; the eye
// moves afterwards, so the view trails the boss by a frame.
void LookAtBoss() {
    CameraRig.goalFromAngles = 0;
    CameraRig.goalForward = KitNormalize(SubVec3(Boss(), CameraRig.goalEye));
}

void WatchBoss() {
    LookAtBoss();
    CameraRig.goalEye = ChaseEye(700, -700);
}

// The sky drifts ahead one unit per stage frame.
void DriftSky() {
    CameraRig.skyOffset = At(0, 500, GameSession.stageFrames);
}

void FlySkyOn() {
    CameraRig.skyOffset = AddVec3(CameraRig.skyOffset, CameraRig.skyForward);
}

// The banking turn around the boss: the sky turns by the orbit's yaw and
// pitch steps and travels with the boss's distance from the origin.
void TurnSky() {
    CameraRig.skyYaw += StageScript.scratch / 100;
    CameraRig.skyPitch -= StageScript.orbitPitch / 100;
    const float travel = KitLength(Boss()) / 1000;
    CameraRig.skyOffset = AddVec3(CameraRig.skyOffset, ScaleVec3(CameraRig.skyForward, travel));
}

// ---- Enemy bullets ----

void ClearBulletsWithFlash() {
    RaiseCue(Cue::BulletClear);
    for (int slot = 0; slot < EnemyBulletTable::kSlots; ++slot) {
        SpawnParticle(kFlashGroup, EnemyBullet.position[slot], 10);
        EnemyBullet.alive[slot] = 0;
    }
}

void ClearBullets() {
    RaiseCue(Cue::BulletClear);
    for (std::int32_t& alive : EnemyBullet.alive) {
        alive = 0;
    }
}

// ---- The waves ----

// Pairs from the far sides at t = 120 and 130, the upper pair first.
void OpeningPairs() {
    const std::uint32_t t = PhaseTime();
    if (t == 120) {
        StageScript.counter = 1;
    }
    if (StageScript.counter >= 1 && StageScript.counter <= 2 && t % 10 == 0) {
        const int y = 800 - (StageScript.counter * 300 - 300);
        Spawn({0, At(5000, y, 1500), {0, 2, 4}, {6}, {60}});
        Spawn({0, At(-5000, y, 1500), {1, 3, 5}, {6}, {60}});
        StageScript.counter += 1;
    }
}

// Ten enemies swooping in one every 30 frames, on alternating heights; the
// right-hand stream comes in from +x, the left-hand one from -x.
void Stream(bool rightHand) {
    if (PhaseTime() % 30 != 0 || StageScript.counter > 9) {
        return;
    }
    StageScript.counter += 1;
    const int n = StageScript.counter;
    if (rightHand) {
        Spawn({0, At(3500 - 200 * n, 300 - 100 * (n % 2), 1500), {8, 10, 10, 10, 10, 5}, {7, 6}, {60, 30}});
    } else {
        Spawn({0, At(200 * n - 3500, 600 + 100 * (n % 2), 1500), {9, 10, 10, 10, 10, 4}, {7, 6}, {60, 30}});
    }
}

// Four kind-1 enemies from the far corners; the counter ticks every 15
// frames and only some of its values bring one.
void Corners() {
    if (PhaseTime() % 15 != 0) {
        return;
    }
    switch (StageScript.counter) {
        case 0: Spawn({1, At(-3700, 700, 1500), {1, 2, 2, 4}, {2}, {60}}); break;
        case 1: Spawn({1, At(3700, 100, 1500), {0, 3, 3, 5}, {2}, {60}}); break;
        case 6: Spawn({1, At(3700, 700, 1500), {0, 3, 3, 5}, {2}, {60}}); break;
        case 7: Spawn({1, At(-3700, 100, 1500), {1, 2, 2, 4}, {2}, {60}}); break;
        default: break;
    }
    StageScript.counter += 1;
}

// Kind-0 pairs, then kind-1 pairs on two heights, all overtaking from
// behind; the kind-1 enemies' attack clocks are staggered by 5 frames.
void PairsFromBehind() {
    const std::uint32_t t = PhaseTime();
    if (t == 1) {
        ClearBullets();
    }
    if (t == 10 || t == 133 || t == 256) {
        const int x = 500 * StageScript.counter + 250;
        Spawn({0, At(x, 500, -1500), {11, 12, 10, 10, 10, 10, 10, 10, 5}, {6, 7}, {30, 30}});
        Spawn({0, At(-x, 500, -1500), {11, 13, 10, 10, 10, 10, 10, 10, 4}, {7, 6}, {30, 30}});
        StageScript.counter += 1;
    }
    if (t == 300) {
        StageScript.counter = 0;
    }
    if (t == 300 || t == 380) {
        const int x = 500 * StageScript.counter + 500;
        for (StageScript.threshold = 0; StageScript.threshold < 2; ++StageScript.threshold) {
            const int j = StageScript.threshold;
            const int y = j == 0 ? 200 : 800;
            const int right = Spawn({1, At(x, y, -1500), {11, 12, 10, 10, 10, 10, 10, 10, 10, 5}, {2}, {60}});
            Enemy.attackFrames[right] = 10 * j;
            const int left = Spawn({1, At(-x, y, -1500), {11, 13, 10, 10, 10, 10, 10, 10, 10, 4}, {2}, {60}});
            Enemy.attackFrames[left] = 10 * j + 5;
        }
        StageScript.counter += 1;
    }
}

// Two rows of four kind-2 enemies from behind, 30 frames apart.
void RowsFromBehind() {
    const std::uint32_t t = PhaseTime();
    if (t == 110) {
        StageScript.counter = 0;
    }
    const int c = StageScript.counter;
    if (t == 10 || t == 40 || t == 70 || t == 100) {
        Spawn({2, At(500 * c - 1000, 700, -1500), {11, 12, 10, 10, 10, 10, 10, 10, 10, 4}, {4}, {60}});
        StageScript.counter += 1;
    } else if (t == 110 || t == 140 || t == 170 || t == 200) {
        Spawn({2, At(500 * c - 750, 300, -1500), {11, 13, 10, 10, 10, 10, 10, 10, 10, 5}, {4}, {60}});
        StageScript.counter += 1;
    }
}

void ThreeFromBehind() {
    const std::uint32_t t = PhaseTime();
    if (t == 10 || t == 40 || t == 70) {
        Spawn({1, At(500 * StageScript.counter - 500, 500, -1500), {11, 12, 10, 10, 10, 10, 10, 10, 10, 4}, {2}, {60}});
        StageScript.counter += 1;
    }
}

// ---- The phases ----
// Each runs its frame, then its end test; advancing is the frame's last act.

void Phase0() {
    CameraRig.skyYaw = 0;
    CameraRig.skyPitch = 0;
    OpeningPairs();
    ChaseCamera();
    DriftSky();
    if (PhaseTime() >= 500) {
        Advance();
    }
}

void Phase1() {
    Stream(true);
    AimGoal(ChaseEye(700, -700), 20, -20);
    DriftSky();
    if (PhaseTime() >= 300) {
        Advance();
    }
}

void Phase2() {
    Stream(false);
    AimGoal(ChaseEye(-200, -700), -20, 30);
    DriftSky();
    if (PhaseTime() >= 540) {
        Advance();
    }
}

void Phase3() {
    Corners();
    ChaseCamera();
    DriftSky();
    if (PhaseTime() >= 800) {
        Advance();
    }
}

// The boss passes the fighter from behind; the camera looks back.
void Phase4(const StageDifficulty& d) {
    FlyBossFromBehind(d);
    AimGoal(ChaseEye(700, 1000), 180, -20);
    DriftSky();
    if (PhaseTime() > 500) {
        ClearBulletsWithFlash();
        Advance();
    }
}

// The boss overtakes; the camera watches it from beside the fighter.
void Phase5() {
    FlyBossOvertaking();
    LookAtBoss();
    const Vec3 p = PlayerShip.position;
    CameraRig.goalEye = SubVec3(MakeVec3(p.x * 2 / 3, p.y * 2 / 3 + 500, 0), ScaleVec3(CameraRig.goalForward, 300));
    DriftSky();
    if (PhaseTime() > 150) {
        Advance();
    }
}

void Phase6() {
    FlyBossAway();
    PairsFromBehind();
    ChaseCameraFromAngles();
    DriftSky();
    if (PhaseTime() > 700) {
        Advance();
        StageScript.threshold = 0;
    }
}

void Phase7() {
    RowsFromBehind();
    ChaseCamera();
    DriftSky();
    if (PhaseTime() > 400) {
        Advance();
    }
}

void Phase8() {
    ThreeFromBehind();
    ChaseCamera();
    DriftSky();
    if (PhaseTime() > 700) {
        Advance();
    }
}

// The boss takes position far ahead; the fight's first threshold lies 200
// below the hit points it has when the fight starts.
void Phase9() {
    FlyBossEntry();
    WatchBoss();
    DriftSky();
    if (PhaseTime() > 250) {
        Advance();
        StageScript.threshold = static_cast<std::int16_t>(BossUnit.hitPoints[0] - 200);
    }
}

// The fight phases end once the boss's hit points fall below the threshold;
// the banking turns that follow start level.
void FightPhaseEnds() {
    if (BossUnit.hitPoints[0] < StageScript.threshold) {
        Advance();
        LevelSky();
        StageScript.scratch = 0;
        StageScript.orbitPitch = 0;
    }
}

// The later fight phases each lower the threshold by 200 as they end.
void LaterFightPhaseEnds() {
    if (BossUnit.hitPoints[0] < StageScript.threshold) {
        Advance();
        StageScript.threshold = static_cast<std::int16_t>(StageScript.threshold - 200);
        LevelSky();
    }
}

void Phase10(const StageDifficulty& d) {
    FlyBossFight(10, d);
    ChaseCameraFromAngles();
    DriftSky();
    FightPhaseEnds();
}

// A banking-turn cinematic around the boss; destroying the boss during it
// skips the wreck and goes straight to the ending.
void BankingTurn(std::int32_t phase, std::uint32_t length) {
    FlyBossBankingTurn(phase);
    WatchBoss();
    TurnSky();
    if (PhaseTime() >= length) {
        Advance();
        StageScript.threshold = static_cast<std::int16_t>(StageScript.threshold - 200);
    }
    if (BossUnit.hitPoints[0] < 0) {
        GameSession.phaseFrames = 0;
        GameSession.phase = kEndingPhase;
        StageScript.counter = 0;
        RaiseCue(Cue::FinalBlast);
    }
}

void Phase12(const StageDifficulty& d) {
    FlyBossFight(12, d);
    ChaseCameraFromAngles();
    FlySkyOn();
    FightPhaseEnds();
}

void Phase14Or15(std::int32_t phase, const StageDifficulty& d) {
    FlyBossFight(phase, d);
    ChaseCameraFromAngles();
    FlySkyOn();
    LaterFightPhaseEnds();
}

// The last fight phase ends only when the boss is destroyed.
void Phase16(const StageDifficulty& d) {
    FlyBossFight(16, d);
    ChaseCameraFromAngles();
    FlySkyOn();
    if (BossUnit.hitPoints[0] < 0) {
        Advance();
        BossUnit.hitPoints[0] = 0;
        LevelSky();
    }
}

// The wreck burns and sinks, then dives past the fighter.
void WreckPhase(bool burning, std::uint32_t length) {
    if (burning) {
        FlyBurningWreck();
        ChaseCameraFromAngles();
    } else {
        FlyDivingWreck();
    }
    FlySkyOn();
    if (PhaseTime() > length) {
        Advance();
        BossUnit.hitPoints[0] = 0;
        LevelSky();
        // The dive ends the boss.
        if (!burning) {
            RaiseCue(Cue::FinalBlast);
        }
    }
}

// A 60-frame hold, then the fade to black; when it is complete the stage is
// over and the front end tallies the result.
void Ending() {
    GameSession.phase = kEndingPhase;
    FlySkyOn();
    BossUnit.state[0] = 0;
    if (PhaseTime() > 60) {
        StageScript.counter = 0;
        GameSession.fadeLevel -= 4;
    }
    if (GameSession.fadeLevel <= 0) {
        GameSession.phaseFrames = 0;
        GameSession.stage = 0;
        GameSession.fadeLevel = 0;
    }
}

}  // namespace

void RunStageScript(int difficulty) {
    const StageDifficulty& d = kStageDifficulties[difficulty];
    const std::int32_t phase = GameSession.phase;
    if (phase >= kFirstBossFightPhase && phase < kEndingPhase) {
        ResultTally.bossBonus -= 1;
    }
    switch (phase) {
        case 0: Phase0(); break;
        case 1: Phase1(); break;
        case 2: Phase2(); break;
        case 3: Phase3(); break;
        case 4: Phase4(d); break;
        case 5: Phase5(); break;
        case 6: Phase6(); break;
        case 7: Phase7(); break;
        case 8: Phase8(); break;
        case 9: Phase9(); break;
        case 10: Phase10(d); break;
        case 11: BankingTurn(11, 450); break;
        case 12: Phase12(d); break;
        case 13: BankingTurn(13, 320); break;
        case 14: Phase14Or15(14, d); break;
        case 15: Phase14Or15(15, d); break;
        case 16: Phase16(d); break;
        case 17: WreckPhase(true, 180); break;
        case 18: WreckPhase(false, 150); break;
        default: Ending(); break;
    }
}
