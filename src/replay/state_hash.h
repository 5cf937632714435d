#pragma once

// Hashes of the game's tables as the simulator prints them, every live slot
// listed, for a replay's checks and its digest. The session's real-clock
// readings (lastFrameMs, measuredFps) are left out: they differ between a
// window and the virtual clock and steer nothing.

#include <array>
#include <cstdint>
#include <string_view>

#include "replay/replay_file.h"

// 64-bit FNV-1a.
std::uint64_t HashText(std::string_view text);

// One 32-bit hash a table, in kCheckedTables' order.
std::array<std::uint32_t, kCheckedTables.size()> HashTables();
// All the tables at once.
std::uint64_t DigestTables();
