#pragma once

// What sets the three difficulties' stage scripts apart: the boss's weapons.
// Periods are frames of GameSession.frameCounter, distances world units.
struct StageDifficulty {
    int flyByCannonPeriod;
    int fightCannonPeriod;
    // Side missiles leave when frameCounter mod this is 3 and 7.
    int missilePeriod;
    // The laser cycle's counter value after 60.
    int laserRestart;
    int beamSegments;
    int beamSpacing;
};

// Indexed by GameSession.difficulty: 0 Easy, 1 Normal, 2 Hard.
inline constexpr StageDifficulty kStageDifficulties[3] = {
    {45, 30, 60, -60, 29, 10},
    {30, 20, 60, -30, 29, 10},
    {10, 10, 30, 0, 19, 15},
};
inline constexpr const StageDifficulty& kEasyStage = kStageDifficulties[0];
inline constexpr const StageDifficulty& kNormalStage = kStageDifficulties[1];
inline constexpr const StageDifficulty& kHardStage = kStageDifficulties[2];
