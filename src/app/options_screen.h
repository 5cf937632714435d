#pragma once

// The options (O, or a pad's Start, on the title): display, volumes, mute,
// and a page of keys to rebind. Every change is applied at once and kept;
// X, or Esc, goes back a page, and from the options to the title.

#include <memory>

#include "app/screen.h"

std::unique_ptr<Screen> MakeOptionsScreen();
