#pragma once

#include <cstdint>

#include "math/vec3.h"

// Short-lived effects: 15 groups of 500 slots, each group a ring with its
// own look. A slot is live while life > 0.
struct ParticleGroupsTable {
    static constexpr int kGroups = 15;
    static constexpr int kSlots = 500;

    std::int32_t life[kGroups][kSlots] = {};  // frames left
    Vec3 position[kGroups][kSlots];
    // Added to position once per drawn frame by the moving groups.
    Vec3 velocity[kGroups][kSlots];
    // Billboard size, world units, for the one group that sets it.
    std::int32_t size[kGroups][kSlots] = {};
    std::int32_t nextSlot[kGroups] = {};
};

extern ParticleGroupsTable ParticleGroups;
