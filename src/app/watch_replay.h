#pragma once

// Watching a replay in the window: the game plays itself from the
// recording, with a small mark in a corner. The viewer's own keys: Space
// pauses, the right arrow steps the speed through 2, 4 and 8 steps a drawn
// frame and back to 1, Esc ends it. A demo ends at any key.

#include <string>

#include "replay/replay_file.h"

enum class WatchKind { Replay, Demo };

// Plays `replay` to its end, to its first desync, or until the viewer
// leaves it; the game's tables, generator and latches are as they were
// before on return. Empty, or a line for the title when the replay could not
// be played or did not play out as recorded.
std::string WatchReplay(const Replay& replay, WatchKind kind);

// Called before every present while a replay is watched: draws the mark.
void DrawWatchMark();
