/*
 * Checks the text form of recorded keys in both directions. A script line gives a step count and
 * the keys held for it; ParseKeyScript turns lines into steps, ExpandKeyScript turns steps into
 * one key set each, and FormatKeyScript packs such a list into counted runs. The last test sends
 * one list through all three.
 */
#include "replay/key_script.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
constexpr KitKeySet kSpace = KitKeyBit(KitKey::Space);
constexpr KitKeySet kShiftLeft = KitKeyBit(KitKey::LeftShift) | KitKeyBit(KitKey::Left);

TEST(KeyScriptTest, ParsesStepsCommentsAndBlankLines) {
    struct Case {
        const char* text;
        std::vector<KeyScriptStep> steps;
    };
    const Case cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"1 Z", {{1, kZ}}},
        {"60\n", {{60, 0}}},
        {"3 LSHIFT LEFT # slow, to the left\n\t2\tSPACE\r\n", {{3, kShiftLeft}, {2, kSpace}}},
        {"5 Z Z X\n", {{5, kZ | KitKeyBit(KitKey::X)}}},
        {"2 UP DOWN RIGHT#no space before the comment\n",
         {{2, KitKeyBit(KitKey::Up) | KitKeyBit(KitKey::Down) | KitKeyBit(KitKey::Right)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyScript script = ParseKeyScript(c.text);
        EXPECT_EQ(script.error, "");
        // The loop below indexes both lists by the expected size, so a shorter result has to end
        // the test here.
        ASSERT_EQ(script.steps.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(script.steps[i].count, c.steps[i].count);
            EXPECT_EQ(script.steps[i].keys, c.steps[i].keys);
        }
    }
}

TEST(KeyScriptTest, NamesTheLineOfAMalformedStep) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 Z\n", "line 1: count \"0\" is not a whole number"},
        {"1\n# fine\n\n-5\n", "line 4: count \"-5\""},
        {"1\n+5\n", "line 2: count \"+5\""},
        {"Z 10\n", "line 1: count \"Z\""},
        {"10Z\n", "line 1: count \"10Z\""},
        {"1.5\n", "line 1: count \"1.5\""},
        {"99999999999999999999\n", "line 1: count"},
        {"1 Z\n2 A\n", "line 2: unknown key \"A\""},
        {"1 z\n", "line 1: unknown key \"z\""},
        {"1 SHIFT\n", "line 1: unknown key \"SHIFT\""},
        {"1 Z,X\n", "line 1: unknown key \"Z,X\""},
        {"9000000\n2000000\n", "line 2: the script runs past 10000000 steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyScript script = ParseKeyScript(c.text);
        // rfind from position 0 can match only at the start, so a case may leave off the message's
        // tail.
        EXPECT_EQ(script.error.rfind(c.error, 0), 0U) << script.error;
    }
}

TEST(KeyScriptTest, FormattedRunsReadBackAsTheSameKeys) {
    const std::vector<KitKeySet> keys = {
        0, 0, kZ, kZ, kZ, kZ | kShiftLeft, kKitOtherKeyBit, kKitPauseAskedBit | kSpace, KitKeyBit(KitKey::O),
        KitKeyBit(KitKey::M) | KitKeyBit(KitKey::H) | KitKeyBit(KitKey::Escape), 0,
    };
    const std::string text = FormatKeyScript(keys);
    // Two empty sets and three of Z make the first runs; the eight characters stop before the
    // third run's key names, whose order is left open.
    EXPECT_EQ(text.substr(0, 8), "2\n3 Z\n1 ");
    const KeyScript script = ParseKeyScript(text);
    ASSERT_EQ(script.error, "");
    EXPECT_EQ(ExpandKeyScript(script.steps), keys);
    EXPECT_EQ(FormatKeyScript({}), "");
}

}  // namespace
