#include "enemies/enemy_bullets.h"

#include <cmath>
#include <limits>

#include "cues/cues.h"
#include "effects/particles.h"
#include "platform/kit.h"
#include "state/particle_groups.h"
#include "state/enemy_bullet.h"
#include "state/player_ship.h"

namespace {

constexpr std::int16_t kHoming = 3;

// Frames a bullet keeps flying after its count has run out.
constexpr std::int32_t kStraightAfterlife = 180;
constexpr std::int32_t kHomingAfterlife = 60;

// World units: the core's radius of 20 plus the bullet's radius gives a reach
// of (size + 40) / 2.
constexpr float kCoreDiameter = 40;

// Particles' lives, frames.
constexpr int kTrailLife = 4;
constexpr int kFlashLife = 60;

// A homing bullet aims at a point this far from the ship's centre, in a
// direction drawn as whole degrees from tenths 0..3599.
constexpr float kJitterRadius = 50;
constexpr int kJitterTenths = 3599;
// Weight of the bullet's own heading against the aim. The aim is as long as
// the distance to the ship, so a distant ship turns the bullet harder than a
// near one.
constexpr float kHomingInertia = 9999;

// Truncated toward zero. A quotient beyond the 32-bit range (a direction
// parallel to the plane divides by zero) saturates; NaN counts as 0.
std::int32_t WholeFrames(float frames) {
    constexpr float kLimit = 2147483648.0f;
    if (std::isnan(frames)) {
        return 0;
    }
    if (frames >= kLimit) {
        return std::numeric_limits<std::int32_t>::max();
    }
    // One above the minimum, so that the first flight pass can still count
    // down before freeing the bullet.
    if (frames <= -kLimit) {
        return std::numeric_limits<std::int32_t>::min() + 1;
    }
    return static_cast<std::int32_t>(frames);
}

void FlyHoming(int slot) {
    EnemyBulletTable& b = EnemyBullet;
    // Five points spread over the last frame's travel behind the bullet.
    for (int j = 0; j <= 8; j += 2) {
        const float behind = static_cast<float>(j) * b.speed[slot] / 10;
        SpawnParticle(kRedTrailGroup, SubVec3(b.position[slot], ScaleVec3(b.direction[slot], behind)), kTrailLife);
    }
    // Two draws in this order, one statement each, so every platform aims
    // alike; whole degrees by integer division.
    const int polarTenths = KitRandom(kJitterTenths);
    const int yawTenths = KitRandom(kJitterTenths);
    const Vec3 jitter =
        VecFromAngles(static_cast<float>(yawTenths / 10), static_cast<float>(polarTenths / 10), kJitterRadius);
    const Vec3 toTarget = SubVec3(AddVec3(PlayerShip.position, jitter), b.position[slot]);
    b.direction[slot] = KitNormalize(AddVec3(toTarget, ScaleVec3(b.direction[slot], kHomingInertia)));
    b.position[slot] = AddVec3(b.position[slot], ScaleVec3(b.direction[slot], b.speed[slot]));
    // A homing bullet lives its afterlife from its first pass on, however
    // far it started from the plane.
    if (b.framesToImpact[slot] > 0) {
        b.framesToImpact[slot] = 0;
    }
    if (b.framesToImpact[slot] < -kHomingAfterlife) {
        b.alive[slot] = 0;
    }
}

void FlyStraight(int slot) {
    EnemyBulletTable& b = EnemyBullet;
    b.position[slot] = AddVec3(b.position[slot], ScaleVec3(b.direction[slot], b.speed[slot]));
    if (b.framesToImpact[slot] < -kStraightAfterlife) {
        b.alive[slot] = 0;
    }
}

}  // namespace

int SpawnEnemyBullet(std::int16_t kind, Vec3 origin, Vec3 direction, float speed, float size) {
    EnemyBulletTable& b = EnemyBullet;
    if (b.nextSlot >= EnemyBulletTable::kSlots) {
        b.nextSlot = 0;
    }
    const int slot = b.nextSlot;
    b.kind[slot] = kind;
    b.position[slot] = origin;
    b.direction[slot] = direction;
    b.speed[slot] = speed;
    b.size[slot] = size;
    b.alive[slot] = 1;
    // Float throughout: whole frames until the bullet is about to cross the
    // plane z = 0.
    const float frames = -b.position[slot].z / (direction.z * speed);
    if (frames < 0) {
        // Flying away from the plane (only the boss's missiles do): the
        // count comes out positive, and the homing flight cuts it to 0.
        b.position[slot].z -= 1;
        b.framesToImpact[slot] = WholeFrames(b.position[slot].z / (direction.z * speed));
    } else {
        b.framesToImpact[slot] = WholeFrames(frames);
    }
    b.nextSlot += 1;
    return slot;
}

void UpdateEnemyBullets() {
    EnemyBulletTable& b = EnemyBullet;
    for (int slot = 0; slot < EnemyBulletTable::kSlots; ++slot) {
        if (b.alive[slot] <= 0) {
            continue;
        }
        b.framesToImpact[slot] -= 1;
        if (b.kind[slot] == kHoming) {
            FlyHoming(slot);
        } else {
            FlyStraight(slot);
        }
    }

    // A destroyed ship lets bullets through. Decided once per frame: every
    // bullet reaching the core in the frame the last hit point goes still
    // vanishes and flashes.
    if (PlayerShip.hitPoints <= 0) {
        return;
    }
    for (int slot = 0; slot < EnemyBulletTable::kSlots; ++slot) {
        if (b.alive[slot] <= 0) {
            continue;
        }
        // The stretch ahead, not the one just flown: a bullet already past
        // the core by more than its reach no longer hits.
        const Vec3 next = AddVec3(b.position[slot], ScaleVec3(b.direction[slot], b.speed[slot]));
        const float reach = (b.size[slot] + kCoreDiameter) / 2;
        if (KitSegmentPointDistance(b.position[slot], next, PlayerShip.position) >= reach) {
            continue;
        }
        b.alive[slot] = 0;
        // Never below 0: the tally scores what is left.
        if (PlayerShip.hitPoints > 0) {
            PlayerShip.hitPoints -= 1;
        }
        SpawnParticle(kBlastGroup, b.position[slot], kFlashLife);
        RaiseCue(Cue::PlayerHit);
    }
}
