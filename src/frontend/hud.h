#pragma once

// The 2D overlay of play, once per drawn frame after the world and with the
// main camera still set (the reticle is projected through it): reticle,
// hit-point bar, charge gauge, the boss's bar while it is present, score and
// boss bonus. Keeps ResultTally.total equal to the score shown, and moves the
// bars' lagging widths one frame on.
void DrawHud();
