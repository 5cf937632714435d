#include "player/player_ship.h"

#include <cmath>

#include "cues/cues.h"
#include "effects/particles.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "player/player_weapons.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

// World units per frame.
constexpr int kFastStep = 20;
constexpr int kSlowStep = 10;
// The flight box: x across, y up; the ship never leaves z = 0.
constexpr float kMaxX = 1500;
constexpr float kMinY = 0;
constexpr float kMaxY = 1000;
constexpr float kMaxPitch = 60;  // degrees

// Lock-on reach in the x-y plane, world units; a candidate must be nearer.
constexpr float kLockReach = 200;
// Muzzles sit this far ahead of the ship, and this far out on each wing.
constexpr float kMuzzleAhead = 100;
constexpr float kMuzzleSpan = 20;
constexpr int kGunCooldown = 2;  // frames: a held Z fires every second frame
constexpr int kMuzzleFlashFrames = 10;
// Charge shots are placed this far out to the side and ahead of the ship.
constexpr float kChargeSpan = 115;
constexpr float kChargeAhead = 30;
constexpr int kChargeCooldown = 15;  // frames between charge shots
constexpr int kChargeCost = 100;
constexpr int kGaugeRefill = 2;  // per frame
constexpr int kGaugeFull = 1000;

// ResultTally.weaponTitle values for the two weapons.
constexpr int kGunOnly = 1;
constexpr int kChargeOnly = 2;

// Particles' lives (frames) and counts of the ship's explosion.
constexpr int kFireballLife = 120;
constexpr int kFireballs = 5;
constexpr int kFireballSpread = 200;  // world units
constexpr int kRingLife = 60;
constexpr int kRingStepDegrees = 5;
constexpr float kRingSpeed = 20;  // world units per frame

// Script phases (GameSession.phase): in the boss's pass from behind the
// camera looks backward, so left and right swap to keep their on-screen
// sense; from the stage-clear ending on, Z skips the closing sequence.
constexpr int kPhaseBossFromBehind = 4;
constexpr int kPhaseStageClear = 10000;
constexpr std::uint32_t kEndSequenceSkipFrame = 1000;

// This frame's target: its reference (-1 none, 0..99 an Enemy slot,
// 100..109 a boss unit's index + 100) and where it was found, which the gun
// aims at.
struct LockOn {
    int reference = -1;
    Vec3 position;
};

bool Held(KitKey key) { return KitKeyDown(key) != 0; }

float EaseToward(float value, float target) { return value + (target - value) / 10; }

// A fighter's weapon history: one weapon alone keeps its value, both make 0.
void NoteWeaponFired(int weapon) {
    std::int32_t& title = ResultTally.weaponTitle;
    title = (title == -1 || title == weapon) ? weapon : 0;
}

void ConsiderTarget(LockOn& lock, float& bestDistance, int reference, Vec3 position) {
    const float dx = position.x - PlayerShip.position.x;
    const float dy = position.y - PlayerShip.position.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < bestDistance && position.z > 0) {
        bestDistance = distance;
        lock = LockOn{reference, position};
    }
}

// The nearest target in line with the ship, in the x-y plane only; on equal
// distances the first found stays, so boss units win over enemies.
LockOn FindLockOn() {
    LockOn lock;
    float bestDistance = kLockReach;
    for (int u = 0; u < BossUnitTable::kUnits; ++u) {
        if (BossUnit.state[u] == 1) {
            ConsiderTarget(lock, bestDistance, 100 + u, BossUnit.position[u]);
        }
    }
    for (int j = 0; j < EnemyTable::kSlots; ++j) {
        if (Enemy.hitPoints[j] > 0) {
            ConsiderTarget(lock, bestDistance, j, Enemy.position[j]);
        }
    }
    return lock;
}

// Offset from the ship's centre out along the banked wings; positive
// lengths point toward -x at zero bank.
Vec3 WingOffset(float length) {
    const PlayerShipTable& ship = PlayerShip;
    return VecFromAngles(ship.yaw + 90, -ship.roll - 90, length);
}

void FireGun(const LockOn& lock) {
    PlayerShipTable& ship = PlayerShip;
    const Vec3 muzzle = ship.gunMuzzles[ship.gunSide];
    const Vec3 direction = lock.reference >= 0 ? KitNormalize(SubVec3(lock.position, muzzle)) : ship.forward;
    SpawnPlayerShot(0, muzzle, direction);
    RaiseWorldCue(Cue::GunShot, muzzle);
    ship.muzzleFlash[ship.gunSide] = 0;
    ship.gunSide ^= 1;
    ship.gunCooldown = kGunCooldown;
    NoteWeaponFired(kGunOnly);
}

void HoldChargeShots(const LockOn& lock) {
    PlayerShipTable& ship = PlayerShip;
    if (lock.reference != ship.chargeTarget) {
        ship.chargeTarget = lock.reference;
        ship.chargeCooldown = 0;
        if (lock.reference >= 0) {
            RaiseCue(Cue::LockOn);
        }
    }
    if (ship.chargeGauge < kChargeCost || ship.chargeCooldown > 0 || ship.chargeTarget < 0) {
        return;
    }
    const Vec3 side = WingOffset(ship.chargeSide != 0 ? kChargeSpan : -kChargeSpan);
    const Vec3 at = AddVec3(AddVec3(ship.position, side), ScaleVec3(ship.forward, kChargeAhead));
    const int slot = SpawnPlayerShot(2, at, Vec3{});
    RaiseWorldCue(Cue::ChargeReady, at);
    PlayerShot.target[slot] = ship.chargeTarget;
    ship.chargeSide ^= 1;
    ship.chargeCooldown = kChargeCooldown;
    ship.chargeGauge -= kChargeCost;
    NoteWeaponFired(kChargeOnly);
}

void Explode() {
    const Vec3 centre = PlayerShip.position;
    RaiseWorldCue(Cue::PlayerDestroyed, centre);
    for (int i = 0; i < kFireballs; ++i) {
        // The draws are taken in this order, one statement each, so every
        // platform places the fireballs alike.
        const int r = KitRandom(kFireballSpread);
        const int b = KitRandom(359);
        const int a = KitRandom(359);
        SpawnParticle(kExplosionGroup, AddVec3(centre, VecFromAngles(static_cast<float>(a), static_cast<float>(b),
                                                                    static_cast<float>(r))),
                      kFireballLife);
    }
    for (int a = 0; a < 360; a += kRingStepDegrees) {
        const int slot = SpawnParticle(kEmberTrailGroup, centre, kRingLife);
        ParticleGroups.velocity[kEmberTrailGroup][slot] = VecFromAngles(static_cast<float>(a), 90, kRingSpeed);
    }
}

}  // namespace

void MovePlayer() {
    PlayerShipTable& ship = PlayerShip;
    ship.moveStep = Held(KitKey::LeftShift) ? kSlowStep : kFastStep;
    const bool right = Held(KitKey::Right);
    const bool left = Held(KitKey::Left);
    const bool up = Held(KitKey::Up);
    const bool down = Held(KitKey::Down);
    const bool reversed = GameSession.phase == kPhaseBossFromBehind;

    if (right) {
        ship.position.x += static_cast<float>(reversed ? -ship.moveStep : ship.moveStep);
    }
    if (left) {
        ship.position.x += static_cast<float>(reversed ? ship.moveStep : -ship.moveStep);
    }
    if (up) {
        ship.position.y += static_cast<float>(ship.moveStep);
    }
    if (down) {
        ship.position.y -= static_cast<float>(ship.moveStep);
    }

    // Bank angle in degrees: half the step, banked toward the side moved to
    // on screen; the Right easing comes before the Left one.
    const int bank = ship.moveStep / 2;
    const float rightBank = static_cast<float>(reversed ? bank : -bank);
    if (right) {
        ship.roll = EaseToward(ship.roll, rightBank);
    }
    if (left) {
        ship.roll = EaseToward(ship.roll, -rightBank);
    }
    if (left == right) {
        ship.roll = EaseToward(ship.roll, 0);
    }
    if (up == down) {
        ship.pitch = EaseToward(ship.pitch, 0);
    }
}

void UpdatePlayer() {
    PlayerShipTable& ship = PlayerShip;
    if (ship.position.x < -kMaxX) {
        ship.position.x = -kMaxX;
    }
    if (ship.position.x > kMaxX) {
        ship.position.x = kMaxX;
    }
    if (ship.pitch < -kMaxPitch) {
        ship.pitch = -kMaxPitch;
    }
    if (ship.pitch > kMaxPitch) {
        ship.pitch = kMaxPitch;
    }
    if (ship.position.y < kMinY) {
        ship.position.y = kMinY;
    }
    if (ship.position.y > kMaxY) {
        ship.position.y = kMaxY;
    }

    ship.forward = VecFromAngles(ship.yaw, 90 - ship.pitch, 1);
    ship.up = VecFromAngles(ship.yaw, -ship.pitch, 1);

    const LockOn lock = FindLockOn();

    const Vec3 ahead = AddVec3(ship.position, ScaleVec3(ship.forward, kMuzzleAhead));
    const Vec3 wing = WingOffset(kMuzzleSpan);
    ship.gunMuzzles[0] = AddVec3(ahead, wing);
    ship.gunMuzzles[1] = SubVec3(ahead, wing);

    if (ship.gunCooldown > 0) {
        ship.gunCooldown -= 1;
    }
    if (ship.chargeCooldown > 0) {
        ship.chargeCooldown -= 1;
    }
    for (std::int16_t& flash : ship.muzzleFlash) {
        if (flash < kMuzzleFlashFrames) {
            flash += 1;
        }
    }

    if (Held(KitKey::Z) && ship.gunCooldown <= 0) {
        FireGun(lock);
    }
    if (Held(KitKey::X)) {
        HoldChargeShots(lock);
    }

    const bool wasFull = ship.chargeGauge >= kGaugeFull;
    ship.chargeGauge += kGaugeRefill;
    if (ship.chargeGauge > kGaugeFull) {
        ship.chargeGauge = kGaugeFull;
    }
    if (!wasFull && ship.chargeGauge == kGaugeFull) {
        RaiseCue(Cue::GaugeFull);
    }

    // hitPoints: > 0 flying, 0 destroyed this frame, -1 while the screen
    // fades to black; 0 again hands over to the front end.
    if (ship.hitPoints == 0) {
        Explode();
        ship.hitPoints = -1;
    }
    if (ship.hitPoints <= 0) {
        GameSession.fadeLevel -= 1;
        ship.hitPoints = -1;
        if (GameSession.fadeLevel <= 0) {
            GameSession.phaseFrames = 0;
            ship.hitPoints = 0;
            GameSession.stage = 0;
        }
    }

    if (GameSession.phase >= kPhaseStageClear && KeyNewlyPressed(KitKey::Z, GameSession.zLatch) &&
        GameSession.phaseFrames < kEndSequenceSkipFrame) {
        GameSession.phaseFrames = kEndSequenceSkipFrame;
    }
}
