#pragma once

// The menu of the Esc pause, in its order on screen.
enum class PauseChoice { Resume, Restart, Title, Quit };

// Runs the menu over the paused, presented frame until a choice is made:
// Up and Down move, Z chooses, Esc or X resumes; closing the window quits.
// The game does not advance meanwhile; the menu's own sounds play and M
// mutes.
PauseChoice RunPauseMenu();
