#pragma once

// The game's tables as JSON, one function per table, each appending
// `"Name":{...}` with the field names of the table's header. Vectors are
// [x, y, z]; floats are in std::to_chars' shortest round-trip form, and a
// NaN or infinity, which JSON cannot hold, is null.

#include <string>

void AppendGameSessionJson(std::string& out);
void AppendPlayerShipJson(std::string& out);
void AppendResultTallyJson(std::string& out);
// Unit 0, the only one the stage uses.
void AppendBossUnitJson(std::string& out);
void AppendStageScriptJson(std::string& out);
// The per-kind constants, nextSlot, and the live slots, each with "slot".
void AppendEnemyJson(std::string& out);
// cursor, the per-type constants and the live slots, each with "slot".
void AppendPlayerShotJson(std::string& out);
// nextSlot and live counts by kind; with `everyBullet` also the live slots.
void AppendEnemyBulletJson(std::string& out, bool everyBullet);
// nextSlot and live counts per group.
void AppendParticleGroupsJson(std::string& out);

// One JSON Lines record: {"frame":N, then every table above}, newline
// included.
void AppendSnapshotJson(std::string& out, int frame, bool everyBullet);
