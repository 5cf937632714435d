#pragma once

// The files of the player using this program: settings and records, loaded
// at start and written back. Only the real program keeps files; the tests
// and the simulator run without them unless they open them.

#include <string>

#include "app/command_line.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "replay/replay_file.h"
#include "state/result_tally.h"

// Removes what writers killed mid-write left (settings', records' and
// replays' temporary files of processes that are gone), loads the settings
// (the command line's display options override them for this run) and
// applies them to the kit and the sound, and loads the records. Before
// StartUp: the display settings take effect at KitInit.
void OpenPlayerFiles(const CommandLine& line);
// After KitInit (StartUp calls it): the window's size as the kit opened
// it, fitted to the display, is what the run started with. Fitting is not
// the player's change: a window too large for this screen keeps its size in
// the settings, for a larger one.
void NoteWindowOpened();
// Writes back what the player changed while the program ran: F11's
// fullscreen, the window's size, the volumes and the mute. Before
// KitShutdown, which forgets the window.
void ClosePlayerFiles();
// Once a frame: M's mute and F11's fullscreen, changed since the start or
// the last save, are written at once, so that they last however the run
// ends (a browser's tab is closed, not quit). The window's size waits for
// ClosePlayerFiles, as it changes at every step of a drag.
void KeepQuickChanges();

// The settings as they stand, and a change from the options screen: applied
// at once, and written when files are open.
Settings CurrentSettings();
void ChangeSettings(const Settings& settings);

// The records kept so far; nullptr while no files are open.
const Records* KeptRecords();
// Once per finished game, after the tally: adds its result for the
// difficulty, to the file and to KeptRecords; when the file cannot take it,
// to KeptRecords alone, for this run. True when it is the best total yet on
// that difficulty and the file kept it.
bool KeepResult(int difficulty, const ResultTallyTable& tally, int rankIndex, bool cleared);
// Each recorded game, as it ends: saved in the replays folder.
void KeepReplay(const Replay& replay);
// Why the last save of the settings, the records or a replay did not work,
// as one short line in the player's language ("記録を保存できません: ...");
// "" when every file's last save worked.
const std::string& PlayerFilesProblem();
