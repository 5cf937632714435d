#pragma once

// What every menu screen outside play reads and keeps the same way: Up and
// Down on the game's own latches (GameSession's, which replays carry), the
// cursor bar's growth, and the frame's picture around a page.

#include "sound/sound.h"

// Up and Down move `value` within [low, high], with the menu's sound.
void StepMenuValue(int& value, int low, int high);
// The cursor bar grows a pass at a time to its full width.
void GrowCursor(int& grow);
// A menu frame's input is done: the game's latches take the keys as they
// are, and a fresh Up or Down starts the cursor bar's growth again.
void UpdateMenuLatches(int& cursorGrow);

// The frame's picture: a cleared target in the menus' render state, then
// the page, then the fade box and the music.
void BeginMenuPicture();
void EndMenuPicture(Music music);
