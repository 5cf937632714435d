#pragma once

#include <cstdint>

#include "math/vec3.h"

// The stage script's own work variables, kept from frame to frame and zero
// whenever a stage begins. Angles are degrees, distances world units.
struct StageScriptTable {
    // Spawn index of a wave phase, attack-cycle position of a boss phase;
    // 0 after every phase change.
    std::int16_t counter = 0;
    // Boss hit points below which the current fight phase ends; also a loop
    // index in one wave and the explosion interval of the wreck's dive.
    std::int16_t threshold = 0;
    // Per-frame scratch: the boss's tracking step, an orbit yaw, a beam width.
    float scratch = 0.0f;
    Vec3 aimPoint;
    Vec3 muzzle;
    float orbitPitch = 0.0f;
    float orbitRadius = 0.0f;
};

extern StageScriptTable StageScript;

// The phase numbers with a meaning outside the script itself: the last page
// of the how-to-play (which runs -1 down to it), the boss's entry for the
// fight, its first fight phase, and the ending.
inline constexpr std::int32_t kLastHowToPlayPhase = -8;
inline constexpr std::int32_t kBossEntryPhase = 9;
inline constexpr std::int32_t kFirstBossFightPhase = 10;
inline constexpr std::int32_t kEndingPhase = 10000;
