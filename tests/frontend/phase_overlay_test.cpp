/*
 * Checks what DrawPhaseOverlay puts over the picture for a given phase and clock, using the
 * recorded operations. The last operation tells the cases apart: a text for the start caption, a
 * line for later phases, or the font size setting when nothing is drawn after it.
 */
#include <gtest/gtest.h>

#include "frontend/phase_overlay.h"
#include "platform/kit_test.h"
#include "state/game_session.h"

namespace {

class PhaseOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        KitTestRecord(true);
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
    }
};

TEST_F(PhaseOverlayTest, StartCaptionForThreeSecondsThenTheLeftEdgeLine) {
    struct Case {
        int phase;
        std::uint32_t phaseFrames;
        const char* drawn;  // the last operation: the caption, the line, or none
    };
    // 180 frames are three seconds at 60 a second, so 179 is the last frame with the caption and
    // 180 the first without.
    const Case cases[] = {
        {0, 0, "KitDrawText"},  {0, 179, "KitDrawText"}, {0, 180, "KitSetFontSize"},
        {0, 5000, "KitSetFontSize"}, {1, 0, "KitDrawLine"}, {10000, 0, "KitDrawLine"},
        // Negative phases are the how-to-play pages; below the last one,
        // nothing.
        {-9, 0, "KitSetFontSize"},
    };
    for (const Case& c : cases) {
        KitTestClearOps();
        GameSession.phase = c.phase;
        GameSession.phaseFrames = c.phaseFrames;
        DrawPhaseOverlay();
        const std::vector<KitOp>& ops = KitTestOps();
        ASSERT_GE(ops.size(), 3U);
        EXPECT_EQ(ops[0].name, "KitSetBlend");
        // Opaque drawing is set first, so the overlay does not depend on the blend left by earlier
        // drawing.
        EXPECT_EQ(ops[0].args, (std::vector<double>{0, 255}));
        EXPECT_EQ(ops.back().name, c.drawn) << c.phase << " " << c.phaseFrames;
        if (ops.back().name == "KitDrawText") {
            EXPECT_EQ(ops.back().text, "スタート");
            EXPECT_EQ(ops.back().args[0], 0);
            EXPECT_EQ(ops.back().args[1], 0);
        } else if (ops.back().name == "KitDrawLine") {
            // The line runs down x 0 to y 640, past the bottom of the 480-row picture.
            EXPECT_EQ(ops.back().args, (std::vector<double>{0, 0, 0, 640, 0xFFFFFF, 1}));
        }
    }
}

}  // namespace
