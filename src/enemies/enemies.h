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

// Takes the slot at nextSlot (wrapping to 0 after 99, live or not), gives it
// the kind's hit points and restarts its movement program at step 0, t = 0;
// returns the slot. The caller then writes position and the programs. yaw,
// roll and the attack clocks keep the previous occupant's values.
int SpawnEnemy(int kind);

// One frame of the slot's movement program: the mode of step moveStep at
// t = moveFrames (frames), then that mode's end rule, which moves to the next
// step with moveFrames 0. Because EndEnemyFrame adds 1 afterwards, a step
// entered this way first runs with t = 1; the first step after SpawnEnemy
// runs with t = 0. Exit modes 4 and 5 free the slot (hitPoints 0, no
// points, no explosion). A mode outside 0..13, or a step past the tenth
// entry, hovers forever. Mode 11 also spawns two exhaust particles in
// group 5 a frame.
void UpdateEnemyMovement(int slot);

// The rest of a live slot's frame, after its movement and its attack:
// forward and up from yaw, pitch and roll, then moveFrames and attackFrames
// each + 1. Runs even in the frame an exit mode freed the slot.
void EndEnemyFrame(int slot);
