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

// Puts a particle into the group's next slot, replacing whatever lives
// there, with no velocity; returns the slot, so that a caller can set its
// velocity or size.
int SpawnParticle(int group, Vec3 position, int life);
// Draws every live particle of groups 0 to 9 with its group's look, then
// ages it by one frame. Once per drawn frame, from the world drawing.
void UpdateAndDrawParticles();
