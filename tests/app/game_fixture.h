#pragma once

// A started program on the headless kit, recording every kit operation the
// game issues; shut down after each test.

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "state/camera_rig.h"
#include "state/game_session.h"

class RecordedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        CameraRig = CameraRigTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        KitTestRecord(true);
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
    }
};
