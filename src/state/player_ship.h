#pragma once

#include <cstdint>

#include "math/vec3.h"

// The player's fighter. It flies in the plane z = 0: x in [-1500, 1500],
// y in [0, 1000]. Angles are degrees.
struct PlayerShipTable {
    Vec3 position;
    Vec3 forward;  // unit nose direction, recomputed every frame
    Vec3 up;       // unit up direction, recomputed every frame
    // [0] on the -x (left) wing, [1] on the +x (right) wing.
    Vec3 gunMuzzles[2];
    float yaw = 0.0f;
    // Clamped to [-60, 60] and eased toward 0; no input drives it.
    float pitch = 0.0f;
    // Bank angle; negative = banked toward +x.
    float roll = 0.0f;
    // The muzzle that fires the next machine-gun shot, 0 or 1.
    std::int16_t gunSide = 0;
    // The side for the next charge shot: 0 the +x side, 1 the -x side.
    std::int16_t chargeSide = 0;
    std::int16_t gunCooldown = 0;     // frames until the gun may fire again
    std::int16_t chargeCooldown = 0;  // frames until the next charge shot
    // Frames since each muzzle last fired, 0..10.
    std::int16_t muzzleFlash[2] = {0, 0};
    // Target reference taken while X is held: -1 none, 0..99 an Enemy slot,
    // 100..109 the BossUnit of index value - 100.
    std::int32_t chargeTarget = -1;
    // 0..1000; each charge shot costs 100.
    std::int32_t chargeGauge = 0;
    // -1 after destruction.
    std::int32_t hitPoints = 0;
    std::int32_t maxHitPoints = 0;
    // World units per frame: 20, or 10 while Left Shift is held.
    std::int32_t moveStep = 10;
};

extern PlayerShipTable PlayerShip;
