#pragma once

#include <cstdint>

#include "math/vec3.h"

// Everything enemies and the boss shoot: a ring of 1000 slots; a slot is
// live while alive > 0.
struct EnemyBulletTable {
    static constexpr int kSlots = 1000;

    // 0 red, 1 blue, 2 green: straight; 3 orange: homing.
    std::int16_t kind[kSlots] = {};
    Vec3 position[kSlots];
    Vec3 direction[kSlots];  // unit
    float speed[kSlots] = {};  // world units per frame
    // Diameter; the bullet reaches the ship's core within (size + 40) / 2.
    float size[kSlots] = {};
    std::int32_t alive[kSlots] = {};
    // Frames left until the bullet reaches the plane z = 0; negative after.
    std::int32_t framesToImpact[kSlots] = {};
    std::int32_t nextSlot = 0;
};

extern EnemyBulletTable EnemyBullet;
