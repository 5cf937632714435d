#pragma once

// One frame of the play world, once per pass after the player's update: the
// stage script of the chosen difficulty (while the phase is negative, the
// how-to-play sequence in its place), the boss units' directions, every
// live enemy's movement and attack, the enemy bullets, then the stage and
// phase clocks. With no stage in progress (stage 0) the script and the
// attacks are skipped, but everything still moves and the clocks count.
void UpdateGame();
