#pragma once

#include <cstdint>

#include "math/vec3.h"

// Fires a bullet into the ring's next slot, replacing whatever flies there;
// returns the slot. `direction` should be unit with a non-zero z (a longer
// one makes the bullet fly at speed times its length); `speed` is world
// units per frame and `size` the diameter in world units. A direction
// parallel to the plane z = 0 never reaches it: the bullet's count saturates
// and it flies until its slot is reused.
int SpawnEnemyBullet(std::int16_t kind, Vec3 origin, Vec3 direction, float speed, float size);
// Once per frame, after the enemies have moved and fired: moves every live
// bullet (homing ones re-aim at the ship, two random draws each, and leave a
// trail), frees the expired ones, then, while the ship has hit points, takes
// one for every bullet whose next frame of flight reaches its core.
void UpdateEnemyBullets();
