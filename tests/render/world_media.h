#pragma once

// The world's media for render tests that draw it: the three glow images and
// the fighter from the repository's media folder, wherever the test runs
// from (TEST_DATA_DIR is tests/data).

#include <string>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "state/asset_handles.h"

inline void LoadWorldMedia() {
    const std::string media = std::string(TEST_DATA_DIR) + "/../../media/";
    circleGImage = KitLoadImage((media + "circle_g.bmp").c_str(), 0);
    circleGSImage = KitLoadImage((media + "circle_g_s.bmp").c_str(), 0);
    circleG2Image = KitLoadImage((media + "circle_g2.bmp").c_str(), 0);
    fighterModel = KitLoadModel((media + "fighter1.mqo").c_str());
    ASSERT_GE(circleGImage, 0);
    ASSERT_GE(circleGSImage, 0);
    ASSERT_GE(circleG2Image, 0);
    ASSERT_GE(fighterModel, 0);
}
