#pragma once

// The game's tables as JSON, walked from their field lists
// (state/table_fields.h): each table is `"Name":{...}` with its fields in
// declaration order under their names. Vectors are [x, y, z]; floats are in
// std::to_chars' shortest round-trip form, and a NaN or infinity, which
// JSON cannot hold, is null.
//
// A table of single values prints every field; BossUnit prints unit 0, the
// only one the stage uses. A slot table prints its fields of one value for
// the table, then its live slots under "slots", each with "slot" (a
// particle's with its "group" first) and the per-slot fields. EnemyBullet
// adds "live" and "liveByKind" counts, ParticleGroups "liveByGroup", before
// "slots"; these two rings list their slots only when every slot is asked
// for.

#include <array>
#include <string>

#include "state/tables.h"

struct TableJsonScope {
    // Every live enemy bullet and particle, not only their counts.
    bool everySlot = false;
    // The session's real-clock readings (lastFrameMs, measuredFps).
    bool clock = true;
};

// Each table's `"Name":{...}`, in kTableNames' order.
std::array<std::string, kTableCount> TableJsonTexts(TableJsonScope scope);

// One JSON Lines record: {"frame":N, then every table with its clock
// readings}, newline included.
void AppendSnapshotJson(std::string& out, int frame, bool everySlot);
