#pragma once

#include <cstdint>

#include "math/vec3.h"

// The player's shots: a ring of 100 slots. A slot is live while life > 0.
struct PlayerShotTable {
    static constexpr int kSlots = 100;

    Vec3 position[kSlots];
    // Unit flight direction; zero while a charge shot is held.
    Vec3 direction[kSlots];
    std::int32_t life[kSlots] = {};  // frames left
    // 0 machine-gun shot, 2 charge shot held beside the fighter, 3 charge
    // shot in flight.
    std::int32_t type[kSlots] = {};
    // Target reference of a charge shot (see PlayerShip.chargeTarget).
    std::int32_t target[kSlots] = {};
    // The slot used last; -1 until the first game starts, which tells the
    // front end that no game has been played yet.
    std::int32_t cursor = 0;
    float speedByType[4] = {};           // world units per frame
    std::int32_t lifetimeByType[4] = {};  // frames
};

extern PlayerShotTable PlayerShot;
