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

inline constexpr StageDifficulty kEasyStage{45, 30, 60, -60, 29, 10};
inline constexpr StageDifficulty kNormalStage{30, 20, 60, -30, 29, 10};
inline constexpr StageDifficulty kHardStage{10, 10, 30, 0, 19, 15};
