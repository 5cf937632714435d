#pragma once

// Runs the screens outside play until a game begins or the window closes.
// On return a stage is in progress (GameSession.stage is 1).
int RunFrontEnd();
