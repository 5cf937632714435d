// Writes the glow images the game draws additively and tints:
//   make_glows <output media dir>
// Grey on pure black, since black adds nothing under additive blending and
// the tint gives the colour. Every pixel centre at or beyond the inscribed
// circle is exactly black, so no square edge ever shows. The output depends
// only on this file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_encode.h"

namespace {

// Where a pixel centre lies: x, y and r in units of the distance from the
// image centre to the centre of the border pixels (r = 1 at the edge), and
// the width of one pixel in those units.
struct Sample {
    double x, y, r, pixel;
};

// Brightness 0..1 at a sample.
using Profile = double (*)(const Sample& s);

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Zero from r = 1 out, with a zero slope there so the fade has no rim.
double Window(double r, double power) { return std::pow(Clamp01(1.0 - r * r), power); }

// A wide, soft glow: half brightness at about a third of the radius.
double SoftGlow(const Sample& s) { return Window(s.r, 3.0); }

// A small glow that stays white out to about a third of its radius, then
// fades.
double BrightGlow(const Sample& s) { return Clamp01(1.25 * Window(s.r, 2.5)); }

// A light along one axis: `acrossPixels` off it, `along` the axis in radii;
// two pixels wide, thinning to nothing at the edge.
double Ray(double acrossPixels, double along) {
    const double widthPixels = 0.9;
    return std::exp(-(acrossPixels * acrossPixels) / (widthPixels * widthPixels)) *
           std::pow(Clamp01(1.0 - std::fabs(along)), 2.0);
}

// A flare: a small white-hot core, a faint halo, and thin rays up, down, left
// and right.
double Flare(const Sample& s) {
    const double core = std::exp(-(s.r * s.r) / (0.12 * 0.12));
    const double halo = 0.45 * Window(s.r, 3.0);
    const double rays = 0.9 * (Ray(s.y / s.pixel, s.x) + Ray(s.x / s.pixel, s.y));
    return Clamp01(core + halo + rays) * Window(s.r, 0.5);
}

struct Glow {
    const char* file;
    int size;  // pixels, square
    Profile profile;
};

constexpr Glow kGlows[] = {
    {"circle_g.bmp", 64, SoftGlow},
    {"circle_g_s.bmp", 32, BrightGlow},
    {"circle_g2.bmp", 64, Flare},
};

// Grey levels as RGB, top row first.
std::vector<std::uint8_t> Render(const Glow& glow) {
    std::vector<std::uint8_t> rgb(std::size_t(glow.size) * std::size_t(glow.size) * 3);
    const double centre = (glow.size - 1) / 2.0;
    for (int y = 0; y < glow.size; ++y) {
        for (int x = 0; x < glow.size; ++x) {
            Sample s{(x - centre) / centre, (y - centre) / centre, 0.0, 1.0 / centre};
            s.r = std::hypot(s.x, s.y);
            const double v = s.r >= 1.0 ? 0.0 : Clamp01(glow.profile(s));
            const std::size_t at = (std::size_t(y) * std::size_t(glow.size) + std::size_t(x)) * 3;
            std::fill_n(rgb.begin() + std::ptrdiff_t(at), 3, std::uint8_t(std::lround(v * 255.0)));
        }
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_glows <output media dir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (const Glow& glow : kGlows) {
        const std::filesystem::path path = dir / glow.file;
        if (!WriteBmp24(path, glow.size, glow.size, Render(glow))) {
            std::fprintf(stderr, "make_glows: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
