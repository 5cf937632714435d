#pragma once

#include "math/vec3.h"

// Puts a particle into the group's next slot, replacing whatever lives
// there, with no velocity; returns the slot, so that a caller can set its
// velocity or size.
int SpawnParticle(int group, Vec3 position, int life);
// The additive strength (0..255) a flash is drawn with: as given, or held
// down when the player has chosen fewer flashes (ViewOptions.reduceFlashes).
int FlashStrength(int additiveAmount);
// Draws every live particle of groups 0 to 9 with its group's look, then
// ages it by one frame. Once per drawn frame, from the world drawing.
void UpdateAndDrawParticles();
