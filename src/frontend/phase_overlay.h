#pragma once

// The 2D overlay of play chosen by the stage-script phase: the start
// caption for the first three seconds, then a line down the left edge; in
// the how-to-play's negative phases, the page of the phase instead.
void DrawPhaseOverlay();
