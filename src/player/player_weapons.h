#pragma once

#include "math/vec3.h"

// Takes the slot after cursor (wrapping from 99 to 0) whatever it holds:
// type, position, direction and the type's lifetime. Returns the slot; the
// caller sets target for charge shots.
int SpawnPlayerShot(int type, Vec3 position, Vec3 direction);
// Once per frame after UpdatePlayer: hit tests against enemies and boss
// units, damage and score, then each shot's flight.
void UpdatePlayerShots();
