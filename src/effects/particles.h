#pragma once

#include "math/vec3.h"

// Puts a particle into the group's next slot, replacing whatever lives
// there, with no velocity; returns the slot, so that a caller can set its
// velocity or size.
int SpawnParticle(int group, Vec3 position, int life);
// Draws every live particle of groups 0 to 9 with its group's look, then
// ages it by one frame. Once per drawn frame, from the world drawing.
void UpdateAndDrawParticles();
