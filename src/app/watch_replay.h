#pragma once

// Watching a replay in the window: the recorded game plays itself, its own
// screens run inside the viewer, with a small mark in a corner. The
// viewer's own keys: Space pauses, the right arrow steps the speed through
// 2, 4 and 8 steps a drawn frame and back to 1, Esc ends it. A demo ends at
// any key.

#include <functional>
#include <memory>
#include <string>

#include "app/screen.h"
#include "replay/replay_file.h"

enum class WatchKind { Replay, Demo };

// Plays `replay` to its end, to its first desync, or until the viewer
// leaves it, then leaves; the game's tables, generator and latches are then
// as they were before. `problem` is then empty, or a line for the title
// when the replay could not be played or did not play out as recorded.
// `frontEnd` makes the recorded game's own front end, where its tally runs.
std::unique_ptr<Screen> MakeReplayViewer(const Replay& replay, WatchKind kind, std::string& problem,
                                         std::function<std::unique_ptr<Screen>()> frontEnd);
