#include "stage/boss_flight.h"

#include <algorithm>
#include <cstdint>

#include "cues/cues.h"
#include "effects/particles.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "stage/boss_weapons.h"
#include "state/boss_unit.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/stage_script.h"

namespace {

// The fly-by's whoosh: heard as the boss closes in from behind past this z,
// and again as it overtakes, peaking as it passes the fighter.
constexpr float kFlyByHeardZ = -4000;
constexpr std::uint32_t kOvertakeHeardAt = 20;

constexpr int kExplosionLife = 60;

// Eases over a window, s running from 0 to 1: Up rises 0 → 1, Down falls
// 1 → 0, Hump rises to 1 at s = 0.5 and falls back to 0.
double Up(double s) { return (SinPi(s - 0.5) + 1) / 2; }
double Down(double s) { return (SinPi(s + 0.5) + 1) / 2; }
double Hump(double s) { return (SinPi(2 * s - 0.5) + 1) / 2; }

// 1 - cos(sπ/2): 0 at s = 0, rising ever faster to 1 at s = 1.
double Dive(double s) { return SinPi(s / 2 - 0.5) + 1; }

Vec3& Boss() { return BossUnit.position[0]; }

// Every exhaust and muzzle offset grows with the boss model's scale.
float Scaled(float distance) { return distance * BossUnit.scale[0]; }

void PlaceBoss(Vec3 position, float yaw, std::int32_t state) {
    Boss() = position;
    BossUnit.yaw[0] = yaw;
    BossUnit.pitch[0] = 0;
    BossUnit.state[0] = state;
    for (std::int32_t& slot : BossUnit.work[0]) {
        slot = 0;
    }
}

// The long trail of the boss at full thrust.
void EmitTrailOfFive() {
    for (int i = 0; i < 5; ++i) {
        EmitExhaust(Scaled(70) + static_cast<float>(20 * i), 30);
    }
}

// A blast at a random point within 150 of the boss. The three draws are
// taken in this order: distance, polar angle, yaw.
void Explode() {
    const int distance = KitRandom(1500) / 10;
    const int polar = KitRandom(359);
    const int yaw = KitRandom(359);
    StageScript.aimPoint =
        VecFromAngles(static_cast<float>(yaw), static_cast<float>(polar), static_cast<float>(distance));
    const Vec3 blast = AddVec3(Boss(), StageScript.aimPoint);
    SpawnParticle(kBlastGroup, blast, kExplosionLife);
    RaiseWorldCue(Cue::WreckExplosion, blast);
}

// The orbit point of the banking turns: on a sphere about the world origin,
// at the orbit yaw kept in scratch and the orbit pitch off the horizontal.
Vec3 OrbitPoint() {
    return VecFromAngles(StageScript.scratch, StageScript.orbitPitch + 90, StageScript.orbitRadius);
}

void SetBank(double roll, double yaw, double orbitYaw) {
    BossUnit.roll[0] = static_cast<float>(roll);
    BossUnit.yaw[0] = static_cast<float>(yaw);
    StageScript.scratch = static_cast<float>(orbitYaw);
}

// Phase 11's keys from t = 60: bank into the turn, swing round, level out.
// Windows that leave a value alone keep its last one.
void WriteFirstTurnKeys(std::uint32_t t) {
    const double T = t;
    float& roll = BossUnit.roll[0];
    if (t <= 119) {
        roll = static_cast<float>(70 * Up((T - 60) / 60));
    } else if (t <= 179) {
        BossUnit.yaw[0] = static_cast<float>(20 * Up((T - 120) / 60));
        StageScript.scratch = static_cast<float>(50 * Up((T - 120) / 60));
    } else if (t <= 300) {
        BossUnit.yaw[0] = 20;
        StageScript.scratch = 50;
    } else if (t <= 330) {
        const double ease = SinPi((T - 300) / 60 + 0.5);
        SetBank(70 * ease, 20 * ease, 50 + 10 * SinPi((T - 300) / 60));
        StageScript.orbitPitch = static_cast<float>(-10 * Up((T - 300) / 30));
    } else {
        const double swing = SinPi((T - 330) / 120);
        SetBank(-10 * swing, -20 * swing, 60 * Down((T - 330) / 120));
        StageScript.orbitPitch = static_cast<float>(-10 * SinPi((T - 330) / 120 + 0.5));
    }
}

// Phase 13's keys from t = 60: a climbing S-turn; it also pitches the boss.
void WriteSecondTurnKeys(std::uint32_t t) {
    const double T = t;
    float& pitch = BossUnit.pitch[0];
    float& orbitPitch = StageScript.orbitPitch;
    if (t <= 119) {
        const double in = Up((T - 60) / 60);
        SetBank(-20 * in, 20 * in, 30 * in);
    } else if (t <= 179) {
        const double out = SinPi((T - 120) / 120 + 0.5);
        SetBank(-20 * out, 20 * out, 30 * out);
        pitch = static_cast<float>(30 * Hump((T - 120) / 60));
        orbitPitch = static_cast<float>(20 * Up((T - 120) / 60));
    } else if (t <= 240) {
        const double swing = SinPi((T - 180) / 120);
        SetBank(25 * swing, -20 * swing, -40 * swing);
        pitch = static_cast<float>(-30 * Hump((T - 180) / 60));
        orbitPitch = static_cast<float>(20 * Down((T - 180) / 60));
    } else if (t <= 270) {
        const double out = Down((T - 240) / 30);
        SetBank(25 * out, -20 * out, -40 * out);
        pitch = static_cast<float>(-30 * Up((T - 240) / 30));
        orbitPitch = static_cast<float>(-5 * Hump((T - 240) / 30));
    } else if (t <= 300) {
        const double bump = Hump((T - 270) / 30);
        SetBank(15 * bump, 10 * bump, -20 * Up((T - 270) / 30));
    }
}

}  // namespace

void FollowStep(Vec3 target, float k, float cap) {
    Vec3& b = Boss();
    const float vx = (target.x - b.x) / k;
    StageScript.scratch = vx;
    b.x += std::min(vx, cap);
    BossUnit.roll[0] = vx > 100 ? 20 : vx / 5;
    const float vy = (target.y - b.y) / k;
    StageScript.scratch = vy;
    b.y += std::min(vy, cap);
    BossUnit.pitch[0] = vy > 100 ? -20 : -vy / 5;
}

void SettleYaw() { BossUnit.yaw[0] += (180 - BossUnit.yaw[0]) / 10; }

void SettleDepth(float n) { Boss().z += (1500 - Boss().z) / n; }

int EmitExhaust(float distance, int life) {
    return SpawnParticle(kRedTrailGroup, AddVec3(Boss(), ScaleVec3(BossUnit.forward[0], distance)), life);
}

void FlyBossFromBehind(const StageDifficulty& d) {
    const std::uint32_t t = GameSession.phaseFrames;
    if (t < 10) {
        return;
    }
    Vec3& b = Boss();
    if (t == 10) {
        PlaceBoss(MakeVec3(0, 500, -15000), 0, 2);
    }
    // Closes in at up to 100 a frame, slowing over the last 2000 to z = -1500.
    if (b.z < -1500) {
        const float v = (-1500 - b.z) / 20;
        StageScript.scratch = v;
        const float before = b.z;
        b.z += std::min(v, 100.0f);
        // Heard rushing in once it comes within earshot behind the fighter.
        if (before < kFlyByHeardZ && b.z >= kFlyByHeardZ) {
            RaiseWorldCue(Cue::BossFlyBy, b);
        }
    }
    if (b.z >= -2500) {
        FollowStep(PlayerShip.position, 20, 10);
        // From behind the player, the shells fly ahead (+z).
        FireTwinCannons(d.flyByCannonPeriod, MakeVec3(0, 0, 1));
    }
    EmitExhaust(Scaled(70), 15);
}

void FlyBossOvertaking() {
    const std::uint32_t t = GameSession.phaseFrames;
    Vec3& b = Boss();
    if (t == kOvertakeHeardAt) {
        RaiseWorldCue(Cue::BossFlyBy, b);
    }
    if (t < 60) {
        // Over 60 frames: 1800 down in all, the nose dipping to -30 and back.
        const double s = SinPi(static_cast<double>(t) / 60);
        b.x -= b.x / 30;
        b.z = static_cast<float>(b.z + 30 * s * (1 - s));
        b.y = static_cast<float>(b.y - 60 * s * s);
        BossUnit.pitch[0] = static_cast<float>(-30 * s);
        EmitExhaust(Scaled(70), 30);
    } else {
        b.z += 100;
        EmitTrailOfFive();
    }
}

void FlyBossAway() {
    // Absent, forward is no longer recomputed: the boss flies straight on
    // along the tail direction it had when phase 5 ended.
    BossUnit.state[0] = 0;
    Boss() = SubVec3(Boss(), ScaleVec3(BossUnit.forward[0], 100));
    EmitTrailOfFive();
}

void FlyBossEntry() {
    const std::uint32_t t = GameSession.phaseFrames;
    const double T = t;
    // The bar fills to 967 at t = 251 whatever the player did meanwhile.
    BossUnit.hitPoints[0] = static_cast<std::int32_t>(SinPi(T * 0.5 / 300) * BossUnit.maxHitPoints[0]);
    Vec3& b = Boss();
    if (t == 1) {
        PlaceBoss(MakeVec3(-6000, 500, 11500), 90, 1);
        BossUnit.roll[0] = 90;
    } else {
        if (t <= 120) {
            b.x = static_cast<float>(-6000 * (1 - SinPi(T / 240)));
        }
        // Levels out and turns from yaw 90 to 180, facing the player.
        if (t > 60 && t <= 120) {
            BossUnit.roll[0] = static_cast<float>((120 - T) * 90 / 60);
            BossUnit.yaw[0] = static_cast<float>((T - 60) * 90 / 60 + 90);
        }
        if (t > 60 && t <= 180) {
            b.z = static_cast<float>(1500 + 10000 * (SinPi((T - 60) / 120 + 0.5) + 1) / 2);
        }
    }
    EmitExhaust(Scaled(80), 20);
}

// The laser cycles advance before the flight because phase 12's flight
// depends on where its cycle stands. Weapons fire after the flight, from
// where the boss now is; the exhaust comes last.
void FlyBossFight(std::int32_t phase, const StageDifficulty& d) {
    const Vec3 player = PlayerShip.position;
    const std::uint32_t t = GameSession.phaseFrames;
    const Vec3 towardPlayer = MakeVec3(0, 0, -1);
    switch (phase) {
        case 10:
            SettleYaw();
            SettleDepth(100);
            FollowStep(player, 20, 10);
            FireTwinCannons(d.fightCannonPeriod, towardPlayer);
            break;
        case 12:
            AdvanceAimedLaserCycle();
            SettleYaw();
            SettleDepth(100);
            // The boss holds still from the aim to the end of the beam.
            if (StageScript.counter >= 0 && StageScript.counter <= 59) {
                SettleDepth(100);
                FollowStep(player, 20, 10);
            }
            FireAimedLaser(d);
            break;
        case 14:
            SettleYaw();
            SettleDepth(10);
            FollowStep(player, 10, 15);
            FireTwinCannons(d.fightCannonPeriod, towardPlayer);
            if (t > 60) {
                FireSideMissiles(d.missilePeriod);
            }
            break;
        case 15:
            AdvanceSweepCycle(d);
            SettleYaw();
            SettleDepth(100);
            SettleDepth(10);
            FollowStep(player, 10, 15);
            FireSweepingLaser(d);
            break;
        case 16:
            AdvanceSweepCycle(d);
            SettleYaw();
            SettleDepth(10);
            FollowStep(player, 10, 15);
            FireDoubleSweepingLaser(d);
            if (t > 120) {
                FireSideMissiles(d.missilePeriod);
            }
            break;
        default:
            return;
    }
    EmitExhaust(Scaled(70), 20);
}

void FlyBossBankingTurn(std::int32_t phase) {
    const std::uint32_t t = GameSession.phaseFrames;
    StageScriptTable& s = StageScript;
    // Out to 3000 from the origin over 120 frames, back to 1500 by t = 450.
    s.orbitRadius = t <= 119 ? static_cast<float>(1500 + 1500 * Up(static_cast<double>(t) / 120)) : 3000;
    if (t >= 331) {
        s.orbitRadius = static_cast<float>(3000 - (static_cast<double>(t) - 330) * 1500 / 120);
    }
    // Uses the orbit yaw the previous frame left in scratch.
    s.aimPoint = OrbitPoint();
    Vec3& b = Boss();
    if (t <= 59) {
        b.z = s.aimPoint.z;
        FollowStep(s.aimPoint, 10, 15);
        BossUnit.yaw[0] -= BossUnit.yaw[0] / 10;
        BossUnit.roll[0] -= BossUnit.roll[0] / 10;
    } else if (phase == 11) {
        WriteFirstTurnKeys(t);
    } else {
        WriteSecondTurnKeys(t);
    }
    // Phase 13 puts the boss where this frame's keys say; phase 11 trails
    // them by a frame.
    if (phase == 13) {
        s.aimPoint = OrbitPoint();
    }
    if (t >= 60) {
        b = s.aimPoint;
    }
    const int slot = EmitExhaust(Scaled(70), 20);
    ParticleGroups.velocity[kRedTrailGroup][slot] = ScaleVec3(BossUnit.forward[0], 50);
}

void FlyBurningWreck() {
    // Shots still hit the wreck (and score) but cannot take it below 0.
    BossUnit.state[0] = 1;
    BossUnit.hitPoints[0] = 0;
    Boss().y -= 1;
    if (GameSession.phaseFrames % 40 == 0) {
        Explode();
    }
}

void FlyDivingWreck() {
    const std::uint32_t t = GameSession.phaseFrames;
    const double T = t;
    StageScriptTable& s = StageScript;
    BossUnit.state[0] = 2;
    // Explosion gaps halve from here: 30, 15, 7, 3, 1, then every frame.
    if (t == 5) {
        s.threshold = 30;
        s.counter = 30;
    }
    Vec3& b = Boss();
    float& roll = BossUnit.roll[0];
    roll = t <= 59 ? static_cast<float>(roll + Dive(T / 60)) : roll + 1;
    b.y = t <= 59 ? static_cast<float>(b.y - (10 * Dive(T / 60) + 1)) : b.y - 11;
    b.x = t <= 119 ? static_cast<float>(b.x - 8 * Dive(T / 120)) : b.x - 8;
    if (t > 30) {
        b.z = t <= 119 ? static_cast<float>(b.z - 30 * Dive((T - 30) / 90)) : b.z - 30;
    }
    if (s.counter > 0) {
        s.counter = static_cast<std::int16_t>(s.counter - 1);
    } else {
        Explode();
        const std::int16_t gap = static_cast<std::int16_t>(s.threshold / 2);
        s.threshold = gap;
        s.counter = gap;
    }
}
