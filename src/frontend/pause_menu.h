#pragma once

// The menu Esc opens over the paused game: resume, restart the stage, back
// to the title, quit. Drawn over the darkened frame; each redraw covers the
// last one, so the paused picture underneath need not be drawn again.

inline constexpr int kPauseMenuItems = 4;

// The box with its items, the `selected` one (0..3) marked.
void DrawPauseMenu(int selected);
