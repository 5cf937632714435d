#pragma once

// The sizes of the HUD's and the menus' text: as laid out, or one size up
// when the player asks for larger text (ViewOptions.largeText). Every place
// that takes its size from here has room for the larger one.
int TextSize(int normalPixels);
