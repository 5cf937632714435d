#pragma once

// The 2D overlay of play chosen by the stage-script phase: the start
// caption for the first three seconds, then a line down the left edge.
void DrawPhaseOverlay();
