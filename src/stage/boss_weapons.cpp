#include "stage/boss_weapons.h"

#include <cmath>
#include <cstdint>

#include "cues/cues.h"
#include "effects/particles.h"
#include "enemies/enemy_bullets.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/boss_unit.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/stage_script.h"

namespace {

constexpr std::int16_t kShellKind = 3;  // cannon shells and missiles
constexpr std::int16_t kBeamCoreKind = 0;
constexpr float kShellSpeed = 50;
constexpr float kShellSize = 20;
constexpr float kBeamSpeed = 300;  // world units per frame

constexpr int kFlashLife = 10;
constexpr int kAimedMarkLife = 70;
constexpr int kSweepMarkLife = 35;
constexpr int kSegmentLife = 10;

// The aimed laser's cycle: aim, warn, fire.
constexpr std::int16_t kAimedCycleLast = 180;
constexpr std::int16_t kAimAt = 60;
constexpr std::int16_t kBeamFrom = 120;
constexpr std::int16_t kSweepCycleLast = 60;
constexpr std::int16_t kSweepFrom = 30;

Vec3 Boss() { return BossUnit.position[0]; }

// The side flag: 0 or 1, shared by the cannons, missiles and laser muzzle.
std::int32_t& Side() { return BossUnit.work[0][0]; }

// b + offset·scale: every muzzle offset grows with the boss model's scale.
Vec3 Muzzle(float x, float y, float z) {
    return AddVec3(Boss(), ScaleVec3(MakeVec3(x, y, z), BossUnit.scale[0]));
}

void FireShell(Vec3 muzzle, Vec3 direction) {
    SpawnEnemyBullet(kShellKind, muzzle, direction, kShellSpeed, kShellSize);
    SpawnParticle(kFlashGroup, muzzle, kFlashLife);
}

// Distance along the unit `direction` from `from` to the player's plane
// z = 0. A direction parallel to the plane never crosses it; its mark is
// left at the muzzle rather than at a division by zero.
float DistanceToPlayerPlane(Vec3 from, Vec3 direction) {
    if (direction.z == 0) {
        return 0;
    }
    return std::fabs(from.z / direction.z);
}

int SpawnSegment(Vec3 position, Vec3 velocity, int size) {
    const int slot = SpawnParticle(kBeamGroup, position, kSegmentLife);
    ParticleGroups.velocity[kBeamGroup][slot] = velocity;
    ParticleGroups.size[kBeamGroup][slot] = size;
    return slot;
}

// The segments ahead of the muzzle, `spacing` apart along the unit `beam`.
void SpawnBeamSegments(Vec3 muzzle, Vec3 beam, int size, const StageDifficulty& d) {
    const Vec3 velocity = ScaleVec3(beam, kBeamSpeed);
    for (int i = 1; i <= d.beamSegments; ++i) {
        SpawnSegment(AddVec3(muzzle, ScaleVec3(beam, static_cast<float>(i * d.beamSpacing))), velocity, size);
    }
}

// The muzzle under the wing the side flag names; it moves with the boss.
void PlaceSweepMuzzle() {
    const float x = Side() == 1 ? -45.0f : 45.0f;
    StageScript.muzzle = Muzzle(x, 18, 15);
}

// Marks a random point `radius` from the player where the beam will cross
// its plane, storing the mark's slot in work[markWork]. The sweep that
// follows ends `reach` past the mark toward the player. The next beam comes
// from the other wing, though this mark is aimed from the present muzzle.
void PickSweepMark(float radius, float reach, int markWork) {
    Side() = 1 - Side();
    const int polar = KitRandom(359);
    const int yaw = KitRandom(359);
    const Vec3 player = PlayerShip.position;
    const Vec3 muzzle = StageScript.muzzle;
    const Vec3 target =
        AddVec3(player, VecFromAngles(static_cast<float>(yaw), static_cast<float>(polar), radius));
    const Vec3 d = KitNormalize(SubVec3(target, muzzle));
    const float k = DistanceToPlayerPlane(muzzle, d);
    StageScript.scratch = k;
    const int slot = SpawnParticle(kTargetMarkGroup, AddVec3(muzzle, ScaleVec3(d, k)), kSweepMarkLife);
    BossUnit.work[0][markWork] = slot;
    const Vec3 mark = ParticleGroups.position[kTargetMarkGroup][slot];
    RaiseWorldCue(Cue::LaserWarning, mark);
    StageScript.aimPoint = AddVec3(mark, ScaleVec3(KitNormalize(SubVec3(player, mark)), reach));
}

// One frame of a sweep: the beam's target eases from the mark in slot
// work[markWork] (u = 0) to aimPoint (u = 0.5). The mark is read back from
// its particle, also after the particle's life has ended.
void FireSweep(int markWork, float width, double u, const StageDifficulty& d) {
    StageScript.scratch = width;
    const Vec3 mark = ParticleGroups.position[kTargetMarkGroup][BossUnit.work[0][markWork]];
    const Vec3 target = AddVec3(ScaleVec3(StageScript.aimPoint, static_cast<float>(SinPi(u))),
                                ScaleVec3(mark, static_cast<float>(SinPi(u + 1) + 1)));
    const Vec3 muzzle = StageScript.muzzle;
    const Vec3 beam = KitNormalize(SubVec3(target, muzzle));
    SpawnEnemyBullet(kBeamCoreKind, muzzle, beam, kBeamSpeed, width * 40);
    SpawnBeamSegments(muzzle, beam, static_cast<int>(width * 40), d);
    RaiseWorldCue(Cue::Beam, muzzle);
}

// Sweep u for counter c: 0 at c = 30, 0.5 at c = 60.
double SweepProgress(int c) { return (c - 30) * 0.5 / 30; }

}  // namespace

void FireTwinCannons(int period, Vec3 direction) {
    if (GameSession.frameCounter % static_cast<std::uint32_t>(period) != 0) {
        return;
    }
    const float x = Side() == 1 ? 50.0f : -50.0f;
    FireShell(Muzzle(x, -5, 80), direction);
    RaiseWorldCue(Cue::BossCannon, Boss());
    Side() = 1 - Side();
}

void FireSideMissiles(int period) {
    const std::uint32_t phase = GameSession.frameCounter % static_cast<std::uint32_t>(period);
    const float sigma = Side() == 1 ? -1.0f : 1.0f;
    // Nearly straight up (5 degrees off vertical), leaning out to its side.
    if (phase == 3) {
        FireShell(Muzzle(50 * sigma, 5, -75), VecFromAngles(55 * sigma, 5, 1));
        RaiseWorldCue(Cue::MissileLaunch, Boss());
    } else if (phase == 7) {
        FireShell(Muzzle(40 * sigma, 6, -75), VecFromAngles(60 * sigma, 5, 1));
        RaiseWorldCue(Cue::MissileLaunch, Boss());
    }
}

void AdvanceAimedLaserCycle() {
    StageScript.counter = StageScript.counter < kAimedCycleLast ? static_cast<std::int16_t>(StageScript.counter + 1)
                                                                 : std::int16_t{0};
}

void FireAimedLaser(const StageDifficulty& d) {
    const int c = StageScript.counter;
    StageScriptTable& s = StageScript;
    if (c == kAimAt) {
        // The muzzle alternates: the wing opposite to the last shot's,
        // judged against where the boss is now.
        const float x = s.muzzle.x - Boss().x > 0 ? -45.0f : 45.0f;
        s.muzzle = Muzzle(x, 18, 15);
        s.aimPoint = KitNormalize(SubVec3(PlayerShip.position, s.muzzle));
        const float k = DistanceToPlayerPlane(s.muzzle, s.aimPoint);
        s.scratch = k;
        const Vec3 mark = AddVec3(s.muzzle, ScaleVec3(s.aimPoint, k));
        SpawnParticle(kTargetMarkGroup, mark, kAimedMarkLife);
        RaiseWorldCue(Cue::LaserWarning, mark);
        return;
    }
    if (c < kBeamFrom) {
        return;
    }
    // Width: rises from 0 over c = 120..129, holds 1, falls to 0 by 180.
    double width = 1;
    if (c <= 129) {
        width = SinPi((c - 120) * 0.5 / 10 - 0.5) + 1;
    } else if (c >= 170) {
        width = SinPi((180 - c) * 0.5 / 10 - 0.5) + 1;
    }
    const float w = static_cast<float>(width);
    s.scratch = w;
    const int size = static_cast<int>(w * 50);
    // The damaging core leaves every fifth frame; the others show a
    // segment at the muzzle in its place.
    if (c % 5 == 0) {
        SpawnEnemyBullet(kBeamCoreKind, s.muzzle, s.aimPoint, kBeamSpeed, w * 50);
    } else {
        SpawnSegment(s.muzzle, ScaleVec3(s.aimPoint, kBeamSpeed), size);
    }
    SpawnBeamSegments(s.muzzle, s.aimPoint, size, d);
    RaiseWorldCue(Cue::Beam, s.muzzle);
}

void AdvanceSweepCycle(const StageDifficulty& d) {
    StageScript.counter = StageScript.counter < kSweepCycleLast
                              ? static_cast<std::int16_t>(StageScript.counter + 1)
                              : static_cast<std::int16_t>(d.laserRestart);
}

void FireSweepingLaser(const StageDifficulty& d) {
    PlaceSweepMuzzle();
    const int c = StageScript.counter;
    if (c == 0) {
        PickSweepMark(150, 250, 1);
    } else if (c >= kSweepFrom) {
        // Narrows to 0 over the sweep's last ten frames.
        const double width = c > 49 ? SinPi((60 - c) * 0.5 / 10 - 0.5) + 1 : 1;
        FireSweep(1, static_cast<float>(width), SweepProgress(c), d);
    }
}

void FireDoubleSweepingLaser(const StageDifficulty& d) {
    PlaceSweepMuzzle();
    const int c = StageScript.counter;
    if (c == 0) {
        PickSweepMark(200, 300, 1);
    } else if (c == kSweepFrom) {
        PickSweepMark(200, 300, 2);
    } else {
        // C++'s remainder takes the sign of c, as the cycle's timing wants:
        // negative counters keep the full width.
        const double width = c % 30 >= 20 ? SinPi((30 - c) * 0.5 / 10 - 0.5) + 1 : 1;
        // Before 30 the beam closes on mark B from beyond it; after, it
        // sweeps from mark A toward B's end point.
        FireSweep(c < kSweepFrom ? 2 : 1, static_cast<float>(width), SweepProgress(c), d);
    }
}
