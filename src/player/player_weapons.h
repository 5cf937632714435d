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

// Takes the slot after cursor (wrapping from 99 to 0) whatever it holds:
// type, position, direction and the type's lifetime. Returns the slot; the
// caller sets target for charge shots.
int SpawnPlayerShot(int type, Vec3 position, Vec3 direction);
// Once per frame after UpdatePlayer: hit tests against enemies and boss
// units, damage and score, then each shot's flight.
void UpdatePlayerShots();
