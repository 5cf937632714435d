#include <gtest/gtest.h>

#include "platform/renderer.h"

namespace {

TEST(FitTargetTest, CentresTheLargestFourByThreeAreaOrItsLargestWholeMultiple) {
    struct Case {
        int width;
        int height;
        bool integer;
        kit::PresentArea area;
    };
    const Case cases[] = {
        {640, 480, false, {0, 0, 640, 480, true}},
        {640, 480, true, {0, 0, 640, 480, true}},
        // A 1080p screen: 1440x1080 smoothed, or 1280x960 sharp.
        {1920, 1080, false, {240, 0, 1440, 1080, false}},
        {1920, 1080, true, {320, 60, 1280, 960, true}},
        // Exactly twice: sharp either way.
        {1280, 960, false, {0, 0, 1280, 960, true}},
        // Smaller than the target: no whole multiple fits, so it shrinks.
        {320, 480, true, {0, 120, 320, 240, false}},
        {0, 0, true, {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const kit::PresentArea a = kit::FitTarget(c.width, c.height, c.integer);
        EXPECT_EQ(a.left, c.area.left) << c.width << "x" << c.height << " " << c.integer;
        EXPECT_EQ(a.bottom, c.area.bottom) << c.width << "x" << c.height;
        EXPECT_EQ(a.width, c.area.width) << c.width << "x" << c.height;
        EXPECT_EQ(a.height, c.area.height) << c.width << "x" << c.height;
        EXPECT_EQ(a.sharp, c.area.sharp) << c.width << "x" << c.height << " " << c.integer;
    }
}

}  // namespace
