// The committed models in media/: each parses, has the size the game's hit
// tests assume, has geometry where the game draws effects on it and open
// space where its shots and flames leave it, and is exactly what make_models
// writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/mesh.h"
#include "tools/game_models.h"

namespace {

using Point = std::array<double, 3>;

const char* const kModelFiles[] = {"fighter1.mqo", "enemy1.mqo", "enemy2.mqo", "enemy3.mqo", "boss1.mqo"};

std::string ReadMedia(const std::string& file) {
    std::ifstream in(std::string(MEDIA_DIR) + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<kit::Mesh> LoadMedia(const std::string& file) { return kit::ParseMqo(ReadMedia(file)); }

Point Corner(const kit::MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point Along(const Point& a, const Point& d, double t) { return {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t}; }

// The point of triangle abc nearest p, by the region p projects into.
Point NearestOnTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    const Point ab = Sub(b, a);
    const Point ac = Sub(c, a);
    const Point ap = Sub(p, a);
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Point bp = Sub(p, b);
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return Along(a, ab, d1 / (d1 - d3));
    const Point cp = Sub(p, c);
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return Along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return Along(b, Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denominator = 1.0 / (va + vb + vc);
    return Along(Along(a, ab, vb * denominator), ac, vc * denominator);
}

// Distance from p to the nearest triangle, only glowing ones (emission of
// at least a half) when asked.
double DistanceToSurface(const kit::Mesh& mesh, const Point& p, bool glowingOnly) {
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
        if (glowingOnly && mesh.vertices[i].emission < 0.5f) continue;
        const Point q =
            NearestOnTriangle(p, Corner(mesh.vertices[i]), Corner(mesh.vertices[i + 1]), Corner(mesh.vertices[i + 2]));
        const Point d = Sub(q, p);
        nearest = std::min(nearest, std::sqrt(Dot(d, d)));
    }
    return nearest;
}

// Extents in model units as the game's hit tests and placements assume
// them; zero where the game assumes nothing.
TEST(MediaModels, EachParsesToTheSizeTheGameAssumes) {
    const struct {
        const char* file;
        double width;   // x
        double length;  // z
    } cases[] = {
        {"fighter1.mqo", 180, 150},
        {"enemy1.mqo", 200, 0},
        {"enemy2.mqo", 200, 0},
        {"enemy3.mqo", 200, 0},
        // Wing pods out to x = +-175.
        {"boss1.mqo", 350, 0},
    };
    constexpr double kTolerance = 0.12;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        const std::optional<kit::Mesh> mesh = LoadMedia(test.file);
        ASSERT_TRUE(mesh.has_value());
        Point lo{1e9, 1e9, 1e9};
        Point hi{-1e9, -1e9, -1e9};
        for (const kit::MeshVertex& v : mesh->vertices) {
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::min(lo[axis], double(v.position[axis]));
                hi[axis] = std::max(hi[axis], double(v.position[axis]));
            }
        }
        EXPECT_NEAR(hi[0] - lo[0], test.width, kTolerance * test.width);
        if (test.length > 0) {
            EXPECT_NEAR(hi[2] - lo[2], test.length, kTolerance * test.length);
        }
        // Built about the centre line: every part has its mirror image.
        EXPECT_NEAR(hi[0], -lo[0], 1e-3);
    }
}

// Where the game draws flames, glows, shots and hits on each model, model
// units: the model's surface (a glowing part, where the game expects a
// light) must be within `within` of the point.
TEST(MediaModels, PartsSitWhereTheGameDrawsEffects) {
    const struct {
        const char* file;
        const char* part;
        Point point;
        bool glowing;
        double within;
    } cases[] = {
        {"fighter1.mqo", "core, radius 20", {0, 0, 0}, true, 20.5},
        {"fighter1.mqo", "gun port +x", {20, 0, 100}, false, 1.0},
        {"fighter1.mqo", "gun port -x", {-20, 0, 100}, false, 1.0},
        {"fighter1.mqo", "nozzle +x", {65, 0, -45}, true, 8.0},
        {"fighter1.mqo", "nozzle -x", {-65, 0, -45}, true, 8.0},
        {"enemy2.mqo", "pod glow +x", {45, 25, 90}, true, 11.0},
        {"enemy2.mqo", "pod glow -x", {-45, 25, 90}, true, 11.0},
        {"enemy2.mqo", "shot muzzle", {45, 25, 100}, true, 1.0},
        {"boss1.mqo", "main exhaust", {0, 0, 70}, true, 8.0},
        {"boss1.mqo", "laser turret +x", {45, 18, 15}, false, 6.0},
        {"boss1.mqo", "laser turret -x", {-45, 18, 15}, false, 6.0},
        {"boss1.mqo", "cannon +x", {50, -5, 80}, false, 6.0},
        {"boss1.mqo", "cannon -x", {-50, -5, 80}, false, 6.0},
        {"boss1.mqo", "missile rack +x", {50, 5, -75}, false, 25.0},
        {"boss1.mqo", "missile rack -x", {-50, 5, -75}, false, 25.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.file) + ": " + test.part);
        const std::optional<kit::Mesh> mesh = LoadMedia(test.file);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_LE(DistanceToSurface(*mesh, test.point, test.glowing), test.within);
    }
    // Where shots leave the muzzles and flames trail from the nozzles, open
    // space: no surface nearer than `clear`. A gun port or a muzzle is the
    // model's foremost point in front of it.
    const struct {
        const char* file;
        const char* where;
        Point point;
        double clear;
    } open[] = {
        {"fighter1.mqo", "20 ahead of gun port +x", {20, 0, 120}, 19.5},
        {"fighter1.mqo", "20 ahead of gun port -x", {-20, 0, 120}, 19.5},
        {"fighter1.mqo", "25 behind nozzle +x", {65, 0, -70}, 24.0},
        {"fighter1.mqo", "25 behind nozzle -x", {-65, 0, -70}, 24.0},
        {"enemy2.mqo", "30 ahead of the shot muzzle", {45, 25, 130}, 29.5},
        {"enemy2.mqo", "30 ahead of the other pod", {-45, 25, 130}, 29.5},
    };
    for (const auto& test : open) {
        SCOPED_TRACE(std::string(test.file) + ": " + test.where);
        const std::optional<kit::Mesh> mesh = LoadMedia(test.file);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_GE(DistanceToSurface(*mesh, test.point, false), test.clear);
    }
}

enum class Faces { kAll, kGlowing, kSolid };

struct Span {
    double bottom;
    double top;
};

// The lowest and highest points of the surface straight below and above
// (x, z); nothing when no triangle covers it.
std::optional<Span> SpanAt(const kit::Mesh& mesh, double x, double z, Faces faces) {
    std::optional<Span> span;
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
        const bool glowing = mesh.vertices[i].emission >= 0.5f;
        if ((faces == Faces::kGlowing && !glowing) || (faces == Faces::kSolid && glowing)) continue;
        const Point a = Corner(mesh.vertices[i]);
        const Point b = Corner(mesh.vertices[i + 1]);
        const Point c = Corner(mesh.vertices[i + 2]);
        // Barycentric weights of (x, z) in the triangle seen from above.
        const double area = (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
        if (std::fabs(area) < 1e-9) continue;
        const double wb = ((x - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (z - a[2])) / area;
        const double wc = ((b[0] - a[0]) * (z - a[2]) - (x - a[0]) * (b[2] - a[2])) / area;
        if (wb < 0 || wc < 0 || wb + wc > 1) continue;
        const double y = a[1] + wb * (b[1] - a[1]) + wc * (c[1] - a[1]);
        span = span ? Span{std::min(span->bottom, y), std::max(span->top, y)} : Span{y, y};
    }
    return span;
}

// The boss's hit boxes: the hull 60 high about y = 5 (-25..35), the wing
// pods 40 high about y = 0. The model's armour must fill them top to
// bottom, or shots would hit empty air or pass through plating.
TEST(MediaModels, BossArmourFillsItsHitBoxes) {
    const std::optional<kit::Mesh> mesh = LoadMedia("boss1.mqo");
    ASSERT_TRUE(mesh.has_value());
    const struct {
        const char* box;
        double x;
        double z;
        Span expected;
    } cases[] = {
        {"hull, ahead of the bridge", 0, -30, {-25, 35}},
        {"hull, aft", 20, 30, {-25, 35}},
        {"pod +x", 100, -75, {-20, 20}},
        {"pod -x", -100, -75, {-20, 20}},
    };
    constexpr double kTolerance = 6.0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.box);
        const std::optional<Span> span = SpanAt(*mesh, test.x, test.z, Faces::kAll);
        ASSERT_TRUE(span.has_value());
        EXPECT_NEAR(span->bottom, test.expected.bottom, kTolerance);
        EXPECT_NEAR(span->top, test.expected.top, kTolerance);
    }
}

// The fighter's core, radius 20 about the origin, is the one part enemy
// bullets hit: it is a glowing bubble, and from above, as the chase camera
// looks down on it, its crown is not covered by the hull.
TEST(MediaModels, FighterCoreIsAGlowingBubbleOpenToTheSky) {
    const std::optional<kit::Mesh> mesh = LoadMedia("fighter1.mqo");
    ASSERT_TRUE(mesh.has_value());
    int coreCorners = 0;
    for (const kit::MeshVertex& v : mesh->vertices) {
        const Point p = Corner(v);
        const double radius = std::sqrt(Dot(p, p));
        if (v.emission >= 0.5f && radius <= 25.0) {
            EXPECT_NEAR(radius, 20.0, 0.01);
            ++coreCorners;
        }
    }
    EXPECT_GT(coreCorners, 0);
    for (const double x : {-10.0, 0.0, 10.0}) {
        for (const double z : {-10.0, 0.0, 10.0}) {
            SCOPED_TRACE("x " + std::to_string(x) + ", z " + std::to_string(z));
            const std::optional<Span> core = SpanAt(*mesh, x, z, Faces::kGlowing);
            const std::optional<Span> hull = SpanAt(*mesh, x, z, Faces::kSolid);
            ASSERT_TRUE(core.has_value() && hull.has_value());
            EXPECT_GT(core->top, hull->top + 2.0);
        }
    }
}

TEST(MediaModels, CommittedFilesAreTheGeneratorsOutput) {
    const std::vector<ModelDocument> built = BuildGameModels();
    ASSERT_EQ(built.size(), std::size(kModelFiles));
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(kModelFiles[i]);
        EXPECT_EQ(built[i].fileName, kModelFiles[i]);
        // The whole text, but not printed: a regenerated file is the fix.
        EXPECT_TRUE(ReadMedia(kModelFiles[i]) == built[i].text) << "run make_models media";
        EXPECT_TRUE(kit::ParseMqo(built[i].text).has_value());
    }
}

}  // namespace
