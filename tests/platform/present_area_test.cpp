#include <gtest/gtest.h>

#include "platform/kit_internal.h"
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

// The window asked for (settings, --scale) within the display's usable
// area less its borders: kept where it fits, else the largest 4:3 size
// within both.
TEST(FitWindowTest, KeepsASizeThatFitsAndShrinksOneThatDoesNotToFourByThree) {
    struct Case {
        const char* name;
        kit::WindowSize asked;
        kit::WindowSize area;
        kit::WindowSize fitted;
    };
    const Case cases[] = {
        {"fits", {1280, 960}, {1920, 1050}, {1280, 960}},
        {"exactly the area", {1024, 768}, {1024, 768}, {1024, 768}},
        // --scale 2 on a 1024x768 screen, without and with a panel and a
        // title bar taking 58 rows.
        {"--scale 2, too wide and too tall", {1280, 960}, {1024, 768}, {1024, 768}},
        {"--scale 2 under a panel", {1280, 960}, {1024, 710}, {946, 710}},
        {"too wide, the height asked fits", {2000, 480}, {1024, 710}, {640, 480}},
        {"too tall, the width asked fits", {640, 4320}, {1024, 710}, {640, 480}},
        {"window_height = 99999", {640, 99999}, {1920, 1050}, {640, 480}},
        {"as hand-edited, 320 wide", {320, 4320}, {1024, 710}, {320, 240}},
        // A shape the player dragged the window to is theirs.
        {"not 4:3, fits", {1000, 500}, {1024, 710}, {1000, 500}},
        {"not 4:3, too wide", {1600, 600}, {1024, 710}, {800, 600}},
        {"tiny", {1, 1}, {1024, 710}, {320, 240}},
        {"a display smaller than the picture", {640, 480}, {600, 400}, {533, 400}},
        {"a display smaller than the least window", {640, 480}, {200, 100}, {133, 100}},
        {"an area of one pixel", {640, 480}, {1, 1}, {1, 1}},
        {"no area known", {5000, 4000}, {0, 0}, {5000, 4000}},
        {"far too large", {2147483647, 2147483647}, {1024, 768}, {1024, 768}},
    };
    for (const Case& c : cases) {
        const kit::WindowSize fitted = kit::FitWindow(c.asked, c.area);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.name;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.name;
    }
}

}  // namespace
