#pragma once

// Puts every table play uses back to its starting state and writes the
// per-difficulty and per-kind constants, for GameSession.difficulty and
// GameSession.stage.
void ResetNewGame();

// Ends the game in progress without a tally (Esc's menu, or Esc in the
// how-to-play): play gives way to the title, which shows the last game
// played to its end.
void LeaveGameForTitle();
// Whether the game that ended was left so, once: the front end asks as it
// opens.
bool TakeGameLeft();
