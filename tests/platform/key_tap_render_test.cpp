// Keys from the window's events, through SDL's offscreen driver: a key
// pressed and let go between two pumps is still seen by the second, once.

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_test.h"

namespace {

// USB HID usages, which SDL's scancodes are.
constexpr int kA = 4;
constexpr int kQ = 20;
constexpr int kZ = 29;

class KeyTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes;
        modes.virtualClock = true;
        KitTestSetModes(modes);
        ASSERT_EQ(KitInit(), 0);
        // Whatever the window brought with it.
        KitPumpMessages();
    }
    void TearDown() override { KitShutdown(); }
};

TEST_F(KeyTapTest, ATapBetweenTwoPumpsIsHeldForOne) {
    struct Case {
        const char* name;
        int bindZTo;  // a scancode for Z's action, or 0 for its default
        int tapped;
        bool zSeen;
    };
    const Case cases[] = {
        {"Z's own key", 0, kZ, true},
        {"another key", 0, kQ, false},
        {"the key Z's action is bound to", kA, kA, true},
        {"Z after its action moved away", kA, kZ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitBindKey(KitKey::Z, c.bindZTo);
        KitTestTapScancode(c.tapped);
        KitPumpMessages();
        EXPECT_EQ(KitKeyDown(KitKey::Z), c.zSeen ? 1 : 0);
        EXPECT_EQ(KitKeyPressed(KitKey::Z), c.zSeen ? 1 : 0);
        // Any key at all, for the waits that end on one.
        EXPECT_EQ(KitAnyKeyDown(), 1);
        KitPumpMessages();
        EXPECT_EQ(KitKeyDown(KitKey::Z), 0);
        EXPECT_EQ(KitAnyKeyDown(), 0);
    }
    KitBindKey(KitKey::Z, 0);
}

}  // namespace
