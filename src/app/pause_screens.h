#pragma once

// The two pauses over a play frame left on screen. Neither advances the
// game; M mutes and unmutes in both.

#include <memory>

#include "app/screen.h"

// The Esc menu's rows, in their order on screen.
enum class PauseChoice { Resume, Restart, Title, Quit };

// Waits until no key is held, then for any key but M, which mutes or
// unmutes and waits again. A playback's pause passes without waiting: a
// recording holds input, not time.
std::unique_ptr<Screen> MakePauseWait();
// Up and Down move, Z chooses, Esc or X resumes; the run ending quits. The
// menu's own sounds play. The choice is written to `choice` as it leaves.
std::unique_ptr<Screen> MakePauseMenu(PauseChoice& choice);
