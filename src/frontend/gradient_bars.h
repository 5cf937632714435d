#pragma once

// A filled box from (x1, y1) to (x2, y2) in `bands` bands of colour running
// from (r1, g1, b1) to (r2, g2, b2): side by side along x (H) or stacked
// along y (V). The colour steps are whole numbers, and the last band, in
// exactly the end colour, takes up what the equal widths leave over.
// 0, or -1 without drawing when bands < 1 or any colour component is
// negative.
int DrawGradientBarH(int x1, int y1, int x2, int y2, int bands, int r1, int g1, int b1, int r2, int g2, int b2);
int DrawGradientBarV(int x1, int y1, int x2, int y2, int bands, int r1, int g1, int b1, int r2, int g2, int b2);
