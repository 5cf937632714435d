/*
 * Rasterises circles and slanted lines into 8-bit masks, measures the non-black area of an image,
 * and spreads a glyph's coverage onto neighbouring pixels. The mask builders take their pixels
 * from the header's ForEach walkers, so a mask marks just what those walkers report. The functions
 * share no state, and assign replaces whatever an output vector held before.
 */
#include "platform/pixel_masks.h"

#include <cmath>
#include <cstddef>

namespace kit {

int BuildCircleMask(int radius, bool filled, std::vector<std::uint8_t>& pixels) {
    const int side = 2 * radius + 1;
    pixels.assign(static_cast<std::size_t>(side) * side, 0);
    const auto texel = [&](int dx, int dy) { return pixels.begin() + (radius + dy) * side + (radius + dx); };
    if (filled) {
        // half is the last covered offset, while std::fill stops before its end, hence the + 1.
        ForEachFilledRow(radius, [&](int dy, int half) { std::fill(texel(-half, dy), texel(half, dy) + 1, 255); });
        return -1;
    }
    int hollow = radius;
    ForEachOutlinePixel(radius, [&](int dx, int dy) {
        *texel(dx, dy) = 255;
        // The nearest outline pixel, measured by its larger offset, limits the empty square. For
        // radius 3 the pixel (3, 0) allows 2, then the diagonal (2, 2) lowers it to 1, leaving 3
        // by 3 texels empty. Radius 0 plots its centre and gives -1, the same value as a disc.
        hollow = std::min(hollow, std::max(std::abs(dx), std::abs(dy)) - 1);
    });
    return hollow;
}

LineMaskShape BuildLineMask(int dx, int dy, int thickness, std::vector<std::uint8_t>& pixels) {
    // Along the major axis u, across it v (x and y for a line closer to
    // horizontal). Every run's rectangle lies between the lines
    // v = slope * u + low and v = slope * u + high, and between the first
    // and last run along u.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Dividing by the longer difference keeps the slope within -1 to 1; with both differences zero
    // it would be NaN.
    const float slope = xMajor ? float(dy) / float(dx) : float(dx) / float(dy);
    float uFirst = INFINITY;
    float uLast = -INFINITY;
    float low = INFINITY;
    float high = -INFINITY;
    ForEachLineRun(0, 0, dx, dy, thickness, [&](int x1, int y1, int x2, int y2) {
        const float u1 = float(xMajor ? x1 : y1);
        const float u2 = float(xMajor ? x2 : y2);
        const float v1 = float(xMajor ? y1 : x1);
        const float v2 = float(xMajor ? y2 : x2);
        uFirst = std::min(uFirst, u1);
        uLast = std::max(uLast, u2);
        // Both ends of the run are tried because the slope's sign decides which corner lies
        // farthest out. For (4, 2) at thickness 1 the runs are [0, 2) x [0, 1) and [2, 4) x [1,
        // 2), so with slope 0.5 low is -1 and high is 1.
        low = std::min({low, v1 - slope * u1, v1 - slope * u2});
        high = std::max({high, v2 - slope * u1, v2 - slope * u2});
    });
    const auto at = [&](float u, float v) { return xMajor ? glm::vec2(u, v) : glm::vec2(v, u); };
    const glm::vec2 firstLow = at(uFirst, slope * uFirst + low);
    const glm::vec2 firstHigh = at(uFirst, slope * uFirst + high);
    const glm::vec2 lastLow = at(uLast, slope * uLast + low);
    const glm::vec2 lastHigh = at(uLast, slope * uLast + high);
    LineMaskShape shape;
    // Swapping the axes turns low and high into left and right, so the middle two corners trade
    // places to keep the declared order.
    if (xMajor) {
        shape.corners = {firstLow, lastLow, firstHigh, lastHigh};
    } else {
        shape.corners = {firstLow, firstHigh, lastLow, lastHigh};
    }
    // Covering the parallelogram, the mask keeps a quad drawn over it from
    // sampling whatever lies beside the mask in the atlas.
    glm::vec2 cornerLow(INFINITY);
    glm::vec2 cornerHigh(-INFINITY);
    for (const glm::vec2& corner : shape.corners) {
        cornerLow = glm::min(cornerLow, corner);
        cornerHigh = glm::max(cornerHigh, corner);
    }
    // Corners can be negative, where a plain cast would round towards zero and cut off part of the
    // shape. The (4, 2) line above gets origin (0, -1) and size 4 by 4.
    shape.origin = glm::ivec2(glm::floor(cornerLow));
    shape.size = glm::ivec2(glm::ceil(cornerHigh)) - shape.origin;
    pixels.assign(static_cast<std::size_t>(shape.size.x) * shape.size.y, 0);
    // The runs are walked again because the mask's size is known only after the first walk.
    ForEachLineRun(0, 0, dx, dy, thickness, [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y < y2; ++y) {
            const auto row = pixels.begin() + (y - shape.origin.y) * shape.size.x;
            std::fill(row + (x1 - shape.origin.x), row + (x2 - shape.origin.x), 255);
        }
    });
    return shape;
}

// Alpha is ignored: a transparent texel with any colour counts as ink. An all-black image returns
// the defaults, with an empty box and radius 0.
Ink MeasureInk(const ImageData& data) {
    const auto black = [&](int x, int y) {
        const std::uint8_t* texel = &data.rgba[(static_cast<std::size_t>(y) * data.width + x) * 4];
        return texel[0] == 0 && texel[1] == 0 && texel[2] == 0;
    };
    Ink ink;
    int left = data.width;
    int top = data.height;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) {
            if (black(x, y)) {
                continue;
            }
            if (x == 0 || y == 0 || x == data.width - 1 || y == data.height - 1) {
                ink.blackBorder = false;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    // One non-black texel already puts right past left, so the starting values survive only when
    // there is none.
    ink.any = right > left;
    if (!ink.any) {
        return ink;
    }
    ink.box = {float(left), float(top), float(right), float(bottom)};
    const float centreX = (left + right) / 2.0f;
    const float centreY = (top + bottom) / 2.0f;
    float farthest = 0.0f;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!black(x, y)) {
                // The texel's corner farthest from the centre.
                const float dx = std::max(std::abs(x - centreX), std::abs(x + 1 - centreX));
                const float dy = std::max(std::abs(y - centreY), std::abs(y + 1 - centreY));
                // Squared distances suffice for comparing, leaving one root at the end. A single
                // inked texel gives 0.25 + 0.25, a radius of about 0.71.
                farthest = std::max(farthest, dx * dx + dy * dy);
            }
        }
    }
    ink.radius = std::sqrt(farthest);
    return ink;
}

void DilateCoverage(const Glyph& glyph, std::vector<std::uint8_t>& out) {
    const int width = glyph.width + 2;
    const int height = glyph.height + 2;
    out.assign(static_cast<std::size_t>(width) * height, 0);
    const auto coverage = [&](int x, int y) {
        // The neighbour lookups below reach two pixels outside the glyph, which must read as
        // empty.
        if (x < 0 || y < 0 || x >= glyph.width || y >= glyph.height) {
            return 0.0f;
        }
        return glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] / 255.0f;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float through = 1.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // The glyph's own pixel is left out, so a lone opaque pixel yields a ring of
                    // 255 around a 0.
                    if (dx != 0 || dy != 0) {
                        // Texel (x, y) of the dilation is glyph pixel
                        // (x - 1, y - 1); the copy moved by (dx, dy) puts
                        // glyph pixel (x - 1 - dx, y - 1 - dy) there.
                        through *= 1.0f - coverage(x - 1 - dx, y - 1 - dy);
                    }
                }
            }
            // Two neighbours of coverage 128 let through about 0.498 each, 0.248 together, which
            // stores 192.
            out[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(std::lround((1.0f - through) * 255.0f));
        }
    }
}

}  // namespace kit
