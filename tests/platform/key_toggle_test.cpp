// A latching key (KitSetKeyToggle) through the kit's scripted seam: what the
// game sees of it pass by pass, what a recording keeps, and a playback.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_test.h"

namespace {

constexpr KitKeySet Z = KitKeyBit(KitKey::Z);

class KeyToggleTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override { KitShutdown(); }
};

// One character a pass. `held`: '.' nothing, 'Z' the key Z, 'P' a
// controller's south button. `asked`, before the pass's pump: '.' nothing,
// 'L' latch Z, 'U' stop latching it, 'R' let its latch go. Returns what
// KitKeyDown(Z) read in each pass, as '0' and '1'.
std::string Seen(const std::string& held, const std::string& asked) {
    std::vector<KitKeySet> keys;
    std::vector<KitPadFrame> pads;
    for (const char c : held) {
        keys.push_back(c == 'Z' ? Z : 0);
        pads.push_back(KitPadFrame{true, c == 'P' ? KitPadBit(KitPadButton::South) : 0});
    }
    KitTestSetKeyScript(keys);
    KitTestSetPadScript(pads);
    std::string seen;
    for (std::size_t pass = 0; pass < held.size(); ++pass) {
        switch (asked[pass]) {
        case 'L': KitSetKeyToggle(KitKey::Z, 1); break;
        case 'U': KitSetKeyToggle(KitKey::Z, 0); break;
        case 'R': KitReleaseKeyToggle(KitKey::Z); break;
        default: break;
        }
        KitPumpMessages();
        seen += KitKeyDown(KitKey::Z) != 0 ? '1' : '0';
        KitWaitVBlank(1);
    }
    return seen;
}

TEST_F(KeyToggleTest, EachPressFlipsTheLatch) {
    struct Case {
        const char* what;
        const char* held;
        const char* asked;
        const char* seen;
    };
    const Case cases[] = {
        {"a tap holds the key until the next tap", ".Z...Z..", "L.......", "01111000"},
        {"a hold is one press", ".ZZZZ...", "L.......", "01111111"},
        {"a controller's button latches it too", ".P...P..", "L.......", "01111000"},
        {"a key held since before it latched is no press", "ZZZ..Z", "..L...", "110001"},
        {"not latching, the key reads as itself and the latch waits", ".Z..Z.Z...", "L..U....L.", "0110101011"},
        {"letting go of the latch", ".Z....", "L..R..", "011000"},
        {"a let-go latch takes the next press", ".Z..Z.", "L..R..", "011011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(Seen(c.held, c.asked), c.seen);
    }
}

// The game sees the latch as a held key, and so does a recording of what it
// saw; a playback shows the recording whatever the devices latch.
TEST_F(KeyToggleTest, ARecordingKeepsTheLatchAsAHeldKey) {
    KitTestSetKeyScript({0, Z, 0, 0, 0, Z, 0, 0});
    KitSetKeyToggle(KitKey::Z, 1);
    KitPumpMessages();
    KitStartInputRecording();
    std::vector<int> anyKey;
    for (int pass = 1; pass < 4; ++pass) {
        KitWaitVBlank(1);
        KitPumpMessages();
        anyKey.push_back(KitAnyKeyDown());
    }
    EXPECT_EQ(anyKey, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(KitDeviceAnyKeyDown(), 0);
    EXPECT_EQ(KitStopInputRecording(), (std::vector<KitKeySet>{0, Z, Z, Z}));

    // The latch reads 1, 1, 0, 0 over these passes: the devices press Z
    // again at the playback's second pump.
    KitPlayInput({0, Z, Z, 0});
    std::vector<int> seen;
    for (int pass = 0; pass < 4; ++pass) {
        seen.push_back(KitKeyDown(KitKey::Z));
        KitWaitVBlank(1);
        KitPumpMessages();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 0}));
}

}  // namespace
