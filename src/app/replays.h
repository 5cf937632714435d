#pragma once

// Recording every game and playing recordings back. A recording begins where
// the loading screen ends and keeps the input of every pump and, every 60
// frames, a hash of each table; it ends at the return to the title (after
// the tally, or when the game is left) or when the window closes. Playing it
// back puts the tables, the generator and Esc's latch where they were at its
// start, then feeds the kit the recorded input, comparing the checks.

#include <functional>
#include <string>

#include "replay/replay_file.h"

// Where finished recordings go; none (the default) records nothing.
void SetReplaySink(std::function<void(const Replay&)> sink);

// Hooks for the program's flow.
void BeginGameRecording();
// The game was left for the title without a tally: the end of it.
void GameLeftForTitle();
// The title shows again after a game's tally.
void TitleReached();
// The window closed (or the run ended) while a game was being recorded or
// played back.
void RunEnded();

// Puts the world at the replay's start and the kit on its input. Empty on
// success; else what in the replay could not be applied.
std::string BeginPlayback(const Replay& replay);
bool PlayingBack();
// The playback has found its game going otherwise than recorded (and has
// stopped there).
bool PlaybackWentAstray();

struct PlaybackVerdict {
    bool matches = false;
    // When not: the first frame found different and the tables that differ
    // there (or what else went wrong).
    int frame = 0;
    std::string detail;
};
// Ends the playback (the kit back on the devices) and says whether the game
// played out as recorded.
PlaybackVerdict EndPlayback();

// The program's version as a replay records it.
const char* GameVersion();
