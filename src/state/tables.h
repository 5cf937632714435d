#pragma once

// The game's tables as a whole: each by name with its one instance, in the
// order a replay's carried values, the simulator's JSON and the state
// hashes take them. The camera comes last, so that a printed line's other
// tables keep their places.

#include <array>
#include <cstddef>
#include <vector>

#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

// Calls visit(name, table) once a table.
template <typename Visit>
constexpr void VisitTables(Visit&& visit) {
    visit("GameSession", GameSession);
    visit("PlayerShip", PlayerShip);
    visit("ResultTally", ResultTally);
    visit("BossUnit", BossUnit);
    visit("StageScript", StageScript);
    visit("Enemy", Enemy);
    visit("PlayerShot", PlayerShot);
    visit("EnemyBullet", EnemyBullet);
    visit("ParticleGroups", ParticleGroups);
    visit("CameraRig", CameraRig);
}

inline constexpr std::size_t kTableCount = [] {
    std::size_t count = 0;
    VisitTables([&count](const char*, const auto&) { ++count; });
    return count;
}();

inline constexpr std::array<const char*, kTableCount> kTableNames = [] {
    std::array<const char*, kTableCount> names = {};
    std::size_t next = 0;
    VisitTables([&](const char* name, const auto&) { names[next++] = name; });
    return names;
}();

// Every game table back to its program-start value (the asset handles
// excepted): a run that starts over, a replay's playback, starts from here.
void ResetAllTables();

// Every table as it stood when taken, to be put back later: a watched
// replay returns the tables it borrowed. Some hundreds of kilobytes, held
// on the heap.
class TablesSnapshot {
public:
    static TablesSnapshot Take();
    void Restore() const;

private:
    TablesSnapshot() = default;

    // The tables' bytes, one after another in VisitTables' order.
    std::vector<unsigned char> bytes_;
};
