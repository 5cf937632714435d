// The front end's screens drawn through real OpenGL offscreen and read back.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "tests/platform/render_frame.h"

namespace {

using render_frame::Frame;
using render_frame::kTolerance;
using render_frame::Rgb;

constexpr KitKeySet N = 0;
constexpr KitKeySet Z = KitKeyBit(KitKey::Z);

class FrontEndRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        CameraRig = CameraRigTable{};
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);
    }
    void TearDown() override { KitShutdown(); }

    // Runs the front end through the script and keeps the frame of its
    // last pass.
    void Show(std::vector<KitKeySet> keys) {
        const std::size_t last = keys.size();
        std::size_t presented = 0;
        KitTestOnPresent([&] {
            if (++presented == last) {
                frame_.emplace();
            }
        });
        KitTestSetKeyScript(std::move(keys));
        RunMainLoop();
        ASSERT_TRUE(frame_.has_value());
        ASSERT_EQ(frame_->Pixels().size(), 640U * 480U * 3U);
    }

    int Grey(int x, int y) const {
        const Rgb c = frame_->At(x, y);
        return (c.r + c.g + c.b) / 3;
    }

    // The columns with any lit pixel in rows [top, bottom).
    struct Span {
        int left = 640;
        int right = -1;
    };
    Span InkColumns(int top, int bottom) const {
        Span span;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (Grey(x, y) > 40) {
                    span.left = std::min(span.left, x);
                    span.right = std::max(span.right, x);
                }
            }
        }
        return span;
    }

    std::optional<Frame> frame_;
};

TEST_F(FrontEndRenderTest, TitleTextsAreCentredOnTheirLines) {
    Show({N});
    struct Line {
        int top;
        int height;
    };
    // The title at y 100 in 48-pixel type, the start prompt at y 300 in 24.
    for (const Line line : {Line{100, 48}, Line{300, 24}}) {
        const Span ink = InkColumns(line.top, line.top + line.height);
        ASSERT_LE(ink.left, ink.right) << "no text at y " << line.top;
        EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 320.0, 4.0) << "y " << line.top;
        EXPECT_GT(ink.right - ink.left, 4 * line.height);
    }
    // The band between the two lines stays empty.
    EXPECT_GT(InkColumns(150, 298).left, InkColumns(150, 298).right);
    // Below the prompt the keys, small and centred, then nothing: no last
    // result yet.
    const Span keys = InkColumns(336, 382);
    ASSERT_LE(keys.left, keys.right);
    EXPECT_NEAR((keys.left + keys.right + 1) / 2.0, 320.0, 6.0);
    EXPECT_GT(InkColumns(384, 480).left, InkColumns(384, 480).right);
}

TEST_F(FrontEndRenderTest, CursorBarDarkensOneLevelPerBandToABlackLastBand) {
    // The last frame is drawn at frameCounter 50: pulse 20, so the bar starts
    // at 120 and each 7-pixel band is one level darker.
    GameSession.frameCounter = 44;
    Show({Z, N, N, N, N, N, N});
    // Normal is selected: the bar spans y 240..340; row 245 is clear of text.
    for (const int band : {0, 1, 20, 40, 78}) {
        const int x = 50 + 7 * band + 3;
        EXPECT_NEAR(Grey(x, 245), 120 - band, kTolerance) << "band " << band;
    }
    EXPECT_EQ(Grey(620, 245), 0);
    EXPECT_EQ(Grey(49, 245), 0);
    EXPECT_EQ(Grey(100, 239), 0);
    // The underline along the bar's bottom edge.
    EXPECT_GT(Grey(300, 340), 240);
}

TEST_F(FrontEndRenderTest, LoadingBarGrowsTenPixelsAPass) {
    // Ten passes after the one that started the game: the bar reaches x 120.
    Show({Z, N, Z, N, N, N, N, N, N, N, N, N, N});
    // A vertical gradient from 100 at the top row to 200 at the bottom.
    EXPECT_NEAR(Grey(60, 450), 100, kTolerance);
    EXPECT_NEAR(Grey(60, 461), 144, kTolerance);
    EXPECT_NEAR(Grey(60, 473), 200, kTolerance);
    EXPECT_NEAR(Grey(119, 460), 140, kTolerance);
    EXPECT_EQ(Grey(121, 460), 0);
    // The line runs on from the bar's end to x 620.
    EXPECT_GT(Grey(120, 474), 240);
    EXPECT_GT(Grey(619, 474), 240);
    EXPECT_EQ(Grey(119, 474), 0);
    EXPECT_EQ(Grey(620, 474), 0);
}

}  // namespace
