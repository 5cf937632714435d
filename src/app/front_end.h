#pragma once

// Runs the screens outside play until a game begins or the window closes.
// On return a stage is in progress (GameSession.stage is 1).
int RunFrontEnd();

// Ends the game in progress without a tally (Esc's menu, or Esc in the
// how-to-play): the next pass enters the title, which shows the last game
// played to its end.
void LeaveGameForTitle();
