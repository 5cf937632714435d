#pragma once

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
