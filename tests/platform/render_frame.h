/*
 * Turns what the kit has drawn into something a test can compare. A Frame copies the target's
 * pixels when it is constructed, so it must be made after the drawing it checks and does not
 * change with later drawing. Its pixel tests and searches read that copy through At, and Near
 * allows for the colour bits the target drops. LoadImage goes the other way: it encodes a picture
 * to a temporary BMP and loads that through the kit, so the kit must be running.
 */
#pragma once

// What the render tests share: the 640x480 RGB565 target read back,
// colours compared within what that target keeps, and scratch images
// loaded through the kit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "platform/renderer.h"
#include "tools/bmp_encode.h"

namespace render_frame {

// The target the frames are read back from.
inline constexpr int kWidth = kit::kTargetWidth;
inline constexpr int kHeight = kit::kTargetHeight;
// RGB565 keeps 5 or 6 bits of each channel.
inline constexpr int kTolerance = 8;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The bound is inclusive and applies to each channel alone: with 8, a red of 191 matches 183 to
// 199.
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = kTolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// Half-open pixel bounds.
struct Box {
    // Starts inside out, so the first pixel added sets all four edges, and a box that gets none
    // stays Empty.
    int left = kWidth;
    int top = kHeight;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    float CentreX() const { return (left + right) / 2.0f; }
    float CentreY() const { return (top + bottom) / 2.0f; }
};

// The target as it is now, rows top first, 3 bytes a pixel.
class Frame {
public:
    Frame() : pixels_(KitTestReadPixels()) {}

    Rgb At(int x, int y) const {
        // Pixel (1, 2) starts at byte (2 * 640 + 1) * 3 = 3843. Coordinates are not checked: x =
        // 640 would read the start of the next row.
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    bool Lit(int x, int y) const {
        const Rgb c = At(x, y);
        return c.r + c.g + c.b > 0;
    }
    int LitCount() const {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += Lit(x, y) ? 1 : 0;
            }
        }
        return count;
    }
    Box LitBox() const {
        Box box;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (Lit(x, y)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    // One past the pixel, to keep right exclusive: a lone pixel at x = 100 gives
                    // 100 to 101.
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
            }
        }
        return box;
    }
    template <typename Predicate>
    bool Any(Predicate predicate) const {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (predicate(x, y, At(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    std::vector<std::uint8_t> pixels_;
};

// Named after the running test too: ctest runs tests in parallel processes.
inline std::string TempPath(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string("shooting3d_") + test->test_suite_name() + "_" + test->name() + "_" + name;
    // Names of parameterised tests contain slashes, which would otherwise be taken as directories.
    std::replace(path.begin(), path.end(), '/', '_');
    return ::testing::TempDir() + path;
}

// A 24-bit BMP, rows given top first.
inline int LoadImage(const std::string& name, int width, int height, const std::vector<Rgb>& topFirst) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(topFirst.size() * 3);
    for (const Rgb& c : topFirst) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
    }
    const std::vector<std::uint8_t> file = EncodeBmp24(width, height, rgb);
    const std::string path = TempPath(name + ".bmp");
    // The temporary stream closes at the end of the statement, so the whole file is written out
    // before the kit opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return KitLoadImage(path.c_str(), 0);
}

}  // namespace render_frame
