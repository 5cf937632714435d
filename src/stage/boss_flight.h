#pragma once

#include <cstdint>

#include "math/vec3.h"
#include "stage/stage_difficulty.h"

// The boss's flight, phase by phase: unit 0 of BossUnit, placed, flown,
// armed and blown up by the stage script. Each Fly function is one frame of
// its phase, run by the script before its camera writes and its end test;
// t is GameSession.phaseFrames, which the caller raises after the world has
// moved. Distances are world units, angles degrees.

// One step toward `target` on x, then on y, each step 1/k of the remaining
// distance. Steps to the right (+x) and upward (+y) are capped at `cap`; the
// others are not, so the boss drops and swerves left faster than it climbs
// or swerves right. Banks and pitches with the uncapped step; the script's
// scratch keeps the y step.
void FollowStep(Vec3 target, float k, float cap);
// Turns a tenth of the way toward yaw 180, facing the player.
void SettleYaw();
// A 1/n step toward z = 1500, the depth the boss holds ahead of the player.
void SettleDepth(float n);
// One particle of the boss's exhaust trail, `distance` behind it along its
// tail direction; returns the particle's slot.
int EmitExhaust(float distance, int life);

// Phase 4: from t = 10 the boss closes in from behind, follows the player
// and fires its cannons ahead.
void FlyBossFromBehind(const StageDifficulty& d);
// Phase 5: it dips, slides to the centre line and flies off ahead.
void FlyBossOvertaking();
// Phase 6: gone from view; only its trail still moves on.
void FlyBossAway();
// Phase 9: it enters from the side far ahead while its hit points refill.
void FlyBossEntry();
// Phases 10, 12, 14, 15 and 16: flight, then weapons, then exhaust.
void FlyBossFight(std::int32_t phase, const StageDifficulty& d);
// Phases 11 and 13: the orbit around the world origin and its exhaust; the
// sky's turn is the script's.
void FlyBossBankingTurn(std::int32_t phase);
// Phase 17: the wreck sinks, burning, and cannot lose more hit points.
void FlyBurningWreck();
// Phase 18: the wreck dives past the player, exploding ever faster.
void FlyDivingWreck();
