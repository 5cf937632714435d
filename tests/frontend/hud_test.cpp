/*
 * Draws HUD frames headless and checks the recorded draw calls by their exact positions, colours,
 * blend state and text. A test sets the global state tables, calls Frame(), which runs DrawHud and
 * returns its draws, then picks out rectangles, lines or texts. DrawHud also writes state: it
 * moves the lagging bar width and sets the running total, so one frame feeds the next and the
 * order of calls within a test matters. SetUp puts the tables back to a game with a ship at full
 * hit points and no boss.
 */
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../render/draw_trace.h"
#include "frontend/hud.h"
#include "platform/kit_test.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"

namespace {

// A double, because recorded arguments are doubles, colours included, and are compared without
// conversion.
constexpr double kWhite = 0xFFFFFF;

// The tests tell the bars apart by their rows: the player's bar is framed at x 20 to 620, y 450 to
// 470, the charge gauge at x 20 to 220, y 430 to 445, and the boss's bar at x 20 to 620, y 20 to
// 40.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state tables are globals shared by the tests, so each one is rebuilt here; otherwise
        // a boss or a score left by one test would show up in the next.
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        CameraRig = CameraRigTable{};
        PlayerShip = PlayerShipTable{};
        BossUnit = BossUnitTable{};
        ResultTally = ResultTallyTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        // Recording starts after KitInit, so the first frame's operations are DrawHud's alone.
        KitTestRecord(true);
        // The default camera: at the origin, looking along +z.
        PlayerShip.position = MakeVec3(0, 0, 1000);
        PlayerShip.forward = MakeVec3(0, 0, 1);
        PlayerShip.hitPoints = 100;
        PlayerShip.maxHitPoints = 100;
        // At 100 of 100 hit points the bar is 600 pixels long, so the lagging width starts level
        // with it and stays still unless a test changes one of the two.
        GameSession.hpBarWidth = 600;
        // A frame in which neither bar's highlight shows.
        GameSession.frameCounter = 30;
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
    }

    // The draws of one DrawHud, with any state set since the last, valid
    // for the rest of the test.
    std::vector<TracedDraw> Frame() {
        DrawHud();
        // The operations are copied before the log is cleared, and the trace is built on the copy,
        // because each TracedDraw points back at its operation through op. Tracing the log itself
        // would leave those pointers dangling at the next frame.
        frames_.push_back(KitTestOps());
        KitTestClearOps();
        return TraceDraws(frames_.back());
    }

    // Lines in the columns of a highlight: vertical, one pixel, white,
    // spanning the given rows.
    static std::vector<TracedDraw> HighlightLines(const std::vector<TracedDraw>& draws, int y1, int y2) {
        std::vector<TracedDraw> lines;
        for (const TracedDraw& d : DrawsNamed(draws, "KitDrawLine")) {
            // Arguments are x1, y1, x2, y2, colour. The colour test keeps out the gauge's grey
            // separators and the green reticle, which are also drawn with KitDrawLine.
            const std::vector<double>& a = d.op->args;
            if (a[0] == a[2] && a[1] == y1 && a[3] == y2 && a[4] == kWhite) {
                lines.push_back(d);
            }
        }
        return lines;
    }

    // Each entry is left, top, right, bottom, colour and a last value that is 1 for a filled box
    // and 0 for an outline.
    static std::vector<std::vector<double>> Rects(const std::vector<TracedDraw>& draws) {
        std::vector<std::vector<double>> rects;
        for (const TracedDraw& d : DrawsNamed(draws, "KitDrawRect")) {
            rects.push_back(d.op->args);
        }
        return rects;
    }

    // Looks for one rectangle with all its arguments equal, wherever it comes in the drawing
    // order. Other rectangles are ignored, so a test names only those it cares about.
    static bool Has(const std::vector<std::vector<double>>& all, const std::vector<double>& one) {
        for (const std::vector<double>& a : all) {
            if (a == one) {
                return true;
            }
        }
        return false;
    }

private:
    // A deque, since push_back leaves its existing elements where they are: draws from an earlier
    // Frame() stay usable after later ones.
    std::deque<std::vector<KitOp>> frames_;
};

TEST_F(HudTest, LaggingWidthClimbsAfterAGameStartsAndStopsTwoShort) {
    GameSession.hpBarWidth = 0;
    // Each frame adds a third of the gap to 600, rounded down: from 0 it is 200, from 200 it is
    // 400 / 3 = 133, giving 333. At 598 the gap is 2 and 2 / 3 is 0, so the climb stops there.
    const int climb[] = {200, 333, 422, 481, 520, 546, 564, 576, 584, 589, 592, 594, 596, 597, 598, 598, 598};
    for (const int expected : climb) {
        // Taken before the frame, because DrawHud draws the box at the old width and then moves
        // the width on.
        const int before = GameSession.hpBarWidth;
        const std::vector<std::vector<double>> rects = Rects(Frame());
        // The lagging box spans from the bar's end back to the old width.
        EXPECT_TRUE(Has(rects, {620, 451, 20.0 + before, 468, kWhite, 1})) << before;
        EXPECT_EQ(GameSession.hpBarWidth, expected);
    }
}

TEST_F(HudTest, LaggingWidthFollowsDamageAndLandsOnTheBar) {
    PlayerShip.hitPoints = 50;
    // The bar is now 300 long and the width falls by a third of the gap: 600 - 300 / 3 = 500, then
    // 500 - 200 / 3 = 434. The end differs from the climb: from 303 the next frame gives 300, not
    // 302, so a fall lands exactly on the bar.
    const int fall[] = {500, 434, 390, 360, 340, 327, 318, 312, 308, 306, 304, 303, 300, 300};
    for (const int expected : fall) {
        Frame();
        EXPECT_EQ(GameSession.hpBarWidth, expected);
    }
}

TEST_F(HudTest, BarBodyAndNumbersOnlyWhileTheShipHasHitPoints) {
    struct Case {
        int hitPoints;
        bool body;
    };
    for (const Case c : {Case{37, true}, Case{0, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.hitPoints);
        PlayerShip.hitPoints = c.hitPoints;
        // Set again for each case, since the frame before has moved it. It puts the lagging box's
        // far end at 20 + 400 = 420.
        GameSession.hpBarWidth = 400;
        const std::vector<TracedDraw> draws = Frame();
        const std::vector<std::vector<double>> rects = Rects(draws);
        // Six pixels a hit point. With 37 left, w is 222: the blue body ends at 240 and the
        // lagging box begins at 242. With -1, w is -6 and the lagging box begins at 14, left of
        // the frame; neither it nor the outlines depend on the ship being alive.
        const double w = c.hitPoints * 6.0;
        EXPECT_EQ(Has(rects, {23, 454, 18 + w, 467, 0x0000FF, 1}), c.body);
        EXPECT_TRUE(Has(rects, {20 + w, 451, 420, 468, kWhite, 1}));
        EXPECT_TRUE(Has(rects, {20, 450, 620, 470, kWhite, 0}));
        EXPECT_TRUE(Has(rects, {21, 451, 619, 469, kWhite, 0}));
        bool numbers = false;
        for (const TracedDraw& t : DrawsNamed(draws, "KitDrawText")) {
            // Both numbers are padded to four characters.
            numbers = numbers || t.op->text == "  37/ 100";
        }
        EXPECT_EQ(numbers, c.body);
    }
}

// The band sweeps 30 pixels a frame: at frame 10 it covers bar columns 199
// to 299, brightest in the middle; only the filled part shows it.
TEST_F(HudTest, HighlightBandFadesInAndOutAndStopsAtTheBarEnd) {
    GameSession.frameCounter = 10;
    struct Case {
        int hitPoints;
        std::size_t columns;
    };
    // With 100 hit points the whole band of 101 columns fits. With 40 the bar ends at column 240,
    // so only columns 199 to 240 are drawn, 42 of them.
    for (const Case c : {Case{100, 101}, Case{40, 42}}) {
        SCOPED_TRACE(c.hitPoints);
        PlayerShip.hitPoints = c.hitPoints;
        const std::vector<TracedDraw> lines = HighlightLines(Frame(), 452, 468);
        ASSERT_EQ(lines.size(), c.columns);
        // Bar column 199 is screen x 219, as the bar starts at x 20.
        EXPECT_EQ(lines.front().op->args[0], 219);
        EXPECT_EQ(lines.front().blendAmount, 0);
        EXPECT_EQ(lines.back().op->args[0], 219 + c.columns - 1);
        // The blend amount rises by 200 / 51 a column in whole numbers, so column 25 has 5000 / 51
        // = 98. It peaks at 200 in column 51 and falls the same way, down to 400 / 51 = 7 in
        // column 100.
        EXPECT_EQ(lines[25].blendAmount, 25 * 200 / 51);
        EXPECT_EQ(lines[25].blendMode, 2);
        if (c.columns == 101) {
            EXPECT_EQ(lines[51].blendAmount, 200);
            EXPECT_EQ(lines[100].blendAmount, 2 * 200 / 51);
        } else {
            // The cut leaves the brightness alone: the last column drawn is still on the rising
            // side, at 8200 / 51 = 160.
            EXPECT_EQ(lines.back().blendAmount, 41 * 200 / 51);
        }
    }
    // At frame 0 the band lies left of the bar: no column is drawn.
    GameSession.frameCounter = 0;
    EXPECT_TRUE(HighlightLines(Frame(), 452, 468).empty());
}

TEST_F(HudTest, ChargeGaugeSegmentsAndSeparators) {
    // Every 100 of charge is one 20-pixel segment. 350 gives three full segments, bright from x 20
    // to 80, and half of the fourth, dark from 80 to 90.
    PlayerShip.chargeGauge = 350;
    // Gauge phase 75: the band starts 54 pixels in and is cut where the
    // bright part ends, 60.
    GameSession.frameCounter = 15;
    const std::vector<TracedDraw> draws = Frame();
    const std::vector<std::vector<double>> rects = Rects(draws);
    EXPECT_TRUE(Has(rects, {20, 430, 80, 445, 0x3232FF, 1}));
    EXPECT_TRUE(Has(rects, {80, 430, 90, 445, 0x000096, 1}));
    EXPECT_TRUE(Has(rects, {20, 430, 220, 445, kWhite, 0}));
    EXPECT_TRUE(Has(rects, {21, 431, 219, 444, kWhite, 0}));
    const std::vector<TracedDraw> band = HighlightLines(draws, 430, 445);
    // Columns 54 to 60, both ends included, which is x 74 to 80.
    ASSERT_EQ(band.size(), 7U);
    EXPECT_EQ(band.front().op->args[0], 74);
    EXPECT_EQ(band.back().op->args[0], 80);
    int separators = 0;
    for (const TracedDraw& d : DrawsNamed(draws, "KitDrawLine")) {
        if (d.op->args[4] == 0x9B9B9B) {
            // The count so far gives the x expected next, so the separators must come left to
            // right: 40, 60, up to 200. Ten segments have nine boundaries between them.
            EXPECT_EQ(d.op->args,
                      (std::vector<double>{40.0 + 20 * separators, 431, 40.0 + 20 * separators, 444, 0x9B9B9B, 1}));
            EXPECT_EQ(d.blendMode, 0);
            ++separators;
        }
    }
    EXPECT_EQ(separators, 9);
}

// The gauge's filled boxes are opaque whether or not the hit-point bar's
// highlight band, which leaves a faint additive blend, is on the bar.
TEST_F(HudTest, GaugeFillIsOpaqueWhateverTheBarHighlightLeft) {
    PlayerShip.chargeGauge = 1000;
    struct Case {
        unsigned frame;
        int mode;
        int amount;
    };
    // At frame 10 the band crosses the full hit-point bar and its last line is blended at 7; at
    // frame 30 there is no band. Both must end in mode 0 at 255.
    for (const Case c : {Case{10, 0, 255}, Case{30, 0, 255}}) {
        GameSession.frameCounter = c.frame;
        const std::vector<TracedDraw> rects = DrawsNamed(Frame(), "KitDrawRect");
        bool found = false;
        for (const TracedDraw& r : rects) {
            if (r.op->args[1] == 430 && r.op->args[5] == 1 && r.op->args[4] == 0x3232FF) {
                EXPECT_EQ(r.blendMode, c.mode) << c.frame;
                EXPECT_EQ(r.blendAmount, c.amount) << c.frame;
                found = true;
            }
        }
        // Without this the test would pass when no bright box was drawn, since the checks above
        // run only on a match.
        EXPECT_TRUE(found);
    }
}

TEST_F(HudTest, BossBarWhileTheBossIsPresentWhateverItsHitPoints) {
    BossUnit.maxHitPoints[0] = 1000;
    BossUnit.barWidth[0] = 600;
    ResultTally.bossBonus = -123;
    // The boss's maximum and bar width are already set here, and the bar is drawn below even at 0
    // hit points, so it is state[0] that brings it up.
    EXPECT_FALSE(Has(Rects(Frame()), {20, 20, 620, 40, kWhite, 0})) << "no boss bar while it is absent";
    struct Case {
        int hitPoints;
        double w;
    };
    // 600 pixels for 1000 hit points: 500 gives 300. At -100 the width is -60 and the fill is
    // still issued, with its right edge at -42, unlike the player's body, which is left out at 0
    // and below.
    for (const Case c : {Case{500, 300}, Case{0, 0}, Case{-100, -60}}) {
        SCOPED_TRACE(c.hitPoints);
        BossUnit.state[0] = 2;
        BossUnit.hitPoints[0] = c.hitPoints;
        const std::vector<TracedDraw> draws = Frame();
        const std::vector<std::vector<double>> rects = Rects(draws);
        EXPECT_TRUE(Has(rects, {23, 24, 18 + c.w, 37, 0xFF0000, 1}));
        EXPECT_TRUE(Has(rects, {22, 22, 20 + c.w, 24, 0xFF9696, 1}));
        EXPECT_TRUE(Has(rects, {20, 20, 620, 40, kWhite, 0}));
        bool bonus = false;
        for (const TracedDraw& t : DrawsNamed(draws, "KitDrawText")) {
            // The bonus is padded to six characters, sign included.
            if (t.op->text == "  -123") {
                bonus = true;
                EXPECT_EQ(t.op->args[1], 74);
                EXPECT_EQ(t.op->args[4], 12);
                EXPECT_EQ(t.blendMode, 0);
            }
        }
        EXPECT_TRUE(bonus);
    }
}

TEST_F(HudTest, BossHighlightRunsHalfAPeriodAfterThePlayers) {
    BossUnit.state[0] = 1;
    BossUnit.hitPoints[0] = 1000;
    BossUnit.maxHitPoints[0] = 1000;
    // The boss's band now stands where the player's stands at frame 10, so it runs 30 frames
    // behind. The player's own band is at bar column 1099, far past the end at 600.
    GameSession.frameCounter = 40;
    const std::vector<TracedDraw> draws = Frame();
    const std::vector<TracedDraw> boss = HighlightLines(draws, 22, 38);
    ASSERT_EQ(boss.size(), 101U);
    EXPECT_EQ(boss.front().op->args[0], 219);
    EXPECT_TRUE(HighlightLines(draws, 452, 468).empty());
}

TEST_F(HudTest, ScoreIsKillPlusHitScoreAndBecomesTheTotal) {
    ResultTally.killScore = 1200;
    ResultTally.hitScore = 35;
    bool shown = false;
    for (const TracedDraw& t : DrawsNamed(Frame(), "KitDrawText")) {
        if (t.op->text == "Score:  1235") {
            shown = true;
            EXPECT_EQ(t.op->args[0], 480);
            EXPECT_EQ(t.op->args[1], 50);
            EXPECT_EQ(t.op->args[4], 24);
            EXPECT_EQ(t.blendMode, 2);
        }
    }
    EXPECT_TRUE(shown);
    // DrawHud itself stores the sum. The bonuses are not in it; TallyResult works out the total
    // again with them when the game is over.
    EXPECT_EQ(ResultTally.total, 1235);
}

TEST_F(HudTest, ReticleCrossAndLockOnBrackets) {
    // The aim point 1500 ahead of the ship projects to the screen centre.
    const auto greenLines = [](const std::vector<TracedDraw>& draws) {
        std::vector<std::vector<double>> lines;
        for (const TracedDraw& d : DrawsNamed(draws, "KitDrawLine")) {
            if (d.op->args[4] == 0x00FF00) {
                EXPECT_EQ(d.blendMode, 2);
                EXPECT_EQ(d.depthTest, 0);
                lines.push_back({d.op->args[0], d.op->args[1], d.op->args[2], d.op->args[3]});
            }
        }
        return lines;
    };
    // The arms run from 20 pixels out to 10 pixels from the centre (320, 240). The lists are
    // compared whole, so the drawing order counts too.
    const std::vector<std::vector<double>> cross = {
        {300, 240, 310, 240}, {340, 240, 330, 240}, {320, 220, 320, 230}, {320, 260, 320, 250}};
    EXPECT_EQ(greenLines(Frame()), cross);

    // The scripted X is taken in by the one pump that follows, and it adds the brackets to the
    // cross, which stays as it was.
    KitTestSetKeyScript({KitKeyBit(KitKey::X)});
    KitPumpMessages();
    std::vector<std::vector<double>> locked = cross;
    locked.insert(locked.end(), {{300, 220, 307, 220},
                                 {340, 220, 333, 220},
                                 {300, 260, 307, 260},
                                 {340, 260, 333, 260},
                                 {300, 220, 300, 260},
                                 {340, 220, 340, 260}});
    EXPECT_EQ(greenLines(Frame()), locked);

    // A ship behind the camera has no reticle.
    PlayerShip.position.z = -1;
    // The aim point is still in front of the camera, at z 1499, so the ship's own position decides
    // this.
    EXPECT_TRUE(greenLines(Frame()).empty());
}

// Before the first game the ship has no maximum (0) and -1 hit points, and
// a window closed on the title still draws one frame of play.
TEST_F(HudTest, BeforeAnyGameTheHitPointBarIsEmpty) {
    // With a maximum of 0, a share of hit points over the maximum would be a division by zero.
    PlayerShip.maxHitPoints = 0;
    PlayerShip.hitPoints = -1;
    GameSession.hpBarWidth = 0;
    // Two frames, because the width carries over: a wrong value from the first would feed the
    // second.
    Frame();
    Frame();
    EXPECT_EQ(GameSession.hpBarWidth, 0);
}

}  // namespace
