#pragma once

#include "math/vec3.h"
#include "stage/stage_difficulty.h"

// The boss's five attacks, fired from unit 0 of BossUnit after its flight
// of the frame. Everything they fire is an ordinary enemy bullet; the lasers
// add beam segments (particle group 9) and a target mark (group 8) where the
// beam will cross the player's plane z = 0. Periods are frames of
// GameSession.frameCounter.

// On frames that are a multiple of `period`: one shell along `direction`,
// from the side in BossUnit.work[0], which then flips to the other side.
void FireTwinCannons(int period, Vec3 direction);
// On frames whose remainder by `period` is 3 or 7: one homing missile from
// the side in BossUnit.work[0], nearly straight up; the side is not flipped.
void FireSideMissiles(int period);

// The aimed laser's cycle of 181 frames: counter 1..180, then 0. Runs
// before the frame's flight, which reads the new value.
void AdvanceAimedLaserCycle();
// Phase 12: aims at counter 60, warns until 119, fires through 180.
void FireAimedLaser(const StageDifficulty& d);

// The sweeping lasers' cycle: counter 1..60, then the difficulty's restart
// value and up to 60 again. Runs before the frame's flight.
void AdvanceSweepCycle(const StageDifficulty& d);
// Phase 15: picks a mark at counter 0 and sweeps from it toward the player
// over counter 30..60.
void FireSweepingLaser(const StageDifficulty& d);
// Phase 16: picks marks at counter 0 and 30 and sweeps on every other frame.
void FireDoubleSweepingLaser(const StageDifficulty& d);
