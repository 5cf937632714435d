#pragma once

#include <cstdint>

#include "math/vec3.h"

// Small enemies: 100 slots; a slot is live while hitPoints > 0. Angles are
// degrees.
struct EnemyTable {
    static constexpr int kSlots = 100;
    static constexpr int kKinds = 3;
    static constexpr int kProgramSteps = 10;

    std::int32_t hitPoints[kSlots] = {};
    std::int32_t kind[kSlots] = {};  // 0, 1 or 2
    Vec3 position[kSlots];
    // 0 = nose toward -z (toward the player), 180 = toward +z.
    float yaw[kSlots] = {};
    float pitch[kSlots] = {};
    float roll[kSlots] = {};
    Vec3 forward[kSlots];  // unit nose direction, recomputed every frame
    Vec3 up[kSlots];       // unit up direction, recomputed every frame
    std::int32_t moveProgram[kSlots][kProgramSteps] = {};
    std::int32_t moveStep[kSlots] = {};
    std::int32_t moveFrames[kSlots] = {};
    std::int32_t attackProgram[kSlots][kProgramSteps] = {};
    std::int32_t attackLength[kSlots][kProgramSteps] = {};
    std::int32_t attackStep[kSlots] = {};
    std::int32_t attackFrames[kSlots] = {};

    float sizeByKind[kKinds] = {};
    std::int32_t hitPointsByKind[kKinds] = {};
    std::int32_t pointsByKind[kKinds] = {};
    // The slot the next spawn fills.
    std::int32_t nextSlot = 0;
};

extern EnemyTable Enemy;
