#pragma once

// The replays' screens: the list of saved replays, opened from the title,
// and the mark drawn over a replay being watched.

#include <string>
#include <vector>

#include "replay/replay_store.h"

// Rows the list shows at once; it scrolls to keep the cursor in view.
inline constexpr int kReplayListRows = 10;

// The list with the cursor bar on `selected` after `cursorGrow` passes of
// growth, newest first: when, difficulty, outcome, score and rank. An empty
// list says so. `message`, when not empty, is shown under the heading
// (a replay that could not be played).
// A listed file's name without its folder, as the list and its messages
// name it.
std::string FileName(const std::string& path);
// On a file that does not read, the message (when empty) says why and the
// footer offers to delete it, or, with `deleteArmed`, asks once more.
void DrawReplayList(const std::vector<ReplayListing>& replays, int selected, int cursorGrow,
                    const std::string& message, bool deleteArmed = false);

// A line on the title about something that did not work: a replay that
// could not be played, a result that could not be saved.
void DrawTitleNotice(const std::string& notice);
// The same line above the options page's heading: settings not saved.
void DrawOptionsNotice(const std::string& notice);

// "REPLAY" or "DEMO" in the top right corner, with the speed above 1, or
// that it is paused.
void DrawPlaybackMark(const char* label, int speed, bool paused = false);
