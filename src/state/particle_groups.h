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

// The groups play spawns into, named by their look (effects/particles.cpp
// draws each); several effects share a look, and so a group.
enum ParticleGroup : int {
    kGunSparkGroup = 0,     // the wing guns' hits
    kExplosionGroup = 1,    // an enemy destroyed, the fighter's fireball
    kFlashGroup = 2,        // muzzle flashes, cleared bullets
    kBlastGroup = 3,        // a hit on the fighter, the boss's wreck
    kRedTrailGroup = 4,     // enemy bullets' trails, the boss's exhaust
    kEmberTrailGroup = 5,   // the fighter's destruction ring, enemy exhaust
    kChargeGlowGroup = 6,   // charge shots' glow
    kChargeSparkGroup = 7,  // charge shots' sparks
    kTargetMarkGroup = 8,   // the boss's laser target mark
    kBeamGroup = 9,         // the boss's laser beam
};

extern ParticleGroupsTable ParticleGroups;
