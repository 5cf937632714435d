#pragma once

#include "app/command_line.h"

// The whole program: BeginGame, the main loop until the run ends, and
// EndGame. -1 when the platform cannot start, else 0.
int RunGame(const CommandLine& line = {}, bool keepFiles = false);
// The player's files (`keepFiles`: read and kept; else none, as in tests),
// start-up, and the replay the command line names. -1 when the platform
// cannot start.
int BeginGame(const CommandLine& line, bool keepFiles);
// After the run's last frame: the files written and closed, the kit shut
// down.
void EndGame();

// The window's caption in the current language.
void ShowWindowCaption();
// Start-up: the kit, the screen, the glow images, the projection and the
// initial session values. -1 when the kit cannot start.
int StartUp();

// The one main loop, advanced a frame a call from outside: a desktop calls
// it in a loop, a browser once an animation frame, the simulator as fast as
// it can. Begins on the title, or in play when GameSession.stage is 1.
void BeginMainLoop();
// One frame: the pump, the top screen's update, its picture presented and
// the wait for the 60 Hz tick. False once the run has ended (the window
// closed, the key script or the replay ran out).
bool AdvanceFrame();
// BeginMainLoop, then frames until the run ends.
void RunMainLoop();
// The same for a replay whose playback has begun: its first frame plays on
// the input the playback already gave.
void RunMainLoopFromPlay();
