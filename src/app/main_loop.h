#pragma once

#include <cstdint>

#include "app/command_line.h"

// The whole program: start-up, the main loop until the window is closed,
// and shutdown. -1 when the platform cannot start, else 0.
int RunGame(const CommandLine& line = {}, bool keepFiles = false);

// Start-up: the kit, the screen, the glow images, the projection and the
// initial session values. -1 when the kit cannot start.
int StartUp();
// One pass per 60 Hz tick until the window is closed.
void RunMainLoop();
// One game step and its drawn frame.
void RunPass();

// Esc's latch in play, which lives outside the game's tables like the key
// itself; a replay carries it.
std::int32_t EscapeLatch();
void SetEscapeLatch(std::int32_t latch);
