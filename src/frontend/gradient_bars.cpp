/*
 * Paints two-colour gradients as adjoining filled rectangles; the two entry points differ only in
 * which pair of coordinates they pass as the banded axis.
 */
#include "frontend/gradient_bars.h"

#include "platform/kit.h"

namespace {

// Bands run along the bar's length from `from` to `to`; `across1` and
// `across2` bound the other axis.
int DrawGradientBar(bool alongX, int from, int to, int across1, int across2, int bands, int r1, int g1, int b1,
                    int r2, int g2, int b2) {
    if (bands < 1 || r1 < 0 || g1 < 0 || b1 < 0 || r2 < 0 || g2 < 0 || b2 < 0) {
        return -1;
    }
    // Division drops the remainder: 590 pixels in 80 bands step by 7, so 79 bands cover 553 and
    // the last is 37 wide.
    const int step = (to - from) / bands;
    // Truncates as well: 100 to 200 in 24 bands steps by 4, so i = 22 gives 188 and the last band
    // jumps to 200.
    const int dr = (r2 - r1) / bands;
    const int dg = (g2 - g1) / bands;
    const int db = (b2 - b1) / bands;
    for (int i = 0; i < bands; ++i) {
        const bool last = i == bands - 1;
        const int start = from + step * i;
        const int end = last ? to : from + step * (i + 1);
        const KitColor colour = last ? KitRGB(r2, g2, b2) : KitRGB(r1 + i * dr, g1 + i * dg, b1 + i * db);
        if (alongX) {
            KitDrawRect(start, across1, end, across2, colour, 1);
        } else {
            KitDrawRect(across1, start, across2, end, colour, 1);
        }
    }
    return 0;
}

}  // namespace

int DrawGradientBarH(int x1, int y1, int x2, int y2, int bands, int r1, int g1, int b1, int r2, int g2, int b2) {
    return DrawGradientBar(true, x1, x2, y1, y2, bands, r1, g1, b1, r2, g2, b2);
}

int DrawGradientBarV(int x1, int y1, int x2, int y2, int bands, int r1, int g1, int b1, int r2, int g2, int b2) {
    return DrawGradientBar(false, y1, y2, x1, x2, bands, r1, g1, b1, r2, g2, b2);
}
