#pragma once

// The arrow keys: movement within the plane and banking. Once per frame
// while a stage is in progress, before UpdatePlayer.
void MovePlayer();
// Once per frame in every phase: bounds, directions, lock-on, guns, charge
// shots, gauge, and the ship's destruction and death fade.
void UpdatePlayer();
