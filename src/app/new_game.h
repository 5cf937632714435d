#pragma once

// Puts every table play uses back to its starting state and writes the
// per-difficulty and per-kind constants, for GameSession.difficulty and
// GameSession.stage.
void ResetNewGame();
