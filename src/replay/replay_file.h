#pragma once

// A replay: everything needed to play one game again exactly, and to check
// that it did. Text, line by line, in this order:
//
//   shooting3d replay 2                 the format and its version
//   game 0.1.0                          the build that recorded it
//   recorded 2026-12-15T09:40:00Z       when the game ended, UTC
//   difficulty 1                        0 Easy, 1 Normal, 2 Hard
//   outcome cleared                     cleared, lost, left (for the title) or closed
//   score 25256                         the tally's total, or the score when left
//   rank 3                              rank letter index, -1 when not tallied
//   frames 7890                         passes of play and screens recorded
//   random 0123456789abcdef             the generator's state at the start
//   escape-latch 0                      Esc's latch at the start
//   set GameSession.frameCounter 1234   one line a carried field (see
//   ...                                 carried_tables.h)
//   input                               then the input as a key script, one
//   600 Z                               step per pump of the input
//   ...
//   checks GameSession ... CameraRig    the hashed tables, in order
//   check 1 60 9f3a0c11 ...             pump, frame, one 32-bit hash a table
//   ...                                 (every 60 frames of the game)
//   digest 0123456789abcdef             64-bit hash of the tables at the end
//   end
//
// The game starts where the loading screen ends and runs to the return to
// the title (or the window closing). Nothing in a file is trusted: sizes,
// counts and values are checked before use.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.h"
#include "state/tables.h"

// Only this format is read. Format 2 hashes every field of every table;
// format 1 hashed fewer, so its checks and digest say nothing about a game
// played now.
inline constexpr int kReplayFormat = 2;
// Far beyond any game's replay (a few hundred kilobytes for hours of play);
// a larger file is not read.
inline constexpr std::size_t kMaxReplayBytes = 16U << 20;
// Frames between two checks of the tables.
inline constexpr int kReplayCheckFrames = 60;

// The tables a check hashes, in order: all of them.
inline constexpr std::array<const char*, kTableCount> kCheckedTables = kTableNames;

struct ReplayCheck {
    int pump = 0;   // sets of input taken before the check
    int frame = 0;  // passes since the start
    std::array<std::uint32_t, kCheckedTables.size()> hashes = {};
};

enum class ReplayOutcome { Cleared, Lost, Left, Closed };

struct Replay {
    std::string game;
    std::string recorded;
    int difficulty = 1;
    ReplayOutcome outcome = ReplayOutcome::Closed;
    std::int64_t score = 0;
    int rank = -1;
    int frames = 0;
    std::uint64_t random = 0;
    std::int32_t escapeLatch = 0;
    // The `set` lines' text after "set ", one a field.
    std::vector<std::string> carried;
    std::vector<KitKeySet> pumps;
    std::vector<ReplayCheck> checks;
    std::uint64_t digest = 0;
};

std::string FormatReplay(const Replay& replay);

struct ReplayParse {
    Replay replay;
    // Empty when the text is a whole replay of this format; else one line
    // naming the problem (and its line number).
    std::string error;
};
ReplayParse ParseReplay(std::string_view text);

std::string_view OutcomeName(ReplayOutcome outcome);
