#pragma once

#include "platform/kit.h"

// The front end's own screens, one pass each: the title, the hidden mode
// screen, the two menus and the loading screen. Their pulsing highlights
// follow GameSession.frameCounter.

// The menu cursor bar grows to its full width in this many passes.
inline constexpr int kCursorGrowPasses = 5;
// Passes the loading screen shows after the one that starts the game.
inline constexpr int kLoadingPasses = 60;

#include <string>

struct Records;

// What the menus share with the other front-end screens.
// Text centred on the 640-pixel line, its top at y.
void DrawCentred(int y, const char* text, KitColor colour);
// `text` as it fits in `width` pixels at the current font size: whole, or
// with its middle cut out for "…" (a path keeps its start and its file).
std::string FitText(const std::string& text, int width);
// A menu's footer naming Up, Down, Z and X, as bound (KeyHint), within the
// picture's width.
std::string MenuKeysHint(const char* asWritten, const char* withNames);
// The highlights' pulse: a triangle wave over 120 passes, -30..30.
int Pulse();
// The cursor bar of a row `height` pixels tall at `top`: brightest at its
// left end, growing to 50..640 in kCursorGrowPasses, with its underline.
// Drawn in the blend the caller has set (the menus use additive).
void DrawCursorBar(int top, int height, int cursorGrow);

// The game's name and the pulsing prompt; below them the keys, the last
// game's score and rating once a game has been played and, with `records`,
// the best total and rank of each difficulty. Keeps the fade box off.
void DrawTitleScreen(const Records* records);
// The game's name alone.
void DrawModeScreen();
// The three difficulties with their captions, the cursor bar on
// GameSession.difficulty after `cursorGrow` passes of growth, and the keys.
void DrawDifficultyMenu(int cursorGrow);
// The three stages, the same way, on GameSession.stage.
void DrawStageMenu(int cursorGrow);
// The progress bar after `loadFrames` of kLoadingPasses, and the notice.
void DrawLoadingScreen(int loadFrames);
