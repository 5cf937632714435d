#include "player/player_weapons.h"

#include "cues/cues.h"
#include "effects/particles.h"
#include "platform/kit.h"
#include "state/particle_groups.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

constexpr int kGunShot = 0;
constexpr int kChargeHeld = 2;
constexpr int kChargeFlying = 3;

// Shots touch an enemy within half of its size plus this, world units.
constexpr float kShotReach = 24;
constexpr int kHitScore = 5;
constexpr int kGunDamage = 1;
constexpr int kChargeEnemyDamage = 5;
constexpr int kChargeBossDamage = 10;
constexpr int kChargeBossSparks = 3;

// Particles' lives, frames.
constexpr int kSparkLife = 20;
constexpr int kExplosionLife = 120;
constexpr int kGlowLife = 15;
constexpr int kChargeFlashLife = 20;
constexpr int kTrailGlows = 10;

// Held charge shots hover this far out on the ship's wings, world units.
constexpr float kChargeSpan = 115;
// A launch turns each axis by up to this many degrees away from straight up,
// in tenths drawn from 0..600.
constexpr int kLaunchSpreadTenths = 600;
constexpr float kLaunchSpread = 30;
// A homing shot keeps this much of its own heading against one of aim, so
// it turns by at most about 19.5 degrees a frame.
constexpr float kHomingInertia = 3;

// reference: 0..99 an Enemy slot, 100..109 a boss unit's index + 100.
Vec3 TargetPosition(int reference) {
    return reference < EnemyTable::kSlots ? Enemy.position[reference] : BossUnit.position[reference - 100];
}

void HitEnemies(int i) {
    PlayerShotTable& shot = PlayerShot;
    const Vec3 next = AddVec3(shot.position[i], ScaleVec3(shot.direction[i], shot.speedByType[shot.type[i]]));
    for (int j = 0; j < EnemyTable::kSlots; ++j) {
        if (Enemy.hitPoints[j] <= 0) {
            continue;
        }
        const float reach = (Enemy.sizeByKind[Enemy.kind[j]] + kShotReach) / 2;
        if (KitSegmentPointDistance(shot.position[i], next, Enemy.position[j]) >= reach) {
            continue;
        }
        if (shot.type[i] == kGunShot) {
            Enemy.hitPoints[j] -= kGunDamage;
            shot.life[i] = 0;
            SpawnParticle(kGunSparkGroup, shot.position[i], kSparkLife);
            RaiseWorldCue(Cue::EnemyHit, shot.position[i]);
        } else if (shot.type[i] == kChargeFlying) {
            Enemy.hitPoints[j] -= kChargeEnemyDamage;
            shot.life[i] = 0;
            SpawnParticle(kChargeSparkGroup, shot.position[i], kChargeFlashLife);
            RaiseWorldCue(Cue::EnemyHit, shot.position[i]);
        }
        // A held charge shot scores its contact every frame and harms nothing.
        ResultTally.hitScore += kHitScore;
        if (Enemy.hitPoints[j] <= 0) {
            SpawnParticle(kExplosionGroup, Enemy.position[j], kExplosionLife);
            RaiseWorldCue(Cue::EnemyDestroyed, Enemy.position[j], Enemy.kind[j]);
            ResultTally.killScore += Enemy.pointsByKind[Enemy.kind[j]];
        }
        return;
    }
}

// Only the shot's position at the start of the frame is tested, so a shot
// can pass through a box shallower than its step.
bool TouchesUnit(Vec3 position, int u) {
    for (int b = 0; b < BossUnitTable::kHitBoxes; ++b) {
        if (PointInBox(position, AddVec3(BossUnit.position[u], BossUnit.hitBoxOffset[u][b]),
                       BossUnit.hitBoxSize[u][b]) != 0) {
            return true;
        }
    }
    return false;
}

void HitBossUnits(int i) {
    PlayerShotTable& shot = PlayerShot;
    for (int u = 0; u < BossUnitTable::kUnits; ++u) {
        if (BossUnit.state[u] != 1 || !TouchesUnit(shot.position[i], u)) {
            continue;
        }
        if (shot.type[i] == kGunShot) {
            BossUnit.hitPoints[u] -= kGunDamage;
            shot.life[i] = 0;
            SpawnParticle(kGunSparkGroup, shot.position[i], kSparkLife);
            RaiseWorldCue(Cue::BossHit, shot.position[i]);
        } else if (shot.type[i] == kChargeFlying) {
            BossUnit.hitPoints[u] -= kChargeBossDamage;
            shot.life[i] = 0;
            RaiseWorldCue(Cue::BossHit, shot.position[i]);
            for (int k = 0; k < kChargeBossSparks; ++k) {
                SpawnParticle(kChargeSparkGroup, shot.position[i], kChargeFlashLife);
            }
        }
        ResultTally.hitScore += kHitScore;
        if (shot.life[i] == 0) {
            return;
        }
    }
}

// The held shot swaps to the ship's other wing every frame, so both wing
// positions glow; releasing X sends it off within 30 degrees of straight up.
void HoldOrLaunch(int i) {
    PlayerShotTable& shot = PlayerShot;
    const PlayerShipTable& ship = PlayerShip;
    const float span = ship.position.x > shot.position[i].x ? -kChargeSpan : kChargeSpan;
    shot.position[i] = AddVec3(ship.position, VecFromAngles(ship.yaw + 90, -ship.roll - 90, span));
    SpawnParticle(kChargeGlowGroup, shot.position[i], kGlowLife);
    if (KitKeyDown(KitKey::X) == 0) {
        SpawnParticle(kChargeSparkGroup, shot.position[i], kChargeFlashLife);
        // Polar angle first, then heading: two draws in this order.
        const float polar = static_cast<float>(KitRandom(kLaunchSpreadTenths)) / 10 - kLaunchSpread;
        const float heading = static_cast<float>(KitRandom(kLaunchSpreadTenths)) / 10 - kLaunchSpread;
        shot.direction[i] = VecFromAngles(heading, polar, 1);
        shot.type[i] = kChargeFlying;
        RaiseWorldCue(Cue::ChargeLaunch, shot.position[i]);
    }
    // Held shots count down to the in-flight lifetime and wait there.
    if (shot.life[i] > shot.lifetimeByType[kChargeFlying]) {
        shot.life[i] -= 1;
    }
}

// Steers toward the target stored at creation, which may since have been
// destroyed: the shot then follows whatever that slot holds.
void Home(int i) {
    PlayerShotTable& shot = PlayerShot;
    const float speed = shot.speedByType[kChargeFlying];
    const Vec3 aim = KitNormalize(SubVec3(TargetPosition(shot.target[i]), shot.position[i]));
    shot.direction[i] = KitNormalize(AddVec3(ScaleVec3(shot.direction[i], kHomingInertia), aim));
    shot.position[i] = AddVec3(shot.position[i], ScaleVec3(shot.direction[i], speed));
    for (int k = 0; k < kTrailGlows; ++k) {
        const float behind = speed / 6 * static_cast<float>(k);
        SpawnParticle(kChargeGlowGroup, SubVec3(shot.position[i], ScaleVec3(shot.direction[i], behind)), kGlowLife);
    }
    shot.life[i] -= 1;
}

}  // namespace

int SpawnPlayerShot(int type, Vec3 position, Vec3 direction) {
    PlayerShotTable& shot = PlayerShot;
    const int slot = shot.cursor >= PlayerShotTable::kSlots - 1 ? 0 : shot.cursor + 1;
    shot.cursor = slot;
    shot.type[slot] = type;
    shot.position[slot] = position;
    shot.direction[slot] = direction;
    shot.life[slot] = shot.lifetimeByType[type];
    return slot;
}

void UpdatePlayerShots() {
    PlayerShotTable& shot = PlayerShot;
    for (int i = 0; i < PlayerShotTable::kSlots; ++i) {
        if (shot.life[i] <= 0) {
            continue;
        }
        HitEnemies(i);
        if (shot.life[i] > 0) {
            HitBossUnits(i);
        }
        // Spent shots still take their flight step.
        if (shot.type[i] == kGunShot) {
            shot.position[i] = AddVec3(shot.position[i], ScaleVec3(shot.direction[i], shot.speedByType[kGunShot]));
            shot.life[i] -= 1;
        } else if (shot.type[i] == kChargeHeld) {
            HoldOrLaunch(i);
        } else if (shot.type[i] == kChargeFlying) {
            Home(i);
        }
    }
}
