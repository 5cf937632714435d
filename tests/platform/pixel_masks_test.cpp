// The 2D pixel rules without OpenGL: what the renderer's masks hold and
// what it measures in images and glyphs. render_test.cpp checks the same
// rules on the drawn target for a few cases; these go through every size
// the masks are kept for.

#include "platform/pixel_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;  // x, y

// How many times each pixel is covered by a line's runs.
std::map<Pixel, int> LinePixels(int x1, int y1, int x2, int y2, int width) {
    std::map<Pixel, int> pixels;
    kit::ForEachLineRun(x1, y1, x2, y2, width, [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ++pixels[{x, y}];
            }
        }
    });
    return pixels;
}

TEST(LineRunsTest, StepAlongTheMajorAxisWithinHalfAPixelOfTheLine) {
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            for (int width = 1; width <= 4; ++width) {
                const std::string line =
                    "(" + std::to_string(dx) + ", " + std::to_string(dy) + ") width " + std::to_string(width);
                const std::map<Pixel, int> pixels = LinePixels(0, 0, dx, dy, width);
                const bool xMajor = std::abs(dx) >= std::abs(dy);
                const int du = xMajor ? dx : dy;
                const int dv = xMajor ? dy : dx;
                // The start is drawn, the end is not: one step a pixel.
                const int steps = std::max(std::abs(du), 1);
                ASSERT_EQ(pixels.size(), static_cast<std::size_t>(steps * width)) << line;
                std::map<int, std::set<int>> acrossAt;  // u -> v of its pixels
                for (const auto& [pixel, count] : pixels) {
                    EXPECT_EQ(count, 1) << line << " covers " << pixel.first << "," << pixel.second << " twice";
                    const int u = xMajor ? pixel.first : pixel.second;
                    acrossAt[u].insert(xMajor ? pixel.second : pixel.first);
                }
                const int uStep = du >= 0 ? 1 : -1;
                for (int i = 0; i < steps; ++i) {
                    const int u = i * uStep;
                    const std::set<int>& across = acrossAt[u];
                    ASSERT_EQ(across.size(), static_cast<std::size_t>(width)) << line << " at u " << u;
                    ASSERT_EQ(*across.rbegin() - *across.begin(), width - 1) << line << " at u " << u;
                    const double middle = *across.begin() + (width - 1) / 2;
                    const double exact = du == 0 ? 0.0 : double(dv) * u / du;
                    EXPECT_LE(std::abs(middle - exact), 0.5) << line << " at u " << u;
                }
            }
        }
    }
}

TEST(LineRunsTest, DependOnlyOnTheEndPointsDifference) {
    const int offsets[][2] = {{0, 0}, {7, -3}, {-640, 480}, {1000, 1000}};
    const int deltas[][2] = {{5, 2}, {-3, 9}, {12, -12}, {0, 0}, {0, -4}, {-8, 0}};
    for (const auto& delta : deltas) {
        const std::map<Pixel, int> atOrigin = LinePixels(0, 0, delta[0], delta[1], 3);
        for (const auto& offset : offsets) {
            std::map<Pixel, int> shifted;
            for (const auto& [pixel, count] : atOrigin) {
                shifted[{pixel.first + offset[0], pixel.second + offset[1]}] = count;
            }
            EXPECT_EQ(LinePixels(offset[0], offset[1], offset[0] + delta[0], offset[1] + delta[1], 3), shifted)
                << "(" << delta[0] << ", " << delta[1] << ") from " << offset[0] << "," << offset[1];
        }
    }
}

// Whether `point` lies inside the convex quadrilateral, edges included to
// within float rounding.
bool Inside(const std::array<glm::vec2, 4>& corners, glm::vec2 point) {
    // Top-left, top-right, bottom-right, bottom-left: around the edge.
    const glm::vec2 ring[4] = {corners[0], corners[1], corners[3], corners[2]};
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 edge = ring[(i + 1) % 4] - ring[i];
        const glm::vec2 to = point - ring[i];
        const float cross = edge.x * to.y - edge.y * to.x;
        positive += cross > 1e-3f ? 1 : 0;
        negative += cross < -1e-3f ? 1 : 0;
    }
    return positive == 0 || negative == 0;
}

// One quad over the parallelogram draws the line from its mask: the mask
// must hold exactly the line's pixels, the parallelogram every one of them
// whole, and the mask the whole parallelogram.
TEST(LineMaskTest, HoldsTheLinesPixelsUnderItsParallelogram) {
    std::vector<std::uint8_t> mask;
    for (int dx = -24; dx <= 24; ++dx) {
        for (int dy = -24; dy <= 24; ++dy) {
            if (dx == 0 || dy == 0) {
                continue;
            }
            for (int thickness = 1; thickness <= 8; ++thickness) {
                const std::string line = "(" + std::to_string(dx) + ", " + std::to_string(dy) + ") thickness " +
                                         std::to_string(thickness);
                const kit::LineMaskShape shape = kit::BuildLineMask(dx, dy, thickness, mask);
                ASSERT_EQ(mask.size(), static_cast<std::size_t>(shape.size.x) * shape.size.y) << line;
                for (const glm::vec2& corner : shape.corners) {
                    EXPECT_GE(corner.x, float(shape.origin.x)) << line;
                    EXPECT_GE(corner.y, float(shape.origin.y)) << line;
                    EXPECT_LE(corner.x, float(shape.origin.x + shape.size.x)) << line;
                    EXPECT_LE(corner.y, float(shape.origin.y + shape.size.y)) << line;
                }
                std::set<Pixel> covered;
                for (int y = 0; y < shape.size.y; ++y) {
                    for (int x = 0; x < shape.size.x; ++x) {
                        const std::uint8_t texel = mask[static_cast<std::size_t>(y) * shape.size.x + x];
                        ASSERT_TRUE(texel == 0 || texel == 255) << line;
                        if (texel == 255) {
                            covered.insert({x + shape.origin.x, y + shape.origin.y});
                        }
                    }
                }
                std::set<Pixel> expected;
                for (const auto& entry : LinePixels(0, 0, dx, dy, thickness)) {
                    expected.insert(entry.first);
                }
                ASSERT_EQ(covered, expected) << line;
                for (const auto& [x, y] : covered) {
                    for (const glm::vec2 corner : {glm::vec2(x, y), glm::vec2(x + 1, y), glm::vec2(x, y + 1),
                                                   glm::vec2(x + 1, y + 1)}) {
                        ASSERT_TRUE(Inside(shape.corners, corner))
                            << line << ": pixel " << x << "," << y << " reaches outside the parallelogram";
                    }
                }
            }
        }
    }
}

TEST(CircleTest, OutlineIsASymmetricRingWithEachPixelOnce) {
    for (int radius = 0; radius <= 100; ++radius) {
        std::map<Pixel, int> plotted;
        kit::ForEachOutlinePixel(radius, [&](int dx, int dy) { ++plotted[{dx, dy}]; });
        for (const auto& [pixel, count] : plotted) {
            const auto [dx, dy] = pixel;
            EXPECT_EQ(count, 1) << "radius " << radius << ": " << dx << "," << dy;
            EXPECT_LE(std::abs(std::hypot(dx, dy) - radius), 0.5) << "radius " << radius << ": " << dx << "," << dy;
            for (const Pixel& mirror : {Pixel{-dx, dy}, Pixel{dx, -dy}, Pixel{dy, dx}}) {
                EXPECT_TRUE(plotted.contains(mirror)) << "radius " << radius << ": " << dx << "," << dy;
            }
        }
    }
}

// The texels of a (2r+1)-square circle mask that are covered, as offsets
// from its middle texel.
std::set<Pixel> MaskPixels(int radius, const std::vector<std::uint8_t>& mask) {
    const int side = 2 * radius + 1;
    std::set<Pixel> covered;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (mask[static_cast<std::size_t>(y) * side + x] != 0) {
                covered.insert({x - radius, y - radius});
            }
        }
    }
    return covered;
}

TEST(CircleTest, DiscMaskHoldsThePixelsWhoseCentresAreWithinTheRadius) {
    std::vector<std::uint8_t> mask;
    for (int radius = 0; radius <= 64; ++radius) {
        kit::BuildCircleMask(radius, true, mask);
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(2 * radius + 1) * (2 * radius + 1));
        std::set<Pixel> expected;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (dx * dx + dy * dy <= radius * radius) {
                    expected.insert({dx, dy});
                }
            }
        }
        EXPECT_EQ(MaskPixels(radius, mask), expected) << "radius " << radius;
    }
}

// DrawCircle leaves the square `hollow` either way of the centre undrawn.
TEST(CircleTest, OutlineMaskIsTheOutlineAndEmptyInsideItsHollow) {
    std::vector<std::uint8_t> mask;
    for (int radius = 0; radius <= 64; ++radius) {
        const int hollow = kit::BuildCircleMask(radius, false, mask);
        std::set<Pixel> outline;
        kit::ForEachOutlinePixel(radius, [&](int dx, int dy) { outline.insert({dx, dy}); });
        const std::set<Pixel> covered = MaskPixels(radius, mask);
        EXPECT_EQ(covered, outline) << "radius " << radius;
        // The largest such square: the outline touches the next one out.
        int nearest = radius + 1;
        for (const auto& [dx, dy] : covered) {
            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
        }
        EXPECT_EQ(hollow, nearest - 1) << "radius " << radius;
    }
}

// An image drawn from rows of characters: '.' black, '#' white, 'r' the
// dimmest red, 'o' white with alpha 0, 'k' black with alpha 255.
kit::ImageData Image(const std::vector<std::string>& rows) {
    kit::ImageData image;
    image.width = static_cast<int>(rows[0].size());
    image.height = static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            const std::uint8_t red = c == '#' || c == 'o' ? 255 : c == 'r' ? 1 : 0;
            const std::uint8_t rest = c == '#' || c == 'o' ? 255 : 0;
            const std::uint8_t alpha = c == 'o' ? 0 : c == '.' ? 0 : 255;
            image.rgba.insert(image.rgba.end(), {red, rest, rest, alpha});
        }
    }
    return image;
}

TEST(MeasureInkTest, FindsTheNonBlackTexelsWhateverTheirAlpha) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        kit::Ink ink;
    };
    const Case cases[] = {
        {"all black", {"...", ".k.", "..."}, {true, false, {}, 0.0f}},
        {"one texel", {"...", ".#.", "..."}, {true, true, {1, 1, 2, 2}, std::sqrt(0.5f)}},
        {"the dimmest red", {"....", "..r.", "...."}, {true, true, {2, 1, 3, 2}, std::sqrt(0.5f)}},
        {"alpha 0", {"...", ".o.", "..."}, {true, true, {1, 1, 2, 2}, std::sqrt(0.5f)}},
        {"on the edge", {"#..", "...", "..."}, {false, true, {0, 0, 1, 1}, std::sqrt(0.5f)}},
        {"on the bottom edge", {"...", "...", ".#."}, {false, true, {1, 2, 2, 3}, std::sqrt(0.5f)}},
        // Corners of the box reached: radius to the box's corner.
        {"diagonal", {".....", ".#...", ".....", "...#.", "....."}, {true, true, {1, 1, 4, 4}, std::sqrt(4.5f)}},
        // A plus: the box's corners are empty, so the circle is smaller.
        {"plus", {".....", "..#..", ".###.", "..#..", "....."}, {true, true, {1, 1, 4, 4}, std::sqrt(2.5f)}},
    };
    for (const Case& c : cases) {
        const kit::Ink ink = kit::MeasureInk(Image(c.rows));
        EXPECT_EQ(ink.blackBorder, c.ink.blackBorder) << c.name;
        EXPECT_EQ(ink.any, c.ink.any) << c.name;
        if (!c.ink.any) {
            continue;
        }
        EXPECT_EQ(ink.box.left, c.ink.box.left) << c.name;
        EXPECT_EQ(ink.box.top, c.ink.box.top) << c.name;
        EXPECT_EQ(ink.box.right, c.ink.box.right) << c.name;
        EXPECT_EQ(ink.box.bottom, c.ink.box.bottom) << c.name;
        EXPECT_NEAR(ink.radius, c.ink.radius, 1e-5f) << c.name;
    }
}

// An outline is the glyph's eight copies one pixel away drawn under it: a
// texel's coverage is what its eight neighbours leave of full, the glyph's
// own pixel not among them.
TEST(DilateCoverageTest, CombinesTheEightNeighboursCoverage) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<std::uint8_t> coverage;
        std::vector<std::uint8_t> dilated;  // two texels wider and higher
    };
    const Case cases[] = {
        {"one pixel", 1, 1, {255}, {255, 255, 255, 255, 0, 255, 255, 255, 255}},
        {"beside an empty pixel",
         2,
         1,
         {255, 0},
         {255, 255, 255, 0, 255, 0, 255, 0, 255, 255, 255, 0}},
        // Two half-covered neighbours let a quarter through: 1 - (1 - 128/255)^2.
        {"half and half",
         3,
         1,
         {128, 0, 128},
         {128, 128, 192, 128, 128, 128, 0, 192, 0, 128, 128, 128, 192, 128, 128}},
    };
    for (const Case& c : cases) {
        kit::Glyph glyph;
        glyph.width = c.width;
        glyph.height = c.height;
        glyph.coverage = c.coverage;
        std::vector<std::uint8_t> dilated;
        kit::DilateCoverage(glyph, dilated);
        EXPECT_EQ(dilated, c.dilated) << c.name;
    }
}

}  // namespace
