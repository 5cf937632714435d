#pragma once

// The replays kept on disk, in <data dir>/replays/: one file a game, named
// <YYYYMMDD-HHMMSS>-<difficulty>.replay by when it ended. Each is written
// atomically; after a save the folder keeps the 20 newest plus the best
// score of each difficulty, and nothing else of its own (files of other
// names are left alone).

#include <string>
#include <vector>

#include "replay/replay_file.h"

inline constexpr int kKeptRecentReplays = 20;
// The most replay files a listing reads.
inline constexpr int kMaxListedReplays = 100;

std::string ReplayFolder();

// The replay's text at `path`, parsed. `error` says what is wrong when it
// cannot be read or is not a whole replay; the caller names the file.
ReplayParse LoadReplayFile(const std::string& path);

// Saves and prunes; the saved file's path, or "" after one line on stderr.
// Never replaces a file: a game ending in the same second as another takes
// the name with -2, -3, ... before .replay.
std::string SaveReplay(const Replay& replay);

// What replay writers killed mid-write left in the folder: their temporary
// files, when their process is gone. For the start.
void RemoveOrphanedReplayTemporaries();

struct ReplayListing {
    std::string path;
    Replay replay;  // the header only: no input, checks or carried fields
    // Empty when the file reads as a whole replay; else why not (as
    // LoadReplayFile says it), and `replay` is empty.
    std::string error;
};
// The folder's replays: those by the game's own names, newest first, then
// any other *.replay file by name; those that do not read included.
std::vector<ReplayListing> ListReplays();
// Removes a file ListReplays listed, for the player who chose to: only a
// regular *.replay file in the replays folder. "" when done, else why not.
std::string DeleteListedReplay(const std::string& path);
