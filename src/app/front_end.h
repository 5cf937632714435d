#pragma once

#include <memory>
#include <string>

#include "app/screen.h"

// The screens outside play: the title, its menus, the options and keys,
// the replay list, the loading screen, and after a game its tally and
// titles. Opens (on the frame after the pump that ended play) with the
// last game's tally, or on the title; starts play when loading is done.
std::unique_ptr<Screen> MakeFrontEnd();

// The replay file to watch as the title first shows (--replay FILE).
void WatchAtStart(const std::string& path);
// Whether the demo plays after 20 seconds on the title without a key (the
// real program: yes; tests and the simulator: only when they ask).
void EnableAttractDemo(bool enabled);
