#pragma once

#include <cstdint>

#include "math/vec3.h"

// The boss's units; the stage uses unit 0 only, but every loop over them
// covers all ten. Angles are degrees.
struct BossUnitTable {
    static constexpr int kUnits = 10;
    static constexpr int kHitBoxes = 10;

    // 0 absent; 1 present and vulnerable; 2 present but invulnerable.
    std::int32_t state[kUnits] = {};
    std::int32_t hitPoints[kUnits] = {};
    std::int32_t maxHitPoints[kUnits] = {};
    // Trailing width of the unit's HUD bar, pixels; never reset.
    std::int32_t barWidth[kUnits] = {};
    float yaw[kUnits] = {};
    float pitch[kUnits] = {};
    float roll[kUnits] = {};
    Vec3 position[kUnits];
    // Unit vector from the boss toward its tail.
    Vec3 forward[kUnits];
    // Which loaded boss model draws the unit.
    std::int32_t modelIndex[kUnits] = {};
    // The stage script's per-unit work slots.
    std::int32_t work[kUnits][10] = {};
    float scale[kUnits] = {};
    // Box centres relative to position, and full edge lengths, world units.
    Vec3 hitBoxOffset[kUnits][kHitBoxes];
    Vec3 hitBoxSize[kUnits][kHitBoxes];
};

extern BossUnitTable BossUnit;
