// Passes that are not presented, on real OpenGL: fast-forward on the virtual
// clock makes them deterministic. Such a pass draws nothing into the target,
// yet the render state it sets carries over to the next drawn pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tests/platform/render_frame.h"

namespace {

using namespace render_frame;

class FrameSkipTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        KitTestSetModes(modes);
        ASSERT_EQ(KitInit(), 0);
        KitTestSetKeyScript(std::vector<KitKeySet>(100, 0));
        KitTestOnPresent([this] { ++presented_; });
    }
    void TearDown() override { KitShutdown(); }

    // A whole-target rectangle in the given colour, under whatever tint and
    // blend are in force.
    static void Fill(Rgb c) { KitDrawRect(0, 0, 640, 480, KitRGB(c.r, c.g, c.b), 1); }

    int presented_ = 0;
};

TEST_F(FrameSkipTest, ASkippedPassDrawsNothingButHandsOnItsRenderState) {
    KitSetFastForward(2);
    // Drawn: red.
    KitClearScreen();
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    Fill({255, 0, 0});
    KitPresent();
    KitWaitVBlank(1);
    EXPECT_EQ(presented_, 1);
    // Skipped: its clear and its blue reach no pixel; it leaves a
    // half-strength additive blend and a green-only tint behind.
    KitClearScreen();
    Fill({0, 0, 255});
    KitSetBlend(kKitBlendAdditive, 128);
    KitSetTint(0, 255, 0);
    KitPresent();
    EXPECT_EQ(presented_, 1);
    EXPECT_TRUE(Near(Frame().At(320, 240), {255, 0, 0}));
    KitWaitVBlank(1);
    // Drawn again, inheriting the state: white over red comes out as red
    // plus half of green.
    Fill({255, 255, 255});
    KitPresent();
    EXPECT_EQ(presented_, 2);
    EXPECT_TRUE(Near(Frame().At(10, 10), {255, 128, 0}));
}

TEST_F(FrameSkipTest, PointsAreDrawnOnlyWhereTheyProjectBetweenThePlanes) {
    KitSetPerspective(60.0f * 3.14159265f / 180.0f);
    KitSetClipRange(300.0f, 30000.0f);
    KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    const Vec3 points[] = {{0, 0, 1000}, {0, 0, 100}, {0, 0, 40000}, {0, 0, -1000}};
    KitClearScreen();
    KitSetTint(255, 255, 255);
    KitTestRecord(true);
    KitDrawPoints(points, 4, KitRGB(255, 255, 0));
    KitTestRecord(false);
    ASSERT_EQ(KitTestOps().size(), 1U);
    EXPECT_EQ(KitTestOps()[0].name, "KitDrawPixel");
    EXPECT_EQ(KitTestOps()[0].args, (std::vector<double>{320, 240, 0xFFFF00}));
    KitTestClearOps();
    KitPresent();
    const Frame frame;
    EXPECT_TRUE(Near(frame.At(320, 240), {255, 255, 0}));
    // Nothing else is lit: the one yellow pixel has two non-zero bytes.
    int nonZeroBytes = 0;
    for (const std::uint8_t byte : frame.Pixels()) {
        nonZeroBytes += byte != 0 ? 1 : 0;
    }
    EXPECT_EQ(nonZeroBytes, 2);
}

TEST_F(FrameSkipTest, PresentingAgainShowsTheLastFrameAndDrawsNothing) {
    KitClearScreen();
    Fill({0, 255, 0});
    KitPresent();
    KitWaitVBlank(1);
    const std::vector<std::uint8_t> shown = KitTestReadPixels();
    KitTestRecord(true);
    for (int pass = 0; pass < 3; ++pass) {
        KitPumpMessages();
        KitPresentAgain();
        KitWaitVBlank(1);
    }
    KitTestRecord(false);
    EXPECT_EQ(KitTestReadPixels(), shown);
    int again = 0;
    for (const KitOp& op : KitTestOps()) {
        again += op.name == "KitPresentAgain" ? 1 : 0;
    }
    EXPECT_EQ(again, 3);
    // Only frames the game drew count as presented for tests' hooks.
    EXPECT_EQ(presented_, 1);
}

}  // namespace
