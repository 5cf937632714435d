// The renderer's shortcuts, on real OpenGL read back: each must draw what
// the plain way draws. Billboards drawn as point sprites against the same
// billboards as quads, slanted lines from masks against their runs, outlined
// text in one pass against its eight copies, models drawn many to a call,
// draws that change nothing left out, images sharing one texture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tests/platform/render_frame.h"

namespace {

using namespace render_frame;

// Pixels where two frames differ by more than the tolerance, with the first
// few described.
int Differences(const Frame& a, const Frame& b, std::string& first, int tolerance = kTolerance) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!Near(a.At(x, y), b.At(x, y), tolerance) && ++count <= 3) {
                std::ostringstream line;
                line << " (" << x << ", " << y << "): " << a.At(x, y) << " vs " << b.At(x, y);
                first += line.str();
            }
        }
    }
    return count;
}

// A glow as the game's are made: bright in the middle, black from its
// inscribed circle out, with a dim stripe so that turning and mirroring
// show.
int LoadGlow(const std::string& name, int side) {
    std::vector<Rgb> pixels;
    const double centre = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - centre, y - centre) / centre;
            const double v = r >= 1.0 ? 0.0 : std::pow(1.0 - r * r, 2.0) * (x < side / 3 ? 0.5 : 1.0);
            const int level = static_cast<int>(std::lround(v * 255.0));
            pixels.push_back({level, level * 3 / 4, level / 2});
        }
    }
    return LoadImage(name, side, side, pixels);
}

// A model in one emissive colour.
int LoadModel(const std::string& name, const char* geometry, Rgb colour) {
    const std::string path = TempPath(name + ".mqo");
    std::ofstream(path) << "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n\"m\" col(" << colour.r / 255.0
                        << " " << colour.g / 255.0 << " " << colour.b / 255.0
                        << " 1) dif(0) amb(0) emi(1)\n}\nObject \"o\" {\nvisible 15\n"
                        << geometry << "}\nEof\n";
    return KitLoadModel(path.c_str());
}

// A cube with corners at +-1.
int LoadCube(const std::string& name, Rgb colour) {
    return LoadModel(name,
                     "vertex 8 {\n-1 -1 -1\n1 -1 -1\n-1 1 -1\n1 1 -1\n-1 -1 1\n1 -1 1\n-1 1 1\n1 1 1\n}\n"
                     "face 6 {\n4 V(0 4 6 2) M(0)\n4 V(1 3 7 5) M(0)\n4 V(0 1 5 4) M(0)\n"
                     "4 V(2 6 7 3) M(0)\n4 V(0 2 3 1) M(0)\n4 V(4 5 7 6) M(0)\n}\n",
                     colour);
}

// A square with corners at +-1 in the plane z = 0.
int LoadSquare(const std::string& name, Rgb colour) {
    return LoadModel(name, "vertex 4 {\n-1 -1 0\n1 -1 0\n-1 1 0\n1 1 0\n}\nface 1 {\n4 V(0 2 3 1) M(0)\n}\n", colour);
}

void Place(int model, Vec3 position, float scale) {
    KitSetModelScale(model, Vec3{scale, scale, scale});
    KitSetModelPosition(model, position);
    KitSetModelRotation(model, Vec3{0, 0, 1}, Vec3{0, 1, 0}, 0.0f);
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

class BatchRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        KitTestSetModes(modes);
        ASSERT_EQ(KitInit(), 0);
        KitSetPerspective(60.0f * 3.14159265f / 180.0f);
        KitSetClipRange(300.0f, 30000.0f);
        KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
        KitClearScreen();
    }
    void TearDown() override { KitShutdown(); }
};

// ---- billboards as point sprites ------------------------------------------------

struct BillboardCase {
    const char* name;
    Vec3 position;
    float cx;
    float cy;
    float size;
    float angle;
    int mirror;
    int sampling;
    bool depthTested;
};

class BillboardPointTest : public BatchRenderTest, public ::testing::WithParamInterface<BillboardCase> {};

// Added to black, a glow is its texels; blended at full strength over black
// it is the same, but alpha blending must draw the image's black too, so
// the kit draws that as the plain quad. The two must agree.
TEST_P(BillboardPointTest, AddedGlowMatchesTheGlowBlendedAsAQuad) {
    const BillboardCase& c = GetParam();
    const int glow = LoadGlow("glow", 48);
    ASSERT_GE(glow, 0);
    const auto draw = [&](int mode) {
        KitClearScreen();
        if (c.depthTested) {
            // Something far behind writes depth, so that the glow is tested.
            const int wall = LoadCube("wall", {0, 0, 0});
            ASSERT_GE(wall, 0);
            Place(wall, Vec3{0, 0, 20000}, 100);
            KitSetDepthTest(1);
            KitSetBlend(kKitBlendOpaque, 255);
            KitDrawModel(wall);
        }
        KitSetDepthTest(c.depthTested ? 1 : 0);
        KitSetSampling(c.sampling);
        KitSetBlend(mode, 255);
        KitSetTint(255, 200, 255);
        KitDrawBillboard(c.position.x, c.position.y, c.position.z, c.cx, c.cy, c.size, c.angle, glow, 0, c.mirror);
    };
    draw(2);
    const Frame added;
    draw(1);
    const Frame blended;
    std::string first;
    // Where a pixel centre falls on the edge between two texels, nearest
    // sampling may take either.
    EXPECT_LE(Differences(added, blended, first), 2) << first;
    EXPECT_GT(added.LitCount(), 0) << "the glow is on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Render, BillboardPointTest,
    ::testing::Values(BillboardCase{"Centred", {0, 0, 1000}, 0.5f, 0.5f, 200, 0, 0, 0, false},
                      BillboardCase{"Turned", {-150, 60, 1500}, 0.5f, 0.5f, 300, 0.7f, 0, 0, false},
                      BillboardCase{"MirroredOffCentreAnchor", {80, -40, 900}, 0.2f, 0.7f, 150, 2.5f, 1, 0, false},
                      BillboardCase{"Bilinear", {30, 20, 1200}, 0.5f, 0.5f, 260, 0.3f, 0, 1, false},
                      BillboardCase{"DepthTested", {30, 20, 1200}, 0.5f, 0.5f, 260, 0, 0, 1, true},
                      BillboardCase{"CentreOffTheLeftEdge", {-700, 0, 1000}, 0.5f, 0.5f, 300, 0.2f, 0, 0, false},
                      BillboardCase{"CentreBelowTheBottomEdge", {0, -640, 1000}, 0.5f, 0.5f, 300, 0, 1, 1, false},
                      BillboardCase{"TooLargeForAPointSprite", {0, 0, 400}, 0.5f, 0.5f, 600, 0.1f, 0, 1, false},
                      BillboardCase{"AboutOnePixel", {5, 3, 4000}, 0.5f, 0.5f, 12, 0, 0, 0, false}),
    CaseName<BillboardCase>);

TEST_F(BatchRenderTest, BillboardsOffTheScreenOrBeforeTheNearPlaneDrawNothing) {
    const int glow = LoadGlow("glow", 32);
    ASSERT_GE(glow, 0);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawBillboard(0, 0, 200, 0.5f, 0.5f, 100, 0, glow, 0, 0);     // before the near plane
    KitDrawBillboard(0, 0, 40000, 0.5f, 0.5f, 9000, 0, glow, 0, 0);  // past the far plane
    KitDrawBillboard(0, 0, -1000, 0.5f, 0.5f, 100, 0, glow, 0, 0);   // behind the camera
    KitDrawBillboard(3000, 0, 1000, 0.5f, 0.5f, 100, 0, glow, 0, 0);  // far to the right
    EXPECT_EQ(Frame().LitCount(), 0);
}

// A model drawn in one frame leaves nothing in the depth buffer for the
// next: a glow behind where it stood is not hidden, though depth is tested
// against this frame's model farther still.
TEST_F(BatchRenderTest, LastFramesModelsDoNotHideGlows) {
    const int glow = LoadGlow("glow", 32);
    const int cube = LoadCube("cube", {0, 0, 255});
    ASSERT_GE(glow, 0);
    ASSERT_GE(cube, 0);
    KitSetDepthTest(1);
    Place(cube, Vec3{0, 0, 1000}, 100);
    KitDrawModel(cube);
    KitPresent();
    KitClearScreen();
    Place(cube, Vec3{0, 0, 20000}, 100);
    KitDrawModel(cube);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawBillboard(0, 0, 3000, 0.5f, 0.5f, 400, 0, glow, 0, 0);
    const Rgb centre = Frame().At(320, 240);
    EXPECT_TRUE(Near(centre, {255, 191, 255})) << centre << ": the glow added to the far cube";
}

// ---- blending in one batch ---------------------------------------------------------

// Alpha and additive draws share a batch, each still blended in its turn.
TEST_F(BatchRenderTest, AlphaAndAdditiveDrawsKeepTheirOrder) {
    KitDrawRect(0, 0, 64, 64, KitRGB(100, 100, 100), 1);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawRect(0, 0, 64, 64, KitRGB(60, 0, 100), 1);
    KitSetBlend(kKitBlendAlpha, 128);
    KitDrawRect(0, 0, 32, 64, KitRGB(0, 0, 0), 1);
    KitSetBlend(kKitBlendAdditive, 128);
    KitDrawRect(0, 0, 64, 32, KitRGB(0, 200, 0), 1);
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 1);
    const Frame frame;
    EXPECT_TRUE(Near(frame.At(10, 10), {80, 150, 100})) << frame.At(10, 10);
    EXPECT_TRUE(Near(frame.At(50, 10), {160, 200, 200})) << frame.At(50, 10);
    EXPECT_TRUE(Near(frame.At(10, 50), {80, 50, 100})) << frame.At(10, 50);
    EXPECT_TRUE(Near(frame.At(50, 50), {160, 100, 200})) << frame.At(50, 50);
}

// What cannot change a pixel is not drawn: the front end's fade box at full
// brightness multiplies the whole screen by white every pass.
TEST_F(BatchRenderTest, DrawsThatChangeNothingCostNothing) {
    KitDrawRect(0, 0, 64, 64, KitRGB(100, 150, 200), 1);
    KitPresent();
    const int baseline = KitTestDrawCalls();
    KitClearScreen();
    KitDrawRect(0, 0, 64, 64, KitRGB(100, 150, 200), 1);
    KitSetBlend(kKitBlendMultiply, 255);
    KitDrawRect(0, 0, kWidth, kHeight, KitRGB(255, 255, 255), 1);
    KitSetBlend(kKitBlendAdditive, 0);
    KitDrawRect(0, 0, kWidth, kHeight, KitRGB(255, 255, 255), 1);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawCircle(30, 30, 20, KitRGB(0, 0, 0), 1);
    KitSetBlend(kKitBlendAlpha, 0);
    KitDrawText(0, 0, "0123", KitRGB(255, 255, 255), 0);
    const Frame frame;
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), baseline);
    EXPECT_TRUE(Near(frame.At(30, 30), {100, 150, 200})) << frame.At(30, 30);
    EXPECT_EQ(frame.Lit(100, 100), false);
}

// ---- slanted lines from masks ------------------------------------------------------

// Lines up to 64 pixels along either axis come from a mask of their pixels,
// longer ones run by run. Bresenham's choices for (2dx, 2dy) are those for
// (dx, dy) taken twice, so the first half of a long line is the short one.
TEST_F(BatchRenderTest, MaskedLinesCoverTheRunsOfTheirLongerSelves) {
    struct Line {
        int dx;
        int dy;
        int thickness;
    };
    const Line lines[] = {{60, 25, 1}, {-60, 25, 1}, {25, -60, 1}, {-25, -60, 1}, {64, 64, 1},
                          {60, 7, 2},  {-7, 60, 3},  {40, -33, 4}, {-61, -2, 1}, {3, 62, 8}};
    for (const Line& line : lines) {
        KitClearScreen();
        KitSetBlend(kKitBlendAdditive, 255);
        const int shortX = 160;
        const int longX = 480;
        const int y = 240;
        KitDrawLine(shortX, y, shortX + line.dx, y + line.dy, KitRGB(100, 100, 100), line.thickness);
        KitDrawLine(longX, y, longX + 2 * line.dx, y + 2 * line.dy, KitRGB(100, 100, 100), line.thickness);
        const Frame frame;
        int wrong = 0;
        int lit = 0;
        // The short line's box and a few pixels round it, against the same
        // place along the long line; past the short line's end the long
        // one goes on.
        const int xLow = std::min(0, line.dx) - line.thickness;
        const int xHigh = std::max(0, line.dx) + line.thickness;
        const int yLow = std::min(0, line.dy) - line.thickness;
        const int yHigh = std::max(0, line.dy) + line.thickness;
        const bool xMajor = std::abs(line.dx) >= std::abs(line.dy);
        for (int dy = yLow; dy <= yHigh; ++dy) {
            for (int dx = xLow; dx <= xHigh; ++dx) {
                const int along = xMajor ? dx : dy;
                const int end = xMajor ? line.dx : line.dy;
                if ((end > 0 && along >= end) || (end < 0 && along <= end)) {
                    continue;
                }
                const Rgb masked = frame.At(shortX + dx, y + dy);
                const Rgb runs = frame.At(longX + dx, y + dy);
                lit += frame.Lit(shortX + dx, y + dy) ? 1 : 0;
                if (!Near(masked, runs) && ++wrong <= 3) {
                    ADD_FAILURE() << "line (" << line.dx << ", " << line.dy << ") x" << line.thickness << " at ("
                                  << dx << ", " << dy << "): " << masked << " vs " << runs;
                }
                EXPECT_TRUE(Near(masked, {}) || Near(masked, {100, 100, 100})) << "drawn at most once";
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(lit, std::max(std::abs(line.dx), std::abs(line.dy)) * line.thickness);
    }
}

// ---- outlined text ----------------------------------------------------------------

struct OutlineCase {
    const char* name;
    int style;
    Rgb colour;
    Rgb edge;
    // How far the two may differ: the copies round to 16 bits after each of
    // the nine passes, by up to half a step of 5 bits each time where
    // partial coverage blends, and the one pass rounds once.
    int tolerance;
};

class OutlineTest : public BatchRenderTest, public ::testing::WithParamInterface<OutlineCase> {};

// The outline is the text drawn eight times one pixel away in the edge
// colour, under the text; the kit draws it as one pass over each glyph's
// dilation.
TEST_P(OutlineTest, IsTheTextsEightCopiesUnderIt) {
    const OutlineCase& c = GetParam();
    KitSetFontSize(24);
    if (KitTextWidth("字", 0, 0) == 0) {
        GTEST_SKIP() << "no font";
    }
    const char* const text = "スコア 12,345 字!";
    const KitColor colour = KitRGB(c.colour.r, c.colour.g, c.colour.b);
    const KitColor edge = KitRGB(c.edge.r, c.edge.g, c.edge.b);
    KitDrawRect(0, 0, kWidth, kHeight, KitRGB(40, 60, 80), 1);
    KitSetFontStyle(c.style | 1);
    KitDrawText(100, 100, text, colour, edge);
    const Frame outlined;

    KitClearScreen();
    KitDrawRect(0, 0, kWidth, kHeight, KitRGB(40, 60, 80), 1);
    KitSetFontStyle(c.style);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                KitDrawText(100 + dx, 100 + dy, text, edge, 0);
            }
        }
    }
    KitDrawText(100, 100, text, colour, 0);
    const Frame copies;
    std::string first;
    EXPECT_EQ(Differences(outlined, copies, first, c.tolerance), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Render, OutlineTest,
                         ::testing::Values(OutlineCase{"Monochrome", 0, {255, 255, 255}, {255, 0, 0}, kTolerance},
                                           OutlineCase{"AntiAliased", 2, {255, 240, 0}, {0, 0, 160}, 33},
                                           OutlineCase{"DarkOnLight", 2, {0, 0, 0}, {250, 250, 250}, 33}),
                         CaseName<OutlineCase>);

// ---- models drawn many to a call ------------------------------------------------

TEST_F(BatchRenderTest, RepeatedModelsAreOneCallEachInItsPlaceAndTint) {
    const int cube = LoadCube("cube", {255, 255, 255});
    const int other = LoadCube("other", {255, 255, 255});
    ASSERT_GE(cube, 0);
    ASSERT_GE(other, 0);
    KitSetDepthTest(1);
    const Rgb tints[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        KitSetTint(tints[i].r, tints[i].g, tints[i].b);
        Place(cube, Vec3{-400.0f + 400.0f * static_cast<float>(i), 0, 2000}, 100);
        KitDrawModel(cube);
    }
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 1);
    const Frame frame;
    for (int i = 0; i < 3; ++i) {
        const Vec3 at = KitWorldToScreen(Vec3{-400.0f + 400.0f * static_cast<float>(i), 0, 1900});
        EXPECT_TRUE(Near(frame.At(static_cast<int>(at.x), static_cast<int>(at.y)), tints[i]))
            << i << ": " << frame.At(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // Another model between them: three calls, in order.
    KitClearScreen();
    KitSetTint(255, 255, 255);
    KitDrawModel(cube);
    Place(other, Vec3{0, 0, 2000}, 100);
    KitDrawModel(other);
    KitDrawModel(cube);
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 3);
}

// Instances of one call are blended one after another, as separate draws
// would be: the same half-transparent square twice over black.
TEST_F(BatchRenderTest, RepeatedModelsBlendOneAfterAnother) {
    const int square = LoadSquare("square", {255, 255, 255});
    ASSERT_GE(square, 0);
    KitSetBlend(kKitBlendAlpha, 128);
    Place(square, Vec3{0, 0, 2000}, 100);
    // The depth test off, so that the second is not hidden by the first.
    KitDrawModel(square);
    KitDrawModel(square);
    const Rgb twice = Frame().At(330, 235);
    EXPECT_TRUE(Near(twice, {191, 191, 191})) << twice;
}

// ---- images in one texture ---------------------------------------------------------

// Images are packed side by side: bilinear sampling at one's edge must read
// that edge, not its neighbour; an image too large to pack has a texture of
// its own.
TEST_F(BatchRenderTest, PackedImagesDoNotBleedIntoEachOther) {
    const int red = LoadImage("red", 4, 4, std::vector<Rgb>(16, {255, 0, 0}));
    const int blue = LoadImage("blue", 4, 4, std::vector<Rgb>(16, {0, 0, 255}));
    std::vector<Rgb> wide(600 * 2, {0, 255, 0});
    const int green = LoadImage("wide", 600, 2, wide);
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    ASSERT_GE(green, 0);
    KitSetSampling(1);
    KitDrawBillboard(-150, 0, 1000, 0.5f, 0.5f, 250, 0.3f, red, 0, 0);
    KitDrawBillboard(150, 0, 1000, 0.5f, 0.5f, 250, 0.3f, blue, 0, 0);
    KitDrawImage(20, 400, green, 0);
    const Frame frame;
    int mixed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = frame.At(x, y);
            mixed += (c.r > 0) + (c.g > 0) + (c.b > 0) > 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(mixed, 0) << "pixels mixing two images";
    EXPECT_TRUE(Near(frame.At(20, 400), {0, 255, 0}));
    EXPECT_TRUE(Near(frame.At(619, 401), {0, 255, 0}));
    EXPECT_FALSE(frame.Lit(620, 400));
}

}  // namespace
