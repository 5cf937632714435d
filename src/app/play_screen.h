#pragma once

#include <memory>

#include "app/screen.h"

// Play: one step of the game and its frame, with the HUD, the phase
// overlay and the fade; Space (or the window losing focus, or a controller
// leaving) pauses until any key, Esc pauses with a menu, and in the
// how-to-play Esc goes back to the title. Leaves when the stage ends.
// `inputTaken`: its first frame goes on with the input already taken (a
// replay's first set, given when its playback begins).
std::unique_ptr<Screen> MakePlayScreen(bool inputTaken = false);

// Settings.toggleFire: in a live game's stage a press of the fire key starts
// the guns and the next stops them. What the game sees, and a recording
// keeps, is the key held while the guns fire.
void SetFireToggle(bool on);
