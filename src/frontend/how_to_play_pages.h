#pragma once

// The how-to-play page of the current negative phase (-1 .. -8), drawn by
// the phase overlay in place of its left-edge line, after the overlay has
// set opaque blending, a white tint and font size 24. Positions are
// measured in full-width characters and spaces of that size. Leaves the
// font size at 24. A phase outside -8 .. -1 draws nothing.
void DrawHowToPlayPage();
