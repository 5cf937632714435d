// Real OpenGL through the public kit: each test draws into the 640x480
// RGB565 target and reads it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font_catalog.h"
#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tests/platform/render_frame.h"

namespace {

using namespace render_frame;

constexpr float kPi = 3.14159265f;

KitColor Colour(const Rgb& c) { return KitRGB(c.r, c.g, c.b); }

int LoadSolidImage(const std::string& name, int width, int height, Rgb colour) {
    return LoadImage(name, width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colour));
}

// By default the colour is purely emissive, so a model shows it unchanged whatever the light:
// {kRed} must read back as pure red. ModelLightTest reverses this with diffuse and ambient 1 and
// emission 0, so that what it reads comes from the light.
struct Material {
    Rgb colour;
    float diffuse = 0.0f;
    float ambient = 0.0f;
    float emission = 1.0f;
};

// A cube with corners at +-1.
constexpr const char* kCube =
    "vertex 8 {\n-1 -1 -1\n1 -1 -1\n-1 1 -1\n1 1 -1\n-1 -1 1\n1 -1 1\n-1 1 1\n1 1 1\n}\n"
    "face 6 {\n4 V(0 4 6 2) M(0)\n4 V(1 3 7 5) M(0)\n4 V(0 1 5 4) M(0)\n"
    "4 V(2 6 7 3) M(0)\n4 V(0 2 3 1) M(0)\n4 V(4 5 7 6) M(0)\n}\n";
// A square in the plane z = 0, facing the camera at -z, and the same square
// wound the other way.
constexpr const char* kSquare = "vertex 4 {\n-1 -1 0\n1 -1 0\n-1 1 0\n1 1 0\n}\nface 1 {\n4 V(0 2 3 1) M(0)\n}\n";
constexpr const char* kSquareReversed =
    "vertex 4 {\n-1 -1 0\n1 -1 0\n-1 1 0\n1 1 0\n}\nface 1 {\n4 V(0 1 3 2) M(0)\n}\n";

// Wraps the geometry in a minimal Metasequoia document with one material and one object. The M(0)
// in the geometry strings refers to that one material, and colours go from 0..255 to the format's
// 0..1, so 128 is written as about 0.502. The file is closed at the end of the statement, before
// KitLoadModel reads it. Returns the kit's handle, or its -1 for a file it rejects.
int LoadModel(const std::string& name, const char* geometry, const Material& m) {
    const std::string path = TempPath(name + ".mqo");
    std::ofstream(path) << "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n\"m\" col(" << m.colour.r / 255.0
                        << " " << m.colour.g / 255.0 << " " << m.colour.b / 255.0 << " 1) dif(" << m.diffuse
                        << ") amb(" << m.ambient << ") emi(" << m.emission << ")\n}\nObject \"o\" {\nvisible 15\n"
                        << geometry << "}\nEof\n";
    return KitLoadModel(path.c_str());
}

// The shapes above reach from -1 to 1, so scale is half the edge in world units: 50 makes a cube
// 100 across. The rotation angle is zero, which leaves the faces square to the axes.
void Place(int model, Vec3 position, float scale) {
    KitSetModelScale(model, Vec3{scale, scale, scale});
    KitSetModelPosition(model, position);
    KitSetModelRotation(model, Vec3{0, 0, 1}, Vec3{0, 1, 0}, 0.0f);
}

const Rgb kGrey{128, 128, 128};
const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

// GoogleTest builds the test's name from this, so the names in one table must differ and hold only
// letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

// Failure messages name a table row rather than dumping its bytes.
template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Gives each test a newly started kit with a black target, which Lit and LitBox depend on. The
// camera sits at the origin looking along +z with a 60 degree view over the target's height, so a
// length L at depth z covers about 416 * L / z pixels (240 / tan 30 = 415.7): 100 units at depth
// 1000 are about 42 pixels. The sample points in the billboard and model tests fit this view, so
// changing it moves what they hit.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        KitTestSetModes(modes);
        // A failure here makes GoogleTest skip the test body, but TearDown and its KitShutdown
        // still run.
        ASSERT_EQ(KitInit(), 0);
        KitSetPerspective(60.0f * kPi / 180.0f);
        KitSetClipRange(300.0f, 30000.0f);
        KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
        KitClearScreen();
    }
    void TearDown() override { KitShutdown(); }
};

// ---- blending and tint -------------------------------------------------------

struct BlendCase {
    const char* name;
    Rgb background;
    // 0 is opaque, 1 alpha, 2 additive and 11 multiply.
    int mode;
    // Out of range values are part of the table: 300 must act as 255 and -5 as 0, while modes 0
    // and 11 must not depend on the amount.
    int amount;
    Rgb tint;
    Rgb colour;
    Rgb expected;
};

class BlendTest : public RenderTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, MixesWithTheBackground) {
    const BlendCase& c = GetParam();
    // The background goes down before the blend and tint are set, so it is stored as given. The
    // smaller rectangle is the one being tested, and (8, 8) lies outside it.
    KitDrawRect(0, 0, 64, 64, Colour(c.background), 1);
    KitSetBlend(c.mode, c.amount);
    KitSetTint(c.tint.r, c.tint.g, c.tint.b);
    KitDrawRect(16, 16, 48, 48, Colour(c.colour), 1);
    const Frame frame;
    EXPECT_TRUE(Near(frame.At(32, 32), c.expected));
    EXPECT_TRUE(Near(frame.At(8, 8), c.background)) << "outside the blended rectangle";
}

// Expected values follow from the amount as a share of 255. AlphaHalf: 128 / 255 is 0.502, so red
// is 128 + 0.502 * (255 - 128), about 191, and green 128 * 0.498 = 64. AdditiveHalf adds 0.502 of
// the colour, 128 + 50 = 178, and its blue stops at 255. Multiply takes the product over 255: 128
// * 128 / 255 = 64. A tint scales the colour first, so in TintPerChannelUnderAlpha white becomes
// (255, 0, 128) before it is mixed.
INSTANTIATE_TEST_SUITE_P(
    Render, BlendTest,
    ::testing::Values(BlendCase{"OpaqueIgnoresAmount", kGrey, 0, 0, kWhite, {200, 100, 50}, {200, 100, 50}},
                      BlendCase{"AlphaHalf", kGrey, 1, 128, kWhite, kRed, {191, 64, 64}},
                      BlendCase{"AlphaAmountAbove255Clamps", kGrey, 1, 300, kWhite, kRed, kRed},
                      BlendCase{"AlphaNegativeAmountClamps", kGrey, 1, -5, kWhite, kRed, kGrey},
                      BlendCase{"AdditiveHalf", kGrey, 2, 128, kWhite, {100, 50, 255}, {178, 153, 255}},
                      BlendCase{"MultiplyOverWhite", kWhite, 11, 0, kWhite, {128, 64, 32}, {128, 64, 32}},
                      BlendCase{"MultiplyOverGreyIgnoresAmount", kGrey, 11, 40, kWhite, {128, 255, 0}, {64, 128, 0}},
                      BlendCase{"TintHalves", kGrey, 0, 255, {128, 128, 128}, {200, 100, 255}, {100, 50, 128}},
                      BlendCase{"TintPerChannelUnderAlpha", kGrey, 1, 128, {255, 0, 128}, kWhite, {191, 64, 128}},
                      BlendCase{"TintClampsTo255", kGrey, 0, 255, {999, 999, -20}, {200, 100, 50}, {200, 100, 0}}),
    CaseName<BlendCase>);

// ---- 2D pixel rules ------------------------------------------------------------

struct CoverageCase {
    std::string name;
    std::function<void()> draw;
    // Answers for one target pixel whether draw should touch it. The test asks it for the full 640
    // x 480, so a stray pixel anywhere counts as a failure.
    std::function<bool(int, int)> covers;
};

// Dark enough that two layers, 200, stay below 255 and far outside the tolerance of 8, so a pixel
// drawn twice is not mistaken for one drawn once.
const Rgb kInkRgb{100, 100, 100};
const KitColor kInk = Colour(kInkRgb);

class CoverageTest : public RenderTest, public ::testing::WithParamInterface<CoverageCase> {};

// Drawn additively, so a pixel drawn twice shows twice as bright.
TEST_P(CoverageTest, DrawsExactlyTheExpectedPixelsOnce) {
    KitSetBlend(kKitBlendAdditive, 255);
    GetParam().draw();
    const Frame frame;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb expected = GetParam().covers(x, y) ? kInkRgb : Rgb{};
            // A misplaced shape can miss on thousands of pixels, so the first five are described
            // and the rest counted. ++wrong stands after && so that matching pixels do not raise
            // the count.
            if (!Near(frame.At(x, y), expected) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << Near(frame.At(x, y), expected).message();
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong in all";
}

// The left and top edges are inside, the right and bottom ones outside: 10 to 30 is 20 columns, 10
// to 29. The corners must come in order, so the cases that draw with reversed corners pass them
// sorted here.
bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x < x2 && y >= y1 && y < y2; }

// In a rectangle two pixels wide both columns are edges, so the border is the whole rectangle;
// OutlineTwoPixelsWide therefore expects InRect.
bool OnBorder(int x, int y, int x1, int y1, int x2, int y2) {
    return InRect(x, y, x1, y1, x2, y2) && (x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1);
}

// Rules the table fixes: rectangles include their top-left corner and exclude the bottom-right
// one, in whatever order the corners come. Lines include the start and exclude the end, whichever
// way they run, so 20 to 10 covers 20 down to 11. A line of no length is the exception and still
// draws its one pixel. Width 3 adds a row or column on either side and does not lengthen the line.
// The Pixel case uses the last pixel of the target, where an off-by-one would lose it.
INSTANTIATE_TEST_SUITE_P(
    Render, CoverageTest,
    ::testing::Values(
        CoverageCase{"FilledRect", [] { KitDrawRect(10, 20, 30, 45, kInk, 1); },
                     [](int x, int y) { return InRect(x, y, 10, 20, 30, 45); }},
        CoverageCase{"FilledRectReversedCorners", [] { KitDrawRect(30, 45, 10, 20, kInk, 1); },
                     [](int x, int y) { return InRect(x, y, 10, 20, 30, 45); }},
        CoverageCase{"OutlineRect", [] { KitDrawRect(30, 20, 10, 45, kInk, 0); },
                     [](int x, int y) { return OnBorder(x, y, 10, 20, 30, 45); }},
        CoverageCase{"OutlineTwoPixelsWide", [] { KitDrawRect(10, 20, 12, 45, kInk, 0); },
                     [](int x, int y) { return InRect(x, y, 10, 20, 12, 45); }},
        CoverageCase{"EmptyRectsDrawNothing",
                     [] {
                         // One rectangle has no columns and the other no rows; the outline must
                         // not turn into a line.
                         KitDrawRect(10, 20, 10, 45, kInk, 1);
                         KitDrawRect(10, 20, 30, 20, kInk, 0);
                     },
                     [](int, int) { return false; }},
        CoverageCase{"LineHorizontal", [] { KitDrawLine(10, 50, 20, 50, kInk, 1); },
                     [](int x, int y) { return y == 50 && x >= 10 && x < 20; }},
        CoverageCase{"LineLeftward", [] { KitDrawLine(20, 50, 10, 50, kInk, 1); },
                     [](int x, int y) { return y == 50 && x > 10 && x <= 20; }},
        CoverageCase{"LineUpward", [] { KitDrawLine(40, 60, 40, 30, kInk, 1); },
                     [](int x, int y) { return x == 40 && y > 30 && y <= 60; }},
        CoverageCase{"LineDiagonal", [] { KitDrawLine(10, 10, 20, 20, kInk, 1); },
                     [](int x, int y) { return x == y && x >= 10 && x < 20; }},
        // Slope 0.4 never falls halfway between two rows, so the nearest row
        // is unambiguous.
        CoverageCase{"LineShallow", [] { KitDrawLine(10, 50, 20, 54, kInk, 1); },
                     [](int x, int y) {
                         // The line drops 4 rows over 10 columns: at x = 13 the offset is 1.2, so
                         // row 51, and at the last column, 19, it is 3.6, so row 54.
                         return x >= 10 && x < 20 && y == 50 + static_cast<int>(std::lround(0.4 * (x - 10)));
                     }},
        CoverageCase{"LineSteepUpward", [] { KitDrawLine(50, 60, 54, 50, kInk, 1); },
                     [](int x, int y) {
                         // Rows are stepped here, counted from the start at y = 60: at y = 57 the
                         // offset is 1.2, so column 51. Row 50 is the excluded end.
                         return y > 50 && y <= 60 && x == 50 + static_cast<int>(std::lround(0.4 * (60 - y)));
                     }},
        CoverageCase{"LineZeroLengthDrawsOnePixel", [] { KitDrawLine(7, 9, 7, 9, kInk, 1); },
                     [](int x, int y) { return x == 7 && y == 9; }},
        CoverageCase{"LineThickWidensAcross", [] { KitDrawLine(10, 50, 20, 50, kInk, 3); },
                     [](int x, int y) { return x >= 10 && x < 20 && y >= 49 && y <= 51; }},
        CoverageCase{"LineThickVertical", [] { KitDrawLine(40, 30, 40, 40, kInk, 3); },
                     [](int x, int y) { return y >= 30 && y < 40 && x >= 39 && x <= 41; }},
        CoverageCase{"CircleFilledCentredOnPixel", [] { KitDrawCircle(100, 80, 7, kInk, 1); },
                     [](int x, int y) { return (x - 100) * (x - 100) + (y - 80) * (y - 80) <= 49; }},
        CoverageCase{"CircleRadiusZeroIsItsCentre", [] { KitDrawCircle(100, 80, 0, kInk, 1); },
                     [](int x, int y) { return x == 100 && y == 80; }},
        CoverageCase{"Pixel", [] { KitDrawPixel(639, 479, kInk); },
                     [](int x, int y) { return x == 639 && y == 479; }}),
    CaseName<CoverageCase>);

// Gradient bands are drawn as adjacent rectangles with additive blending:
// a shared edge drawn twice would show as a brighter seam.
TEST_F(RenderTest, AdjacentRectanglesTileWithoutGapOrOverlap) {
    KitSetBlend(kKitBlendAdditive, 255);
    for (int band = 0; band < 4; ++band) {
        // Four columns of width 7 share edges at 17, 24 and 31, and the four rows in the next call
        // share edges at 45, 50 and 55. The two groups lie apart, y 10 to 30 and 40 to 60, so one
        // does not brighten the other.
        KitDrawRect(10 + band * 7, 10, 17 + band * 7, 30, KitRGB(100, 100, 100), 1);
        KitDrawRect(10, 40 + band * 5, 40, 45 + band * 5, KitRGB(100, 100, 100), 1);
    }
    const Frame frame;
    const auto expected = [](bool inside) { return inside ? Rgb{100, 100, 100} : Rgb{}; };
    // One pixel beyond either end is checked too. A seam drawn twice would read 200 and a gap 0,
    // against the expected 100.
    for (int x = 9; x <= 38; ++x) {
        EXPECT_TRUE(Near(frame.At(x, 20), expected(x >= 10 && x < 38))) << "column " << x;
    }
    for (int y = 39; y <= 60; ++y) {
        EXPECT_TRUE(Near(frame.At(20, y), expected(y >= 40 && y < 60))) << "row " << y;
    }
}

// Additive drawing shows any pixel drawn twice; the outline is also
// symmetric about its centre and passes through the four extreme points.
TEST_F(RenderTest, CircleOutlineIsCentredAndDrawsEachPixelOnce) {
    constexpr int kCx = 200;
    constexpr int kCy = 150;
    for (int radius : {1, 5, 12, 40}) {
        // The circles share a centre, so the last one has to go before the next is drawn.
        KitClearScreen();
        KitSetBlend(kKitBlendAdditive, 255);
        KitDrawCircle(kCx, kCy, radius, KitRGB(100, 100, 100), 0);
        const Frame frame;
        int count = 0;
        for (int y = kCy - radius - 2; y <= kCy + radius + 2; ++y) {
            for (int x = kCx - radius - 2; x <= kCx + radius + 2; ++x) {
                if (!frame.Lit(x, y)) {
                    continue;
                }
                ++count;
                const int dx = x - kCx;
                const int dy = y - kCy;
                EXPECT_TRUE(Near(frame.At(x, y), {100, 100, 100})) << "r " << radius << " at " << dx << "," << dy;
                EXPECT_NEAR(std::hypot(dx, dy), radius, 0.5) << "r " << radius << " at " << dx << "," << dy;
                // Mirroring left to right, top to bottom and across the diagonal generates the
                // other octants, so checking these three for each lit pixel covers the full
                // eightfold symmetry.
                EXPECT_TRUE(frame.Lit(kCx - dx, kCy + dy) && frame.Lit(kCx + dx, kCy - dy) &&
                            frame.Lit(kCx + dy, kCy + dx))
                    << "r " << radius << " not symmetric at " << dx << "," << dy;
            }
        }
        EXPECT_TRUE(frame.Lit(kCx + radius, kCy) && frame.Lit(kCx - radius, kCy) && frame.Lit(kCx, kCy + radius) &&
                    frame.Lit(kCx, kCy - radius));
        EXPECT_FALSE(frame.Lit(kCx, kCy)) << "r " << radius;
        EXPECT_GE(count, 4 * radius) << "a closed ring has at least this many pixels";
        // The scan above stops two pixels outside the ring, while the box covers the whole target.
        // Radius 5 must span 11 columns, 195 to 205.
        EXPECT_EQ(frame.LitBox().right - frame.LitBox().left, 2 * radius + 1);
    }
}

// The midpoint circle's pixels as offsets from the centre: each step (a, b)
// of the octant b <= a with its mirror images. A set, so a pixel reached
// twice counts once here while the additive drawing shows it twice.
std::set<std::pair<int, int>> MidpointOutline(int radius) {
    std::set<std::pair<int, int>> pixels;
    int a = radius;
    int b = 0;
    // The sign tells whether the midpoint between the two candidate pixels for the next step lies
    // inside the circle. Inside (negative) keeps a, otherwise a drops by one, and the updates add
    // the change in the squared distance so that no root is needed. For radius 5 the error runs
    // -4, -1, 4, 3 and the steps are (5, 0), (5, 1), (5, 2), (4, 3).
    int error = 1 - radius;
    // Past the diagonal the mirror images already cover the rest; b == a is still included, for a
    // pixel on the diagonal itself.
    while (b <= a) {
        for (const int sx : {-1, 1}) {
            for (const int sy : {-1, 1}) {
                pixels.insert({sx * a, sy * b});
                pixels.insert({sx * b, sy * a});
            }
        }
        ++b;
        if (error < 0) {
            error += 2 * b + 1;
        } else {
            --a;
            error += 2 * (b - a) + 1;
        }
    }
    return pixels;
}

// The pixels a circle covers, as offsets from its centre: the midpoint
// outline, or the disc dx^2 + dy^2 <= r^2.
class CirclePixels {
public:
    CirclePixels(int radius, bool filled) : radius_(radius), filled_(filled), outline_(MidpointOutline(radius)) {}
    bool Covers(int dx, int dy) const {
        // The disc test is a whole-number comparison, edge included: for radius 2, (1, 1) gives 2
        // <= 4 and is in, (2, 0) gives 4 and is in, (2, 1) gives 5 and is out.
        return filled_ ? dx * dx + dy * dy <= radius_ * radius_ : outline_.count({dx, dy}) != 0;
    }

private:
    int radius_;
    bool filled_;
    std::set<std::pair<int, int>> outline_;
};

// Both lambdas copy what they use, so the pixel set lives as long as the test case rather than
// ending with this function; a reference capture would dangle when the test runs. The second one
// turns a target pixel into an offset from the centre before asking.
CoverageCase CircleCase(std::string name, int x, int y, int radius, bool filled) {
    const CirclePixels pixels(radius, filled);
    return {std::move(name), [=] { KitDrawCircle(x, y, radius, kInk, filled ? 1 : 0); },
            [=](int px, int py) { return pixels.Covers(px - x, py - y); }};
}

// The kit draws circles up to radius 64 from cached masks, larger ones
// pixel by pixel or row by row: both must cover the same pixels, also where
// the screen's edges cut them.
std::vector<CoverageCase> CircleCases() {
    std::vector<CoverageCase> cases;
    for (const bool filled : {false, true}) {
        const std::string kind = filled ? "Filled" : "Outline";
        // 64 and 65 lie on either side of the switch from cached masks to direct drawing, and 0 is
        // a single pixel.
        for (const int radius : {0, 1, 2, 5, 16, 18, 20, 37, 64, 65, 100}) {
            cases.push_back(CircleCase(kind + "Radius" + std::to_string(radius), 320, 240, radius, filled));
        }
        // At (3, 476) radius 20 crosses the left and bottom edges; at (636, 30) radius 100 crosses
        // the right and top ones. One is small enough for a mask, the other is not.
        cases.push_back(CircleCase(kind + "CutByTheCorner", 3, 476, 20, filled));
        cases.push_back(CircleCase(kind + "LargeCutByTheEdge", 636, 30, 100, filled));
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Circles, CoverageTest, ::testing::ValuesIn(CircleCases()), CaseName<CoverageCase>);

struct CircleBlendCase {
    std::string name;
    int mode;
    int amount;
};

class CircleBlendTest : public RenderTest, public ::testing::WithParamInterface<CircleBlendCase> {};

// A circle must look exactly like its pixels drawn one by one, under every
// blend mode and the tint, and leave the rest of its square untouched.
TEST_P(CircleBlendTest, MatchesItsPixelsDrawnOneByOne) {
    constexpr int kRadius = 20;
    constexpr int kCy = 100;
    constexpr int kCircleX = 100;
    constexpr int kPixelsX = 300;
    // The three channels differ and none is black, so the blend has something to act on in each.
    // Drawn before the blend and tint are set, which leaves the same plain colour under both
    // copies.
    KitDrawRect(0, 0, kWidth, kHeight, KitRGB(90, 160, 200), 1);
    KitSetBlend(GetParam().mode, GetParam().amount);
    KitSetTint(255, 128, 200);
    const KitColor colour = KitRGB(250, 120, 30);
    for (const bool filled : {false, true}) {
        // The outline is centred on row 100 and the disc on 160, so with radius 20 they take rows
        // 80 to 120 and 140 to 180 and do not blend over each other.
        const int y = filled ? kCy + 3 * kRadius : kCy;
        KitDrawCircle(kCircleX, y, kRadius, colour, filled ? 1 : 0);
        const CirclePixels pixels(kRadius, filled);
        for (int dy = -kRadius; dy <= kRadius; ++dy) {
            for (int dx = -kRadius; dx <= kRadius; ++dx) {
                if (pixels.Covers(dx, dy)) {
                    KitDrawPixel(kPixelsX + dx, y + dy, colour);
                }
            }
        }
    }
    const Frame frame;
    int wrong = 0;
    // Rows 79 to 181 and one column beyond the radius take in both circles with a margin, where
    // the two sides must still agree on the background.
    for (int y = kCy - kRadius - 1; y <= kCy + 4 * kRadius + 1; ++y) {
        for (int dx = -kRadius - 1; dx <= kRadius + 1; ++dx) {
            const Rgb circle = frame.At(kCircleX + dx, y);
            const Rgb pixels = frame.At(kPixelsX + dx, y);
            // No tolerance here: both copies blend the same colour over the same background, so
            // they must end on identical values. In the message the disc's centre row has offset
            // 60.
            if ((circle.r != pixels.r || circle.g != pixels.g || circle.b != pixels.b) && ++wrong <= 5) {
                ADD_FAILURE() << "offset (" << dx << ", " << y - kCy << "): circle " << circle << ", pixels "
                              << pixels;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differing in all";
}

INSTANTIATE_TEST_SUITE_P(Render, CircleBlendTest,
                         ::testing::Values(CircleBlendCase{"Opaque", 0, 255}, CircleBlendCase{"Alpha", 1, 100},
                                           CircleBlendCase{"Additive", 2, 180}, CircleBlendCase{"Multiply", 11, 0}),
                         CaseName<CircleBlendCase>);

// UTF-8 for the code point, which is at least U+0800 and below U+10000.
std::string Utf8ThreeBytes(char32_t codepoint) {
    // Splits the 16 bits 4, 6 and 6: U+4E00 gives E4 B8 80. The limits matter, since a smaller
    // code point would give an overlong form and a larger one would spill into the first byte's
    // marker bits.
    return {static_cast<char>(0xE0 | (codepoint >> 12)), static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)),
            static_cast<char>(0x80 | (codepoint & 0x3F))};
}

// The circle masks share the glyph atlas, which is emptied when it is full:
// a mask cached before must not be sampled from where glyphs now lie.
TEST_F(RenderTest, CirclesSurviveTheGlyphAtlasFillingUp) {
    KitSetFontSize(96);
    if (KitTextWidth("字", 0, 0) == 0) {
        GTEST_SKIP() << "no Japanese font";
    }
    const auto drawCircles = [] {
        // Set inside the lambda because the text in between switches to opaque.
        KitSetBlend(kKitBlendAdditive, 255);
        KitDrawCircle(100, 100, 20, kInk, 0);
        KitDrawCircle(300, 100, 20, kInk, 1);
    };
    // Puts both masks in the cache while the atlas still has room; without this first call the
    // later one would just make new masks and miss the case being tested.
    drawCircles();
    // 400 different ideographs of about 90 x 90 pixels fill a 1024 x 1024
    // atlas more than once.
    std::string text;
    // About 11 x 11 = 121 such glyphs fit at once, so 400 fill the atlas roughly three times.
    for (char32_t codepoint = 0x4E00; codepoint < 0x4E00 + 400; ++codepoint) {
        text += Utf8ThreeBytes(codepoint);
    }
    KitSetBlend(kKitBlendOpaque, 255);
    KitDrawText(0, 200, text.c_str(), KitRGB(255, 255, 255), 0);
    // Clears away the text and the first circles, so what is compared below was drawn after the
    // atlas filled up.
    KitClearScreen();
    drawCircles();
    const Frame frame;
    const CirclePixels outline(20, false);
    const CirclePixels disc(20, true);
    int wrong = 0;
    for (int dy = -22; dy <= 22; ++dy) {
        for (int dx = -22; dx <= 22; ++dx) {
            wrong += Near(frame.At(100 + dx, 100 + dy), outline.Covers(dx, dy) ? kInkRgb : Rgb{}) ? 0 : 1;
            wrong += Near(frame.At(300 + dx, 100 + dy), disc.Covers(dx, dy) ? kInkRgb : Rgb{}) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong";
}

// ---- images ----------------------------------------------------------------------

TEST_F(RenderTest, ImageDrawsAtItsOwnSizeFromTopLeft) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Steps of 50 and 80 are well beyond the tolerance, so a picture shifted by a pixel or
            // flipped fails. Blue at 200 keeps the pixels lit for LitBox.
            pixels.push_back({40 + 50 * x, 60 + 80 * y, 200});
        }
    }
    const int image = LoadImage("gradient", 5, 3, pixels);
    ASSERT_GE(image, 0);
    // Bilinear sampling, yet at its own size on whole pixels the image must come out unmixed: a
    // half-pixel error in the mapping would blend neighbours.
    KitSetSampling(1);
    KitDrawImage(100, 200, image, 0);
    const Frame frame;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_TRUE(Near(frame.At(100 + x, 200 + y), pixels[static_cast<std::size_t>(y * 5 + x)]))
                << x << "," << y;
        }
    }
    const Box box = frame.LitBox();
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 200);
    EXPECT_EQ(box.right, 105);
    EXPECT_EQ(box.bottom, 203);
}

TEST_F(RenderTest, TransparentImageSkipsPureBlackAndIsTinted) {
    const int image = LoadImage("keyed", 3, 1, {{200, 100, 50}, {0, 0, 0}, {200, 100, 50}});
    ASSERT_GE(image, 0);
    KitDrawRect(0, 0, 20, 20, Colour(kBlue), 1);
    KitDrawImage(5, 5, image, 1);
    KitDrawImage(5, 10, image, 0);
    // Set after the first two draws, which are checked untinted. Red becomes 200 * 128 / 255 =
    // 100; the black pixel must still be keyed out.
    KitSetTint(128, 255, 255);
    KitDrawImage(5, 15, image, 1);
    const Frame frame;
    EXPECT_TRUE(Near(frame.At(5, 5), {200, 100, 50}));
    EXPECT_TRUE(Near(frame.At(6, 5), kBlue)) << "keyed black shows what is behind";
    EXPECT_TRUE(Near(frame.At(6, 10), {0, 0, 0})) << "without the key black is drawn";
    EXPECT_TRUE(Near(frame.At(7, 15), {100, 100, 50}));
    EXPECT_TRUE(Near(frame.At(6, 15), kBlue));
}

// Each failure names the file and why on stderr.
TEST_F(RenderTest, MissingImageLoadsAsMinusOneAndDrawsNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(KitLoadImage("media\\no_such_image.bmp", 0), -1);
    const std::string broken = TempPath("broken.bmp");
    // The right two-letter signature on 22 bytes, fewer than a BMP's headers take, so it must be
    // turned down for its length and not its signature.
    std::ofstream(broken) << "BM not really a bitmap";
    EXPECT_EQ(KitLoadImage(broken.c_str(), 0), -1);
    const std::string brokenModel = TempPath("broken.mqo");
    std::ofstream(brokenModel) << "Metasequoia Document\nFormat Text Ver 1.0\nObject {";
    EXPECT_EQ(KitLoadModel(brokenModel.c_str()), -1);
    EXPECT_EQ(KitLoadModel("media\\no_such_model.mqo"), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The path is reported with forward slashes although it was passed with backslashes.
    EXPECT_NE(errors.find("media/no_such_image.bmp: not found"), std::string::npos) << errors;
    EXPECT_NE(errors.find(broken + ": not a BMP image this game can read (too short for a BMP header)"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(brokenModel + ": not a Metasequoia model"), std::string::npos) << errors;
    EXPECT_NE(errors.find("media/no_such_model.mqo: not found"), std::string::npos) << errors;
    // -1 is what a failed load returns, and 7 has not been handed out by a load in this test;
    // drawing with either must leave the target black.
    KitDrawImage(10, 10, -1, 0);
    KitDrawImage(10, 10, 7, 0);
    KitDrawBillboard(0, 0, 1000, 0.5f, 0.5f, 100, 0, -1, 0, 0);
    EXPECT_TRUE(Frame().LitBox().Empty());
}

// ---- text ------------------------------------------------------------------------

// The text tests below are written for a fixed-pitch Japanese face, where
// a half-width glyph is exactly half a full-width one: IPAGothic, or another
// such face that fontconfig offers. A machine without one (no
// fonts-ipafont-gothic) skips them; whether it has one is asked of the
// kit's own font catalogue, not of the widths and ink under test.
bool FixedPitchJapaneseFont() { return kit::CatalogJapaneseFont().has_value(); }

class TextTest : public RenderTest, public ::testing::WithParamInterface<int> {};

// The last glyph is full-width, so its ink ends in the last size-wide
// column of the measured width.
TEST_P(TextTest, InkStaysInsideTheMeasuredLine) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    const int size = GetParam();
    const char* text = "Aあ漢ｱ字";
    KitSetFontSize(size);
    const int width = KitTextWidth(text, 0, 0);
    // Two half-width characters and three full-width ones: at size 24 that is 2 * 12 + 3 * 24 =
    // 96.
    EXPECT_EQ(width, size / 2 * 2 + size * 3);
    KitDrawText(50, 100, text, KitRGB(255, 255, 255), 0);
    const Box box = Frame().LitBox();
    ASSERT_FALSE(box.Empty());
    EXPECT_GE(box.left, 50);
    EXPECT_LT(box.left, 50 + size / 2);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.bottom, 100 + size);
    EXPECT_LE(box.right, 50 + width);
    EXPECT_GT(box.right, 50 + width - size);
}

// 12 and 96 are the ends of the range that sizes clamp to, and even sizes make half a width a
// whole number.
INSTANTIATE_TEST_SUITE_P(Render, TextTest, ::testing::Values(12, 16, 24, 48, 96));

TEST_F(RenderTest, FullWidthGlyphsAreTwiceHalfWidthOnes) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    KitSetFontSize(24);
    EXPECT_EQ(KitTextWidth("AA", 2, 0), 24);
    EXPECT_EQ(KitTextWidth("ＡＡ", 4, 0), 2 * KitTextWidth("AA", 2, 0));
    // Three full-width kana, then a space and five digits at half width.
    EXPECT_EQ(KitTextWidth("スコア 12345", 15, 0), 3 * 24 + 6 * 12);
    // 200 is taken as 96, half of which is 48; 1 below is taken as 12, giving 6.
    KitSetFontSize(200);
    EXPECT_EQ(KitTextWidth("A", 1, 0), 48) << "sizes clamp to 96";
    KitSetFontSize(1);
    EXPECT_EQ(KitTextWidth("A", 1, 0), 6) << "sizes clamp to 12";
}

// Malformed UTF-8 measures as one replacement character per bad byte.
TEST_F(RenderTest, MalformedUtf8MeasuresAsReplacementCharacters) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    struct Case {
        const char* text;
        const char* same;
    };
    const Case cases[] = {
        {"\xC3\xA9", "e"},                                  // é, half-width like any Latin letter
        {"\xC0\x80", "\uFFFD\uFFFD"},                       // overlong NUL
        {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},             // overlong '/'
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},             // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},   // past U+10FFFF
        {"A\x80" "B", "A\uFFFD" "B"},                       // stray continuation byte
        {"\xE3\x81", "\uFFFD\uFFFD"},                       // truncated あ
        {"\xE3\x81" "A", "\uFFFD\uFFFD" "A"},               // truncated then ASCII
        {"\xF0\x9F\x98\x80", "\U0001F600"},                 // four-byte sequence decodes
    };
    KitSetFontSize(24);
    // Width stands in for the number of characters in the comparisons, which works only if one and
    // two replacement characters measure differently.
    ASSERT_NE(KitTextWidth("\uFFFD", 3, 0), KitTextWidth("\uFFFD\uFFFD", 6, 0));
    for (const Case& c : cases) {
        EXPECT_EQ(KitTextWidth(c.text, 0, 0), KitTextWidth(c.same, 0, 0)) << c.same;
        // Runs the same bytes through drawing as well; the pixels are not checked.
        KitDrawText(0, 0, c.text, KitRGB(255, 255, 255), 0);
    }
}

TEST_F(RenderTest, JapaneseTextDrawsInItsColour) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    KitSetFontSize(32);
    KitSetFontStyle(0);
    KitDrawText(10, 10, "日本語のテキスト", KitRGB(255, 200, 0), 0);
    const Frame frame;
    int ink = 0;
    int partial = 0;
    for (int y = 10; y < 42; ++y) {
        for (int x = 10; x < 10 + 8 * 32; ++x) {
            if (frame.Lit(x, y)) {
                ++ink;
                // Counts lit pixels that are not in the full text colour, as edges smoothed
                // against black would be.
                partial += Near(frame.At(x, y), {255, 200, 0}) ? 0 : 1;
            }
        }
    }
    // A low bar, 60 of the 1024 pixels in a cell on average, to show that glyphs were drawn and
    // not just specks.
    EXPECT_GT(ink, 8 * 60);
    EXPECT_EQ(partial, 0) << "monochrome glyphs have no partial pixels";
}

// Every printable ASCII character (names of files, keys and dates are
// made of them) leaves ink, and only inside its own cell: its advance wide
// and the font size tall from the y it is drawn at, give or take the one
// row that hinting may round a stroke to.
TEST_F(RenderTest, EveryPrintableAsciiCharacterInksItsOwnCell) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    KitSetFontStyle(2);
    for (const int size : {12, 16, 24}) {
        KitSetFontSize(size);
        // '~' is 126, so the last ++c gives 127, which still fits a signed char, and the loop
        // ends.
        for (char c = '!'; c <= '~'; ++c) {
            const char text[2] = {c, 0};
            // LitBox spans whatever is lit, so the previous character must be gone.
            KitClearScreen();
            KitDrawText(100, 100, text, KitRGB(255, 255, 255), 0);
            const Box ink = Frame().LitBox();
            const std::string where = std::string("'") + c + "' at size " + std::to_string(size);
            ASSERT_FALSE(ink.Empty()) << where << " draws nothing";
            EXPECT_GE(ink.left, 100) << where;
            EXPECT_LE(ink.right, 100 + KitTextWidth(text, 1, 0) + 1) << where;
            EXPECT_GE(ink.top, 99) << where;
            EXPECT_LE(ink.bottom, 100 + size + 1) << where;
        }
    }
}

TEST_F(RenderTest, AntiAliasedTextHasPartialCoverage) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    KitSetFontSize(32);
    KitSetFontStyle(2);
    KitDrawText(10, 10, "あ", KitRGB(255, 255, 255), 0);
    const Frame frame;
    // Values between clearly dark and clearly bright come from partly covered pixels; the next
    // check wants strokes that also reach full white, less the target's rounding.
    EXPECT_TRUE(frame.Any([](int, int, Rgb c) { return c.g > 40 && c.g < 200; }));
    EXPECT_TRUE(frame.Any([](int, int, Rgb c) { return c.g > 247; }));
}

TEST_F(RenderTest, OutlineSurroundsTheTextByOnePixel) {
    if (!FixedPitchJapaneseFont()) {
        GTEST_SKIP() << "no fixed-pitch Japanese font";
    }
    KitSetFontSize(24);
    KitSetFontStyle(0);
    KitDrawText(100, 100, "ア", KitRGB(255, 255, 255), 0);
    // The same glyph at the same place without an edge is the reference, so the test does not
    // depend on the shape the font gives it.
    const Box plain = Frame().LitBox();
    KitClearScreen();
    KitSetFontStyle(1);
    KitDrawText(100, 100, "ア", KitRGB(255, 255, 255), KitRGB(255, 0, 0));
    const Frame frame;
    const Box outlined = frame.LitBox();
    EXPECT_EQ(outlined.left, plain.left - 1);
    EXPECT_EQ(outlined.top, plain.top - 1);
    EXPECT_EQ(outlined.right, plain.right + 1);
    EXPECT_EQ(outlined.bottom, plain.bottom + 1);
    EXPECT_TRUE(frame.Any([](int, int, Rgb c) { return c.r > 247 && c.g < 8; })) << "the edge colour";
    EXPECT_TRUE(frame.Any([](int, int, Rgb c) { return c.r > 247 && c.g > 247; })) << "the text itself on top";
}

// Multiply has no alpha of its own: uncovered parts of a glyph's quad must
// multiply by white, not by black.
TEST_F(RenderTest, MultipliedTextLeavesUncoveredPixelsAlone) {
    KitSetFontSize(48);
    KitDrawRect(0, 0, 300, 100, KitRGB(255, 255, 255), 1);
    // Black on white gives white * (1 - coverage) under normal drawing, and multiply should come
    // to the same, so the two frames can be compared without knowing the glyph or asking for a
    // particular font.
    KitDrawText(10, 10, "字", KitRGB(0, 0, 0), 0);
    const Frame normal;
    KitClearScreen();
    KitDrawRect(0, 0, 300, 100, KitRGB(255, 255, 255), 1);
    KitSetBlend(kKitBlendMultiply, 0);
    KitDrawText(10, 10, "字", KitRGB(0, 0, 0), 0);
    const Frame multiplied;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_TRUE(Near(multiplied.At(x, y), normal.At(x, y))) << x << "," << y;
        }
    }
}

// ---- billboards ----------------------------------------------------------------

struct BillboardCase {
    const char* name;
    Vec3 position;
    // Which point of the image sits at position, as a fraction from its top-left: (1, 1) puts the
    // bottom-right corner there.
    float cx;
    float cy;
    // World width; the height is size * imageHeight / imageWidth, so 200 with a 32 x 16 image is
    // 100 high.
    float size;
    // Radians, clockwise as the camera sees it, about the anchor point.
    float angle;
    int imageWidth;
    int imageHeight;
    // The world-space box the billboard should cover (camera looks along +z).
    float left;
    float right;
    float bottom;
    float top;
};

class BillboardTest : public RenderTest, public ::testing::WithParamInterface<BillboardCase> {};

TEST_P(BillboardTest, CoversWhereWorldToScreenSays) {
    const BillboardCase& c = GetParam();
    const int image = LoadSolidImage("solid", c.imageWidth, c.imageHeight, kWhite);
    ASSERT_GE(image, 0);
    KitSetDepthTest(1);
    KitDrawBillboard(c.position.x, c.position.y, c.position.z, c.cx, c.cy, c.size, c.angle, image, 0, 0);
    // Box's right and bottom are exclusive, so they compare directly with the projected edges; one
    // pixel is allowed for rounding.
    const Box box = Frame().LitBox();
    const Vec3 topLeft = KitWorldToScreen(Vec3{c.left, c.top, c.position.z});
    const Vec3 bottomRight = KitWorldToScreen(Vec3{c.right, c.bottom, c.position.z});
    EXPECT_NEAR(box.left, topLeft.x, 1.0);
    EXPECT_NEAR(box.top, topLeft.y, 1.0);
    EXPECT_NEAR(box.right, bottomRight.x, 1.0);
    EXPECT_NEAR(box.bottom, bottomRight.y, 1.0);
}

// Deriving the boxes: AnchoredBottomRight has its corner at (200, 100) and reaches 200 left and
// 100 up, so x 0 to 200 and y 100 to 200. TurnedClockwise starts from 200 right and 100 down; the
// turn makes that 200 down and 100 left, so y -100 to 100 and x 100 to 200.
INSTANTIATE_TEST_SUITE_P(
    Render, BillboardTest,
    ::testing::Values(
        BillboardCase{"CentredAtScreenCentre", {0, 0, 1000}, 0.5f, 0.5f, 100, 0, 8, 8, -50, 50, -50, 50},
        BillboardCase{"OffCentre", {300, -200, 2000}, 0.5f, 0.5f, 400, 0, 8, 8, 100, 500, -400, 0},
        // (0, 0) is the image's top-left; the height follows the image's shape.
        BillboardCase{"AnchoredTopLeft", {200, 100, 2000}, 0, 0, 200, 0, 32, 16, 200, 400, 0, 100},
        BillboardCase{"AnchoredBottomRight", {200, 100, 2000}, 1, 1, 200, 0, 32, 16, 0, 200, 100, 200},
        // A quarter turn clockwise: what extended right now extends down.
        BillboardCase{"TurnedClockwise", {200, 100, 2000}, 0, 0, 200, kPi / 2, 32, 16, 100, 200, -100, 100}),
    CaseName<BillboardCase>);

TEST_F(RenderTest, BillboardMirrorAndSamplingAct) {
    const int image = LoadImage("red_green", 2, 1, {kRed, kGreen});
    ASSERT_GE(image, 0);
    // At depth 1000 this board covers about columns 258 to 299 with its middle at 278, so 270 and
    // 287 sample the two texels. The mirrored one lies the same distance right of the centre, with
    // its colours swapped.
    KitDrawBillboard(-100, 0, 1000, 0.5f, 0.5f, 100, 0, image, 0, 0);
    KitDrawBillboard(100, 0, 1000, 0.5f, 0.5f, 100, 0, image, 0, 1);
    const Frame nearest;
    EXPECT_TRUE(Near(nearest.At(320 - 50, 240), kRed));
    EXPECT_TRUE(Near(nearest.At(320 - 33, 240), kGreen));
    EXPECT_TRUE(Near(nearest.At(320 + 33, 240), kGreen)) << "mirrored: green on the left";
    EXPECT_TRUE(Near(nearest.At(320 + 50, 240), kRed));
    // No texel holds both red and green, so a pixel with both means texels were blended, which
    // nearest sampling must not do.
    EXPECT_FALSE(nearest.Any([](int, int, Rgb c) { return c.r > 40 && c.g > 40; }));

    KitClearScreen();
    KitSetSampling(1);
    KitDrawBillboard(0, 0, 1000, 0.5f, 0.5f, 100, 0, image, 0, 0);
    EXPECT_TRUE(Frame().Any([](int, int, Rgb c) { return c.r > 40 && c.g > 40; })) << "bilinear blends the texels";
}

// Glows test depth but never write it, so overlapping glows both add.
TEST_F(RenderTest, BillboardsTestButDoNotWriteDepth) {
    const int glow = LoadSolidImage("grey", 4, 4, {100, 100, 100});
    ASSERT_GE(glow, 0);
    KitSetDepthTest(1);
    KitSetBlend(kKitBlendAdditive, 255);
    // The nearer glow goes first: if it wrote depth, the farther one would be hidden and the
    // centre would read 100 instead of 200. 150 units at depth 1500 look as large as 100 at 1000,
    // so they cover the same pixels.
    KitDrawBillboard(0, 0, 1000, 0.5f, 0.5f, 100, 0, glow, 0, 0);
    KitDrawBillboard(0, 0, 1500, 0.5f, 0.5f, 150, 0, glow, 0, 0);
    EXPECT_TRUE(Near(Frame().At(320, 240), {200, 200, 200}));

    KitClearScreen();
    const int wall = LoadModel("wall", kCube, {kBlue});
    ASSERT_GE(wall, 0);
    // The cube's front face, 20 units to each side at depth 980, reaches about 8 pixels from the
    // centre; the glow behind reaches about 42. Row 215 is 25 pixels up, outside the cube and
    // inside the glow.
    Place(wall, Vec3{0, 0, 1000}, 20);
    KitSetBlend(kKitBlendOpaque, 255);
    KitDrawModel(wall);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawBillboard(0, 0, 2000, 0.5f, 0.5f, 400, 0, glow, 0, 0);
    const Frame frame;
    EXPECT_TRUE(Near(frame.At(320, 240), kBlue)) << "hidden behind the nearer model";
    EXPECT_TRUE(Near(frame.At(320, 215), {100, 100, 100})) << "beside the model";

    // Adds 100 to the (0, 0, 255) already there; blue stays at its limit.
    KitSetDepthTest(0);
    KitDrawBillboard(0, 0, 2000, 0.5f, 0.5f, 400, 0, glow, 0, 0);
    EXPECT_TRUE(Near(Frame().At(320, 240), {100, 100, 255})) << "no depth test: drawn over";
}

// ---- models ------------------------------------------------------------------------

// A convex model's silhouette spans exactly the projections of its corners.
TEST_F(RenderTest, ModelAppearsWhereWorldToScreenSays) {
    const int cube = LoadModel("cube", kCube, {{200, 100, 50}});
    ASSERT_GE(cube, 0);
    KitSetDepthTest(1);
    constexpr float kHalf = 40.0f;
    // One position on the axis and one off it, where perspective shifts near and far corners by
    // different amounts.
    for (const Vec3 position : {Vec3{0, 0, 1000}, Vec3{-600, 350, 3000}}) {
        KitClearScreen();
        Place(cube, position, kHalf);
        KitDrawModel(cube);
        Box expected;
        for (int corner = 0; corner < 8; ++corner) {
            // Bits 0, 1 and 2 of corner pick the sign for x, y and z: corner 5 is (+, -, +).
            const Vec3 p = KitWorldToScreen(Vec3{position.x + (corner & 1 ? kHalf : -kHalf),
                                                 position.y + (corner & 2 ? kHalf : -kHalf),
                                                 position.z + (corner & 4 ? kHalf : -kHalf)});
            expected.left = std::min(expected.left, static_cast<int>(std::lround(p.x)));
            expected.right = std::max(expected.right, static_cast<int>(std::lround(p.x)));
            expected.top = std::min(expected.top, static_cast<int>(std::lround(p.y)));
            expected.bottom = std::max(expected.bottom, static_cast<int>(std::lround(p.y)));
        }
        const Frame frame;
        const Box box = frame.LitBox();
        EXPECT_NEAR(box.left, expected.left, 1);
        EXPECT_NEAR(box.right, expected.right, 1);
        EXPECT_NEAR(box.top, expected.top, 1);
        EXPECT_NEAR(box.bottom, expected.bottom, 1);
        const Vec3 centre = KitWorldToScreen(position);
        EXPECT_TRUE(Near(frame.At(static_cast<int>(centre.x), static_cast<int>(centre.y)), {200, 100, 50}));
    }
}

struct DepthCase {
    const char* name;
    bool depthTest;
    bool farDrawnFirst;
    Rgb centre;
};

class ModelDepthTest : public RenderTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ModelDepthTest, NearModelHidesFarOne) {
    const DepthCase& c = GetParam();
    const int nearCube = LoadModel("near", kCube, {kRed});
    const int farCube = LoadModel("far", kCube, {kGreen});
    ASSERT_GE(nearCube, 0);
    ASSERT_GE(farCube, 0);
    // Seen from the camera the near cube reaches about 22 pixels from the centre and the far one
    // about 46, so row 205, 35 pixels up, shows the far cube alone.
    Place(nearCube, Vec3{0, 0, 1000}, 50);
    Place(farCube, Vec3{0, 0, 1500}, 150);
    KitSetDepthTest(c.depthTest ? 1 : 0);
    if (c.farDrawnFirst) {
        KitDrawModel(farCube);
        KitDrawModel(nearCube);
    } else {
        KitDrawModel(nearCube);
        KitDrawModel(farCube);
    }
    // 2D drawing ignores depth even where models wrote it.
    KitDrawRect(316, 236, 320, 240, Colour(kBlue), 1);
    const Frame frame;
    // The blue rectangle ends before column 320 and row 240, so this pixel still shows the models.
    EXPECT_TRUE(Near(frame.At(320, 240), c.centre));
    EXPECT_TRUE(Near(frame.At(320, 205), kGreen)) << "the far model around the near one";
    EXPECT_TRUE(Near(frame.At(317, 237), kBlue));
}

// Both draw orders must end in red while depth is tested. Without the test the later draw covers
// the earlier one, so drawing the far cube second gives green.
INSTANTIATE_TEST_SUITE_P(Render, ModelDepthTest,
                         ::testing::Values(DepthCase{"FarFirst", true, true, kRed},
                                           DepthCase{"FarSecond", true, false, kRed},
                                           DepthCase{"WithoutDepthTestLastWins", false, false, kGreen}),
                         CaseName<DepthCase>);

struct LightCase {
    const char* name;
    const char* geometry;
    Rgb tint;
    int blendMode;
    int amount;
    Rgb expected;
};

class ModelLightTest : public RenderTest, public ::testing::WithParamInterface<LightCase> {};

// A white square facing the camera: diffuse n.l with the light along
// (0.3, -0.8, 0.5) is 0.505, plus ambient 0.4, so 0.905 of full white.
TEST_P(ModelLightTest, LitFromEitherSide) {
    const LightCase& c = GetParam();
    // A known grey under the square gives the alpha and multiply cases something to mix with.
    KitDrawRect(0, 0, kWidth, kHeight, Colour(kGrey), 1);
    const int square = LoadModel("square", c.geometry, {kWhite, 1.0f, 1.0f, 0.0f});
    ASSERT_GE(square, 0);
    Place(square, Vec3{0, 0, 1000}, 100);
    KitSetTint(c.tint.r, c.tint.g, c.tint.b);
    KitSetBlend(c.blendMode, c.amount);
    KitDrawModel(square);
    EXPECT_TRUE(Near(Frame().At(320, 240), c.expected));
}

// From 0.905 * 255 = 231: the tint scales red to 231 * 128 / 255 = 116, half alpha over 128 gives
// 128 + 0.502 * 103 = 180, and multiply gives 231 * 128 / 255 = 116. The reversed square must
// match the first row; with its diffuse part lost, ambient alone would leave 0.4 * 255 = 102.
INSTANTIATE_TEST_SUITE_P(
    Render, ModelLightTest,
    ::testing::Values(LightCase{"FacingCamera", kSquare, kWhite, 0, 255, {231, 231, 231}},
                      LightCase{"WoundTheOtherWay", kSquareReversed, kWhite, 0, 255, {231, 231, 231}},
                      LightCase{"Tinted", kSquare, {128, 255, 0}, 0, 255, {116, 231, 0}},
                      LightCase{"HalfAlpha", kSquare, kWhite, 1, 128, {180, 180, 180}},
                      LightCase{"Multiplied", kSquare, kWhite, 11, 0, {116, 116, 116}}),
    CaseName<LightCase>);

// ---- batching ------------------------------------------------------------------

TEST_F(RenderTest, OneDrawCallUntilTheStateChanges) {
    const int glow = LoadSolidImage("glow", 8, 8, kWhite);
    ASSERT_GE(glow, 0);
    KitSetDepthTest(1);
    KitSetBlend(kKitBlendAdditive, 200);
    for (int i = 0; i < 1000; ++i) {
        // 40 columns by 25 rows, 1000 quads, with the angle changing throughout and every other
        // one mirrored: neither may start a new batch.
        KitDrawBillboard(static_cast<float>(i % 40 * 20 - 400), static_cast<float>(i / 40 * 20 - 250), 1500, 0.5f,
                         0.5f, 30, 0.1f * static_cast<float>(i), glow, 0, i % 2);
    }
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 1);

    // Modes 0 and 1 share a blend function; rectangles, lines, circles and
    // text share the glyph atlas. (A batch holds up to 2048 quads; a long
    // slanted line is a quad for each run of pixels, a short one a quad.)
    KitClearScreen();
    for (int i = 0; i < 50; ++i) {
        // Alternates opaque and alpha from pass to pass, so sharing has to hold across that switch
        // as well as between kinds of shape.
        KitSetBlend(i % 2, 128);
        KitDrawRect(i, i, i + 30, i + 30, KitRGB(i, 100, 200), i % 2);
        KitDrawLine(0, i, 60, 50 - i, KitRGB(255, 0, 0), 1 + i % 3);
        KitDrawText(10, 10 * i, "スコア 12345", KitRGB(255, 255, 255), 0);
        KitDrawCircle(200, 5 * i, 16 + i % 5, KitRGB(0, 255, 0), i % 2);
    }
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 1);

    // Alpha and additive blending share a batch; multiply needs its own.
    KitClearScreen();
    KitDrawRect(0, 0, 10, 10, KitRGB(255, 255, 255), 1);
    KitSetBlend(kKitBlendAdditive, 255);
    KitDrawRect(0, 0, 10, 10, KitRGB(255, 255, 255), 1);
    KitSetBlend(kKitBlendMultiply, 255);
    KitDrawRect(0, 0, 10, 10, KitRGB(128, 128, 128), 1);
    // Opaque could share a batch with the first two rectangles, but the multiply drawn in between
    // must keep its place in the order, so this starts a third.
    KitSetBlend(kKitBlendOpaque, 255);
    KitDrawRect(0, 0, 10, 10, KitRGB(255, 255, 255), 1);
    KitPresent();
    EXPECT_EQ(KitTestDrawCalls(), 3);
}

}  // namespace
