// A how-to-play key box drawn through real OpenGL offscreen and read back:
// white until its key has been pressed, then yellow, with its black label
// on top.

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/phase_overlay.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "tests/platform/render_frame.h"

namespace {

using render_frame::Frame;
using render_frame::Near;
using render_frame::Rgb;

class HowToPlayPagesRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);
    }
    void TearDown() override { KitShutdown(); }

    // The slow-movement page over a black frame.
    void Draw(std::int32_t shiftPressed) {
        GameSession.phase = -3;
        GameSession.tutorialFlags[0] = shiftPressed;
        KitClearScreen();
        DrawPhaseOverlay();
        frame_.emplace();
        ASSERT_EQ(frame_->Pixels().size(), 640U * 480U * 3U);
    }

    void ExpectColour(int x, int y, Rgb expected) const {
        EXPECT_TRUE(Near(frame_->At(x, y), expected)) << "at " << x << ", " << y;
    }

    // How many pixels of the box's label area are black.
    int BlackInLabel() const {
        int black = 0;
        for (int y = 162; y < 190; ++y) {
            for (int x = 10; x < 40; ++x) {
                const Rgb c = frame_->At(x, y);
                black += c.r < 64 && c.g < 64 && c.b < 64 ? 1 : 0;
            }
        }
        return black;
    }

    std::optional<Frame> frame_;
};

TEST_F(HowToPlayPagesRenderTest, ShiftKeyBoxTurnsFromWhiteToYellowUnderItsLabel) {
    if (KitTextWidth(" ", 1, 0) == 0) {
        GTEST_SKIP() << "no font";
    }
    KitSetFontSize(24);
    // Inside the box (5, 160)-(9s + 5, 190), right of "Shift" and "↑".
    const int x = 9 * KitTextWidth(" ", 1, 0) - 2;
    Draw(0);
    ExpectColour(x, 186, {255, 255, 255});
    ExpectColour(x, 194, {0, 0, 0});  // below the box
    EXPECT_GT(BlackInLabel(), 20);
    Draw(1);
    ExpectColour(x, 186, {255, 255, 0});
    ExpectColour(7, 162, {255, 255, 0});
    EXPECT_GT(BlackInLabel(), 20);
}

}  // namespace
