// The 640x480 picture shown in a window of another shape, read back from
// the window itself on real OpenGL (SDL's offscreen driver): 4:3, centred,
// as large as fits or, with integer scaling, the largest whole multiple
// that fits, and black bars around it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tests/platform/render_frame.h"

namespace {

using render_frame::Near;
using render_frame::Rgb;

// The window's own pixels as KitPresent left them, top row first.
class WindowPixels {
public:
    WindowPixels(int width, int height) : width_(width), pixels_(KitTestReadWindowPixels(width, height)) {}

    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

private:
    int width_;
    std::vector<std::uint8_t> pixels_;
};

struct LetterboxCase {
    const char* name;
    int windowWidth;
    int windowHeight;
    bool integerScaling;
    // Where the picture lands, top-left origin, half-open.
    int left;
    int top;
    int width;
    int height;
};

void PrintTo(const LetterboxCase& c, std::ostream* out) { *out << c.name; }

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {
protected:
    void SetUp() override {
        const LetterboxCase& c = GetParam();
        KitSetWindowSize(c.windowWidth, c.windowHeight);
        KitSetIntegerScaling(c.integerScaling ? 1 : 0);
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        KitTestSetModes(modes);
        ASSERT_EQ(KitInit(), 0);
    }
    // The window's size and scaling outlast KitShutdown: back to the
    // defaults the other tests open with.
    void TearDown() override {
        KitShutdown();
        KitSetWindowSize(640, 480);
        KitSetIntegerScaling(0);
    }
};

const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// The picture is blue with a red top-left quarter, so that a picture shown
// flipped or offset shows too; everything else in the window is black.
TEST_P(LetterboxTest, ThePictureIsFourByThreeAndCentredBetweenBlackBars) {
    const LetterboxCase& c = GetParam();
    int width = 0;
    int height = 0;
    KitGetWindowSize(&width, &height);
    ASSERT_EQ(width, c.windowWidth);
    ASSERT_EQ(height, c.windowHeight);
    EXPECT_LE(std::abs(c.width * 3 - c.height * 4), 3) << "4:3 to the pixel";

    KitClearScreen();
    KitDrawRect(0, 0, 640, 480, KitRGB(kBlue.r, kBlue.g, kBlue.b), 1);
    KitDrawRect(0, 0, 320, 240, KitRGB(kRed.r, kRed.g, kRed.b), 1);
    KitPresent();
    const WindowPixels window(width, height);

    // Smoothed scaling blends across the quarter's edges: a pixel either
    // side of them is left out there.
    const int margin = c.width % 640 == 0 && c.width / 640 == c.height / 480 ? 0 : 2;
    const int midX = c.left + c.width / 2;
    const int midY = c.top + c.height / 2;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
            Rgb expected = kBlack;
            if (inside) {
                if (std::abs(x - midX) < margin || std::abs(y - midY) < margin) {
                    continue;
                }
                expected = x < midX && y < midY ? kRed : kBlue;
            }
            if (!Near(window.At(x, y), expected)) {
                if (wrong < 5) {
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << Near(window.At(x, y), expected).message();
                }
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxTest,
    ::testing::Values(
        // Wider than 4:3: bars left and right.
        LetterboxCase{"Wide", 1000, 480, true, 180, 0, 640, 480},
        // Taller: bars above and below.
        LetterboxCase{"Tall", 640, 720, true, 0, 120, 640, 480},
        // 1000x720 fits 1.5 times (the windows stay within the offscreen
        // display's 1024x768, as the kit fits them to it): whole multiples
        // keep it at one...
        LetterboxCase{"WholeMultiple", 1000, 720, true, 180, 120, 640, 480},
        // ...and without them it fills the height, smoothed.
        LetterboxCase{"Smoothed", 1000, 720, false, 20, 0, 960, 720}),
    [](const ::testing::TestParamInfo<LetterboxCase>& test) { return std::string(test.param.name); });

}  // namespace
