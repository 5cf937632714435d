#pragma once

#include <string>

// Runs the screens outside play until a game begins (0) or the window closes
// (1). On return GameSession.stage is 1.
int RunFrontEnd();

// Ends the game in progress without a tally (Esc's menu, or Esc in the
// how-to-play): the next pass enters the title, which shows the last game
// played to its end.
void LeaveGameForTitle();

// The replay file to watch as the title first shows (--replay FILE).
void WatchAtStart(const std::string& path);
// Whether the demo plays after 20 seconds on the title without a key (the
// real program: yes; tests and the simulator: only when they ask).
void EnableAttractDemo(bool enabled);
