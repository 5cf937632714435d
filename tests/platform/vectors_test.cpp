#include <cmath>

#include <gtest/gtest.h>

#include "platform/kit_test.h"

namespace {

TEST(KitVectorTest, NormalizeAndLength) {
    const Vec3 unit = KitNormalize(Vec3{3, 0, -4});
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, -0.8f);
    EXPECT_FLOAT_EQ(KitLength(Vec3{3, 0, -4}), 5.0f);
    EXPECT_FLOAT_EQ(KitLength(KitNormalize(Vec3{1e-20f, 2e-20f, 0})), 1.0f);
    EXPECT_FLOAT_EQ(KitLength(KitNormalize(Vec3{1e30f, 1e30f, 1e30f})), 1.0f);

    const Vec3 zero = KitNormalize(Vec3{0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(KitVectorTest, SegmentPointDistance) {
    const Vec3 a{0, 0, 0};
    const Vec3 b{0, 0, 170};
    struct Case {
        Vec3 p;
        float distance;
    };
    const Case cases[] = {
        {{111, 0, 85}, 111},         // beside the middle
        {{0, -112, 170}, 112},       // beside the end point
        {{3, 4, -10}, std::sqrt(125.0f)},  // before the start: to a
        {{0, 30, 210}, 50},          // past the end: to b
        {{0, 0, 60}, 0},             // on the segment
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(KitSegmentPointDistance(a, b, c.p), c.distance);
    }
    // A segment of no length is its one point.
    EXPECT_FLOAT_EQ(KitSegmentPointDistance(b, b, Vec3{0, 6, 178}), 10.0f);
}

class KitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        KitSetPerspective(1.0471966f);
        KitSetClipRange(300, 30000);
    }
    void TearDown() override { KitShutdown(); }
};

TEST_F(KitViewTest, WorldToScreenProjectsAndReportsDepthBetweenThePlanes) {
    KitSetCamera(Vec3{0, 500, 0}, Vec3{0, 500, 1}, Vec3{0, 1, 0});
    const Vec3 centre = KitWorldToScreen(Vec3{0, 500, 1000});
    EXPECT_NEAR(centre.x, 320, 1e-3);
    EXPECT_NEAR(centre.y, 240, 1e-3);
    EXPECT_GT(centre.z, 0);
    EXPECT_LT(centre.z, 1);

    // 60 degrees vertically: tan(30) x 1000 units up is the top edge; +x is
    // to the right and +y up on screen.
    const float top = 1000 * std::tan(1.0471966f / 2);
    const Vec3 upperRight = KitWorldToScreen(Vec3{top, 500 + top, 1000});
    EXPECT_NEAR(upperRight.x, 320 + 240, 0.05);
    EXPECT_NEAR(upperRight.y, 0, 0.05);

    struct Case {
        float z;
        bool between;
    };
    const Case depths[] = {{301, true}, {29999, true}, {299, false}, {30001, false}, {-1000, false}, {0, false}};
    for (const Case& c : depths) {
        const float depth = KitWorldToScreen(Vec3{10, 510, c.z}).z;
        EXPECT_EQ(depth > 0 && depth < 1, c.between) << c.z << " -> " << depth;
    }
}

TEST_F(KitViewTest, UpIsMadePerpendicularAndDegenerateCamerasKeepTheLastView) {
    // An up vector leaning forward gives the same view as a straight one.
    KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{0, 1, 5});
    const Vec3 leaning = KitWorldToScreen(Vec3{100, 200, 1000});
    KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{0, 1, 0});
    const Vec3 straight = KitWorldToScreen(Vec3{100, 200, 1000});
    EXPECT_NEAR(leaning.x, straight.x, 1e-3);
    EXPECT_NEAR(leaning.y, straight.y, 1e-3);

    KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{0, 0, 0});
    KitSetCamera(Vec3{0, 0, 0}, Vec3{0, 10, 0}, Vec3{0, 1, 0});
    const Vec3 kept = KitWorldToScreen(Vec3{100, 200, 1000});
    EXPECT_FLOAT_EQ(kept.x, straight.x);
    EXPECT_FLOAT_EQ(kept.y, straight.y);
}

}  // namespace
