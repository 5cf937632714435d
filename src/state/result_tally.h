#pragma once

#include <cstdint>

// The score bookkeeping play fills in, and the result of the last game,
// which the title screen shows.
struct ResultTallyTable {
    // Points of the small enemies destroyed.
    std::int32_t killScore = 0;
    // 5 per player shot that hits.
    std::int32_t hitScore = 0;
    // 20000 when the stage begins, lowered by 1 per frame of the boss
    // phases; no floor. 0 when the ship was lost.
    std::int32_t bossBonus = 0;
    // hitPoints x 10000 / maxHitPoints.
    std::int32_t hpBonus = 0;
    // During play killScore + hitScore; at the end all four components;
    // -1 until a game has been played.
    std::int32_t total = 0;
    // The score worth a rating of 1.0 (100 points).
    std::int32_t par = 0;
    // killScore for destroying every small enemy.
    std::int32_t maxKillScore = 0;
    float rating = 0.0f;  // total / par
    // 0..4: by rating; 4 needs Hard.
    std::int32_t rankTitle = 0;
    // 0 none, 1 no damage, 2 at most 20 % left, 3 at most 5 % left,
    // 4 exactly one hit point left.
    std::int32_t hpTitle = 0;
    // 0 none, 1 every small enemy destroyed, 2 none destroyed.
    std::int32_t killTitle = 0;
    // -1 no shot fired, 1 only the machine gun, 2 only the charge shot,
    // 0 both.
    std::int32_t weaponTitle = 0;
};

extern ResultTallyTable ResultTally;
