// Game controllers through the kit's scripted seam: the same mapping as a
// real pad, hot-plug, and which device was used last.

#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_test.h"

namespace {

// KeysFor asks only about these keys, so a key left out of this list could be held by a pad
// without a test noticing.
constexpr KitKey kAllKeys[] = {KitKey::Up,    KitKey::Down, KitKey::Left, KitKey::Right,  KitKey::LeftShift, KitKey::Z,
                               KitKey::X,     KitKey::Space, KitKey::M,   KitKey::Escape, KitKey::H};

// Builds a connected pad with everything not given at rest. Positive x is right and positive y is
// down, as the stick case in the table below expects.
KitPadFrame Pad(std::uint32_t buttons, float x = 0, float y = 0, float leftTrigger = 0, float rightTrigger = 0) {
    return KitPadFrame{true, buttons, x, y, leftTrigger, rightTrigger};
}

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override { KitShutdown(); }

    // The keys held while the pad is in `frame`.
    static KitKeySet KeysFor(const KitPadFrame& frame) {
        // The keyboard script is empty, so a key found held after the pump comes from the pad
        // frame.
        KitTestSetKeyScript({0, 0});
        KitTestSetPadScript({frame, frame});
        KitPumpMessages();
        KitKeySet held = 0;
        for (const KitKey key : kAllKeys) {
            if (KitKeyDown(key) != 0) {
                held |= KitKeyBit(key);
            }
        }
        // Returning the whole set makes an extra key fail a case just as a missing one does.
        return held;
    }
};

TEST_F(PadTest, ButtonsSticksAndTriggersHoldTheGamesKeys) {
    using B = KitPadButton;
    struct Case {
        const char* what;
        KitPadFrame frame;
        KitKeySet keys;
    };
    // The analogue rows bracket their thresholds from both sides: 0.6 and 0.5 on the stick hold
    // keys where 0.3 does not, and a left trigger at 0.7 does where a right one at 0.2 does not.
    // The last row bypasses Pad, which always reports a connected pad, to show that full inputs
    // count for nothing once unplugged.
    const Case cases[] = {
        {"d-pad", Pad(KitPadBit(B::DpadUp) | KitPadBit(B::DpadLeft)), KitKeyBit(KitKey::Up) | KitKeyBit(KitKey::Left)},
        {"stick past the dead zone", Pad(0, 0.6f, 0.5f), KitKeyBit(KitKey::Right) | KitKeyBit(KitKey::Down)},
        {"stick resting a little off centre", Pad(0, 0.3f, -0.3f), 0},
        {"south fires", Pad(KitPadBit(B::South)), KitKeyBit(KitKey::Z)},
        {"east charges", Pad(KitPadBit(B::East)), KitKeyBit(KitKey::X)},
        {"west charges too", Pad(KitPadBit(B::West)), KitKeyBit(KitKey::X)},
        {"start pauses", Pad(KitPadBit(B::Start)), KitKeyBit(KitKey::Space)},
        {"back is Esc", Pad(KitPadBit(B::Back)), KitKeyBit(KitKey::Escape)},
        {"north is how to play", Pad(KitPadBit(B::North)), KitKeyBit(KitKey::H)},
        {"a shoulder slows", Pad(KitPadBit(B::RightShoulder)), KitKeyBit(KitKey::LeftShift)},
        {"a trigger pulled past half slows", Pad(0, 0, 0, 0.7f), KitKeyBit(KitKey::LeftShift)},
        {"a trigger touched does not", Pad(0, 0, 0, 0, 0.2f), 0},
        {"a disconnected pad holds nothing", KitPadFrame{false, KitPadBit(B::South), 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeysFor(c.frame), c.keys) << c.what;
    }
}

TEST_F(PadTest, ADisconnectAsksForOnePauseAndTheLastDeviceUsedIsKnown) {
    const KitKeySet z = KitKeyBit(KitKey::Z);
    // Tick 0 keyboard Z; tick 1 the pad's south button; tick 3 unplugged.
    KitTestSetKeyScript({z, 0, 0, 0, 0});
    KitTestSetPadScript({KitPadFrame{true}, Pad(KitPadBit(KitPadButton::South)), KitPadFrame{true}, KitPadFrame{},
                         KitPadFrame{}});
    std::vector<int> fromPad;
    std::vector<int> pauses;
    // Each pass pumps first, reads that tick's state, then waits one blank to move both scripts
    // on. The pause request is taken once a tick, so a second one would show up as another 1.
    for (int tick = 0; tick < 5; ++tick) {
        KitPumpMessages();
        fromPad.push_back(KitLastInputFromPad());
        pauses.push_back(KitTakePauseRequest());
        KitWaitVBlank(1);
    }
    // Releasing the button at tick 2 and unplugging at tick 3 leave the pad as the last device
    // used, since no key follows it.
    EXPECT_EQ(fromPad, (std::vector<int>{0, 1, 1, 1, 1}));
    // Tick 4 is still unplugged but reads 0: the request comes from the change, not the state.
    EXPECT_EQ(pauses, (std::vector<int>{0, 0, 0, 1, 0}));
}

// What ends a pause: a pad's button as much as a key.
TEST_F(PadTest, APadButtonCountsAsAnyKey) {
    KitTestSetKeyScript(std::vector<KitKeySet>(4, 0));
    KitTestSetPadScript({KitPadFrame{true}, KitPadFrame{true}, Pad(KitPadBit(KitPadButton::Start)), KitPadFrame{true}});
    std::vector<int> down;
    for (int tick = 0; tick < 4; ++tick) {
        KitPumpMessages();
        down.push_back(KitAnyKeyDown());
        KitWaitVBlank(1);
    }
    // Being connected is not a press, and the 1 lasts only while Start is down.
    EXPECT_EQ(down, (std::vector<int>{0, 0, 1, 0}));
}

}  // namespace
