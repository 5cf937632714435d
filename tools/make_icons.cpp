// Renders the application icons from the fighter's model: the kit draws it on
// real OpenGL (run with SDL_VIDEODRIVER=offscreen where there is no display),
// the tool lays it on a rounded night-sky tile and writes one PNG a size:
//   make_icons <media dir> <output dir>      writes <N>.png, N = 16 ... 256
// dist/icons/ holds its output. On one machine the same input gives the same
// bytes; another OpenGL driver may round a few pixels differently.
//
// The model is drawn twice over each of 16 sub-pixel camera offsets, once on
// black and once on white: where the two agree the model covers the pixel,
// and their difference is the background showing through. That gives the
// model's coverage (alpha) with smooth edges, from a target without alpha.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tools/png_encode.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = 3.14159265f;
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

float Radians(float degrees) { return degrees * kPi / 180.0f; }

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The view: from above and behind, off one wing, so the fighter climbs away
// toward the top right with its canopy and both engines in sight, banked a
// little into a turn; a long lens so the nose is not stretched. Yaw 0 would
// be straight behind the fighter (whose nose is the model's +z).
constexpr float kYawDegrees = 50.0f;
constexpr float kPitchDegrees = 35.0f;
constexpr float kBankDegrees = -20.0f;
constexpr float kFovDegrees = 28.0f;
constexpr float kDistance = 900.0f;

// Premultiplied colour and coverage, each 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// A picture of premultiplied pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Vec3 Eye() {
    const float yaw = Radians(kYawDegrees);
    const float pitch = Radians(kPitchDegrees);
    return Scale(Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)}, kDistance);
}

// One frame of the model on a plain background; the target read back.
std::vector<std::uint8_t> RenderOn(int model, KitColor background, Vec3 target) {
    KitClearScreen();
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetDepthTest(0);
    KitSetTint(255, 255, 255);
    KitDrawRect(0, 0, kWidth, kHeight, background, 1);
    KitSetCamera(Eye(), target, Vec3{0, 1, 0});
    KitSetDepthTest(1);
    KitSetModelScale(model, Vec3{1, 1, 1});
    KitSetModelPosition(model, Vec3{0, 0, 0});
    KitSetModelRotation(model, Vec3{0, 0, 1}, Vec3{0, 1, 0}, Radians(kBankDegrees));
    KitDrawModel(model);
    std::vector<std::uint8_t> rgb = KitTestReadPixels();
    KitPresent();
    return rgb;
}

// The model alone over a 4x4 grid of sub-pixel camera offsets, averaged.
Picture RenderModel(int model) {
    Picture picture{kWidth, kHeight, std::vector<Rgba>(static_cast<std::size_t>(kWidth) * kHeight)};
    const Vec3 eye = Eye();
    const Vec3 forward = Scale(Sub(Vec3{0, 0, 0}, eye), 1.0f / kDistance);
    const Vec3 right = KitNormalize(Cross(Vec3{0, 1, 0}, forward));
    const Vec3 up = Cross(forward, right);
    // World units a pixel spans at the target.
    const float pixel = 2.0f * kDistance * std::tan(Radians(kFovDegrees) / 2.0f) / kHeight;
    constexpr int kGrid = 4;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const float dx = ((i + 0.5f) / kGrid - 0.5f) * pixel;
            const float dy = ((j + 0.5f) / kGrid - 0.5f) * pixel;
            const Vec3 target = Add(Scale(right, dx), Scale(up, dy));
            const std::vector<std::uint8_t> black = RenderOn(model, KitRGB(0, 0, 0), target);
            const std::vector<std::uint8_t> white = RenderOn(model, KitRGB(255, 255, 255), target);
            if (black.size() != picture.pixels.size() * 3 || white.size() != black.size()) {
                return {};
            }
            for (std::size_t p = 0; p < picture.pixels.size(); ++p) {
                const double onBlack[3] = {black[p * 3] / 255.0, black[p * 3 + 1] / 255.0, black[p * 3 + 2] / 255.0};
                const double onWhite[3] = {white[p * 3] / 255.0, white[p * 3 + 1] / 255.0,
                                           white[p * 3 + 2] / 255.0};
                // Over black a pixel is colour x alpha; over white that plus
                // (1 - alpha).
                double seen = 0;
                for (int c = 0; c < 3; ++c) seen += onWhite[c] - onBlack[c];
                const double alpha = std::clamp(1.0 - seen / 3.0, 0.0, 1.0);
                Rgba& out = picture.pixels[p];
                out.r += onBlack[0] / (kGrid * kGrid);
                out.g += onBlack[1] / (kGrid * kGrid);
                out.b += onBlack[2] / (kGrid * kGrid);
                out.a += alpha / (kGrid * kGrid);
            }
        }
    }
    return picture;
}

// The square around everything the model covers, widened so the model fills
// kFill of it; may reach past the target, where nothing is.
struct Square {
    int x = 0, y = 0, side = 0;
};
constexpr double kFill = 0.80;

Square Frame(const Picture& model) {
    int left = model.width, top = model.height, right = -1, bottom = -1;
    for (int y = 0; y < model.height; ++y) {
        for (int x = 0; x < model.width; ++x) {
            if (model.At(x, y).a > 0.02) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return {};
    const int extent = std::max(right - left + 1, bottom - top + 1);
    const int side = static_cast<int>(std::lround(extent / kFill));
    return {(left + right + 1 - side) / 2, (top + bottom + 1 - side) / 2, side};
}

Rgba Over(const Rgba& top, const Rgba& below) {
    const double k = 1.0 - top.a;
    return {top.r + below.r * k, top.g + below.g * k, top.b + below.b * k, top.a + below.a * k};
}

// The tile under the model, side x side: a rounded square of night sky,
// deep blue at the top to a lighter band low down, a soft light behind the
// fighter and a thin bright rim, outside it transparent. Edges are sampled
// 4x4 a pixel.
Picture Tile(int side) {
    Picture tile{side, side, std::vector<Rgba>(static_cast<std::size_t>(side) * side)};
    const double margin = side * 0.03;
    const double radius = side * 0.20;
    const double half = side / 2.0 - margin;
    const double rim = std::max(1.0, side * 0.012);
    // Signed distance from the rounded square's edge, negative inside.
    const auto edge = [&](double x, double y) {
        const double qx = std::abs(x - side / 2.0) - (half - radius);
        const double qy = std::abs(y - side / 2.0) - (half - radius);
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double inside = 0;
            double onRim = 0;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    const double d = edge(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                    inside += d < 0 ? 1.0 / 16 : 0.0;
                    onRim += (d < 0 && d > -rim) ? 1.0 / 16 : 0.0;
                }
            }
            if (inside == 0) continue;
            const double v = static_cast<double>(y) / side;
            // Night blue, lighter toward the horizon.
            double r = 0.06 + 0.12 * v * v;
            double g = 0.09 + 0.15 * v * v;
            double b = 0.20 + 0.22 * v * v;
            // A soft light behind the fighter.
            const double dx = (x + 0.5) / side - 0.5;
            const double dy = (y + 0.5) / side - 0.45;
            const double glow = std::exp(-(dx * dx + dy * dy) / 0.045);
            r += 0.10 * glow;
            g += 0.20 * glow;
            b += 0.30 * glow;
            // The rim: a lighter edge that lifts the tile off dark desktops.
            const double rimShare = onRim / inside;
            r += (0.35 - r) * rimShare * 0.6;
            g += (0.50 - g) * rimShare * 0.6;
            b += (0.75 - b) * rimShare * 0.6;
            tile.At(x, y) = {r * inside, g * inside, b * inside, inside};
        }
    }
    return tile;
}

// The model's pixels in the square, over the tile.
Picture Compose(const Picture& model, const Square& square) {
    Picture icon = Tile(square.side);
    for (int y = 0; y < square.side; ++y) {
        for (int x = 0; x < square.side; ++x) {
            const int mx = square.x + x;
            const int my = square.y + y;
            if (mx < 0 || my < 0 || mx >= model.width || my >= model.height) continue;
            icon.At(x, y) = Over(model.At(mx, my), icon.At(x, y));
        }
    }
    return icon;
}

// Each output pixel the area-weighted mean of the input pixels it covers
// (a box filter for any ratio), first along rows, then along columns.
Picture Shrink(const Picture& in, int size) {
    const auto weights = [](int from, int to, int out) {
        // (source index, weight) pairs for output pixel `out`.
        std::vector<std::pair<int, double>> w;
        const double scale = static_cast<double>(from) / to;
        const double begin = out * scale;
        const double end = (out + 1) * scale;
        for (int s = static_cast<int>(std::floor(begin)); s < end && s < from; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (covered > 0) w.emplace_back(s, covered / scale);
        }
        return w;
    };
    const auto add = [](Rgba& to, const Rgba& from, double k) {
        to.r += from.r * k;
        to.g += from.g * k;
        to.b += from.b * k;
        to.a += from.a * k;
    };
    Picture rows{size, in.height, std::vector<Rgba>(static_cast<std::size_t>(size) * in.height)};
    for (int x = 0; x < size; ++x) {
        const auto w = weights(in.width, size, x);
        for (int y = 0; y < in.height; ++y) {
            for (const auto& [s, k] : w) add(rows.At(x, y), in.At(s, y), k);
        }
    }
    Picture out{size, size, std::vector<Rgba>(static_cast<std::size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        const auto w = weights(in.height, size, y);
        for (int x = 0; x < size; ++x) {
            for (const auto& [s, k] : w) add(out.At(x, y), rows.At(x, s), k);
        }
    }
    return out;
}

// Straight-alpha RGBA bytes, as PNG stores them.
std::vector<std::uint8_t> Bytes(const Picture& picture) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(picture.pixels.size() * 4);
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (const Rgba& p : picture.pixels) {
        const std::uint8_t a = byte(p.a);
        if (a == 0) {
            rgba.insert(rgba.end(), {0, 0, 0, 0});
            continue;
        }
        rgba.insert(rgba.end(), {byte(p.r / p.a), byte(p.g / p.a), byte(p.b / p.a), a});
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <media dir> <output dir>\n");
        return 2;
    }
    const std::filesystem::path media = argv[1];
    const std::filesystem::path out = argv[2];

    KitTestModes modes;
    modes.virtualClock = true;
    modes.scriptedInput = true;
    modes.recordedAudio = true;
    KitTestSetModes(modes);
    if (KitInit() != 0) {
        return 1;
    }
    const std::string path = std::filesystem::absolute(media / "fighter1.mqo").string();
    const int fighter = KitLoadModel(path.c_str());
    if (fighter < 0) {
        std::fprintf(stderr, "make_icons: cannot load %s\n", path.c_str());
        KitShutdown();
        return 1;
    }
    KitSetPerspective(Radians(kFovDegrees));
    KitSetClipRange(100.0f, 5000.0f);
    const Picture model = RenderModel(fighter);
    KitShutdown();
    if (model.pixels.empty()) {
        std::fprintf(stderr, "make_icons: no picture to read back (run on real OpenGL)\n");
        return 1;
    }
    const Square square = Frame(model);
    if (square.side == 0) {
        std::fprintf(stderr, "make_icons: the model is out of view\n");
        return 1;
    }
    const Picture icon = Compose(model, square);
    for (const int size : kSizes) {
        const std::filesystem::path file = out / (std::to_string(size) + ".png");
        if (!WritePngRgba(file, size, size, Bytes(Shrink(icon, size)))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
