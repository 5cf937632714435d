// Keys from the window's events, through SDL's offscreen driver: a key
// pressed and let go between two pumps is still seen by the second, once;
// Return confirms as Z does where the game asks it to.

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_test.h"

namespace {

// USB HID usages, which SDL's scancodes are.
constexpr int kA = 4;
constexpr int kQ = 20;
constexpr int kZ = 29;
constexpr int kReturn = 40;
constexpr int kKeypadEnter = 88;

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
        int bindXTo;
        bool enterConfirms;
        int tapped;
        bool withAlt;
        bool zSeen;
    };
    const Case cases[] = {
        {"Z's own key", 0, 0, false, kZ, false, true},
        {"another key", 0, 0, false, kQ, false, false},
        {"the key Z's action is bound to", kA, 0, false, kA, false, true},
        {"Z after its action moved away", kA, 0, false, kZ, false, false},
        {"Return in a menu", 0, 0, true, kReturn, false, true},
        {"keypad Enter in a menu", 0, 0, true, kKeypadEnter, false, true},
        {"Return in play", 0, 0, false, kReturn, false, false},
        {"Alt+Return, which toggles fullscreen", 0, 0, true, kReturn, true, false},
        {"Return bound to X's action", 0, kReturn, true, kReturn, false, false},
        {"Return bound to Z's action, in play", kReturn, 0, false, kReturn, false, true},
        {"Z itself in a menu", 0, 0, true, kZ, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitBindKey(KitKey::Z, c.bindZTo);
        KitBindKey(KitKey::X, c.bindXTo);
        KitSetEnterConfirms(c.enterConfirms ? 1 : 0);
        KitTestTapScancode(c.tapped, c.withAlt);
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
    KitBindKey(KitKey::X, 0);
    KitSetEnterConfirms(0);
}

}  // namespace
