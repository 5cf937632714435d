#pragma once

// A started program on the headless kit, recording every kit operation the
// game issues; shut down after each test.

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "cues/cues.h"
#include "platform/kit_test.h"
#include "sound/sound.h"
#include "state/tables.h"

class RecordedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests share one process: what an earlier test left in the tables,
        // cues it raised and never took, and its sound levels (a mute, say)
        // must not carry over.
        ResetAllTables();
        TakeCues();
        SetSoundLevels(SoundLevels{});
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
