#pragma once

// Which pixels the 2D primitives cover, and what the renderer measures in
// images and glyphs: plain integer rules with no OpenGL in them. Offsets
// are in target pixels, y down.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/glm.hpp>

#include "platform/font.h"
#include "platform/image_data.h"

namespace kit {

// Calls plot(dx, dy) once for every pixel of the one-pixel outline of a
// circle of the given radius, offsets from its centre. Midpoint circle over
// the octant 0 <= b <= a, mirrored eight ways; points on the axes and on the
// diagonals are mirrored only four ways so that no pixel comes twice (it
// would show twice under additive or alpha blending).
template <typename Plot>
void ForEachOutlinePixel(int radius, Plot plot) {
    int a = radius;
    int b = 0;
    int error = 1 - radius;
    while (b <= a) {
        if (a == 0) {
            plot(0, 0);
        } else if (b == 0) {
            plot(a, 0);
            plot(-a, 0);
            plot(0, a);
            plot(0, -a);
        } else if (a == b) {
            plot(a, a);
            plot(-a, a);
            plot(a, -a);
            plot(-a, -a);
        } else {
            plot(a, b);
            plot(-a, b);
            plot(a, -b);
            plot(-a, -b);
            plot(b, a);
            plot(-b, a);
            plot(b, -a);
            plot(-b, -a);
        }
        ++b;
        if (error < 0) {
            error += 2 * b + 1;
        } else {
            --a;
            error += 2 * (b - a) + 1;
        }
    }
}

// Calls row(dy, half) once for every row of a filled circle: the pixels
// dx in [-half, half] at offset dy, those whose centre offset satisfies
// dx^2 + dy^2 <= r^2.
template <typename Row>
void ForEachFilledRow(int radius, Row row) {
    int half = radius;
    for (int dy = 0; dy <= radius; ++dy) {
        while (half * half + dy * dy > radius * radius) {
            --half;
        }
        row(dy, half);
        if (dy != 0) {
            row(-dy, half);
        }
    }
}

// Calls fill(x1, y1, x2, y2) for each run of a line's pixels, the pixel
// rectangles [x1, x2) x [y1, y2), disjoint. Walked along the major axis (u)
// with Bresenham's error term; pixels sharing one minor coordinate (v) form
// a run, widened across the line to `width` pixels. The end point is
// excluded; a zero-length line still draws its start. The runs depend only
// on the end points' difference.
template <typename Fill>
void ForEachLineRun(int x1, int y1, int x2, int y2, int width, Fill fill) {
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int du = std::abs(xMajor ? x2 - x1 : y2 - y1);
    const int dv = std::abs(xMajor ? y2 - y1 : x2 - x1);
    const int su = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    const int sv = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const int across = -(width - 1) / 2;
    const auto emitRun = [&](int uFirst, int uLast, int v) {
        const int uLow = std::min(uFirst, uLast);
        const int uHigh = std::max(uFirst, uLast) + 1;
        if (xMajor) {
            fill(uLow, v + across, uHigh, v + across + width);
        } else {
            fill(v + across, uLow, v + across + width, uHigh);
        }
    };
    const int pixels = std::max(du, 1);
    int u = xMajor ? x1 : y1;
    int v = xMajor ? y1 : x1;
    int runStart = u;
    int error = 2 * dv - du;
    for (int i = 1; i < pixels; ++i) {
        const int previousU = u;
        u += su;
        if (error > 0) {
            emitRun(runStart, previousU, v);
            v += sv;
            runStart = u;
            error -= 2 * du;
        }
        error += 2 * dv;
    }
    emitRun(runStart, u, v);
}

// The (2r+1)-texel square mask of a circle's pixels into `pixels`, 255
// where covered, its centre on the middle texel. Returns, for an outline,
// how far the empty square about the centre reaches: the pixels within that
// many of the centre, either way, hold none of the outline; -1 for a disc.
int BuildCircleMask(int radius, bool filled, std::vector<std::uint8_t>& pixels);

// A slanted line's pixels from (0, 0) to (dx, dy) as a mask, and a
// parallelogram holding them all with sides along the line, far smaller than
// the mask's square for a thin line; pixel units from the line's start.
struct LineMaskShape {
    glm::ivec2 origin{0};  // the mask's top-left texel
    glm::ivec2 size{0};    // texels; the mask covers the parallelogram
    // Top-left, top-right, bottom-left, bottom-right.
    std::array<glm::vec2, 4> corners{};
};
// Needs dx != 0 and dy != 0; `pixels` gets size.x * size.y texels, rows
// from the top, 255 where covered.
LineMaskShape BuildLineMask(int dx, int dy, int thickness, std::vector<std::uint8_t>& pixels);

// Texels, half-open: [left, right) x [top, bottom).
struct TexelBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Where an image's texels are not black, and how they reach.
struct Ink {
    // Every edge texel is black, so that sampling beyond the image reads
    // black: drawn additively or colour-keyed, such an image can be drawn
    // over any area around its non-black texels.
    bool blackBorder = true;
    bool any = false;  // some texel is not black
    // Where nearest sampling reads a non-black texel; bilinear sampling
    // reaches half a texel further.
    TexelBox box;
    // The smallest circle about the box's centre holding every non-black
    // texel, in texels: it bounds the ink however the image is turned.
    float radius = 0.0f;
};
Ink MeasureInk(const ImageData& data);

// The coverage of a glyph's eight neighbours one pixel away, as its eight
// copies drawn under the text at full strength would leave it: one minus
// the product of what each lets through. One texel wider on every side.
void DilateCoverage(const Glyph& glyph, std::vector<std::uint8_t>& out);

}  // namespace kit
