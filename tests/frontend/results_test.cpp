/*
 * Checks the end of a game in two parts: TallyResult, which turns the scores and remaining hit
 * points into bonuses, a total, a rating and titles, and the two animated screens that show them.
 * The screens are driven by GameSession.phaseFrames: a test sets the clock, runs one pass and
 * examines the recorded operations. The helpers replay those operations to find the blend and tint
 * each text or image was drawn with. Positions that depend on the font are worked out from text
 * widths measured in SetUp.
 */
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/results.h"
#include "platform/kit_test.h"
#include "state/asset_handles.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"

namespace {

constexpr int kPar = 39500;  // stage 1
constexpr int kMaxKillScore = 10700;
// The clock value that marks a screen as complete. The screen sets it itself when its animation is
// over, and drawing at it shows everything at rest.
constexpr std::uint32_t kDone = 1000;
// The rank letter's shake is seeded with the frame counter, so it is fixed to make the random
// positions repeatable.
constexpr std::uint32_t kFrameCounter = 7;

// Red is the high byte and blue the low one: Rgb(255, 150, 0) is 0xFF9600.
constexpr KitColor Rgb(int r, int g, int b) { return static_cast<KitColor>(r << 16 | g << 8 | b); }
constexpr KitColor kBlack = Rgb(0, 0, 0);
constexpr KitColor kWhite = Rgb(255, 255, 255);
constexpr KitColor kLabelGrey = Rgb(180, 180, 180);
constexpr KitColor Grey(int level) { return Rgb(level, level, level); }

// One text as drawn, with the additive amount and the tint in force.
struct Text {
    std::string text;
    int x;
    int y;
    KitColor colour;
    int fontSize;
    int blend;
    KitColor tint;
    // Compares every field, so a list of expected texts also pins down position, size, blend and
    // tint.
    bool operator==(const Text&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. Colours print in hex,
// and the stream is put back to decimal at the end for whatever is printed next.
void PrintTo(const Text& t, std::ostream* os) {
    *os << '"' << t.text << "\" at (" << t.x << ", " << t.y << ") colour " << std::hex << t.colour << " size "
        << std::dec << t.fontSize << " blend " << t.blend << " tint " << std::hex << t.tint << std::dec;
}

struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }

std::vector<Text> DrawnTexts() {
    std::vector<Text> texts;
    // Blend and tint are settings that hold until changed, so they are followed through the log
    // and copied into each text. The walk starts from full blend and a white tint, which is what a
    // text drawn before any setting gets.
    int blend = 255;
    KitColor tint = kWhite;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitSetBlend") {
            EXPECT_EQ(op.args[0], 2) << "every step of these screens adds light";
            blend = static_cast<int>(op.args[1]);
        } else if (op.name == "KitSetTint") {
            tint = Rgb(static_cast<int>(op.args[0]), static_cast<int>(op.args[1]), static_cast<int>(op.args[2]));
        } else if (op.name == "KitDrawText") {
            // Argument 3, the edge colour, is skipped; argument 4 is the size.
            texts.push_back({op.text, static_cast<int>(op.args[0]), static_cast<int>(op.args[1]),
                             static_cast<KitColor>(op.args[2]), static_cast<int>(op.args[4]), blend, tint});
        }
    }
    return texts;
}

// Matches y exactly, which works for rows because they slide sideways only. The shaking rank
// letter changes its y, so its test picks it out by size.
std::vector<Text> TextsAt(int y) {
    std::vector<Text> row;
    for (const Text& text : DrawnTexts()) {
        if (text.y == y) {
            row.push_back(text);
        }
    }
    return row;
}

// One argument of every operation with this name, in drawing order. The index is not checked, so
// it must exist for that operation.
std::vector<double> OpArgs(const char* name, std::size_t arg) {
    std::vector<double> values;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == name) {
            values.push_back(op.args[arg]);
        }
    }
    return values;
}

// The glows drawn, each checked to fade out as its row lights up.
std::vector<Point> Sparkles(int brightness) {
    // Every image in the pass is held to the same brightness, so the clock must be one at which a
    // single row's sparkles show.
    std::vector<Point> images;
    int blend = 255;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitSetBlend") {
            blend = static_cast<int>(op.args[1]);
        } else if (op.name == "KitDrawImage") {
            EXPECT_EQ(op.args[2], circleGSImage);
            EXPECT_EQ(blend, 255 - brightness);
            images.push_back({static_cast<int>(op.args[0]), static_cast<int>(op.args[1])});
        }
    }
    return images;
}

TEST(TallyResultTest, ScoreRatingAndTitles) {
    struct Case {
        const char* what;
        int difficulty;
        int maxHitPoints;
        int hitPoints;
        int killScore;
        int hitScore;
        int bossBonus;
        // Expected:
        int finalBossBonus;
        // The share of hit points left, out of 10000: 21 of 100 gives 2100, and 1 of 200 gives 50.
        int hpBonus;
        // Kill score, hit score and both bonuses: 10700 + 3000 + 15000 + 10000 = 38700.
        int total;
        // total / 39500, the float nearest the quotient.
        float rating;
        // 0 is below 70 points, 1 from 70, 2 from 90 and 3 from 100. 4 needs 110 points and
        // difficulty 2; the same score on Normal or Easy stays at 3.
        int rankTitle;
        // 1 is full hit points, 2 is 20 % or less, 3 is 5 % or less and 4 is a single hit point;
        // anything else is 0. The single point wins over the percentage: 1 of 20 is 5 % and still
        // gives 4.
        int hpTitle;
        // 1 when the kill score equals the stage's maximum, 2 when it is 0, otherwise 0.
        int killTitle;
    };
    const Case cases[] = {
        {"no damage, every enemy", 1, 100, 100, 10700, 3000, 15000, 15000, 10000, 38700, 0.979746835f, 2, 1, 1},
        {"exactly par", 1, 100, 100, 10700, 3800, 15000, 15000, 10000, 39500, 1.0f, 3, 1, 1},
        {"110 points on Hard", 2, 20, 20, 10700, 7750, 15000, 15000, 10000, 43450, 1.1f, 4, 1, 1},
        {"110 points on Normal", 1, 100, 100, 10700, 7750, 15000, 15000, 10000, 43450, 1.1f, 3, 1, 1},
        {"110 points on Easy", 0, 200, 200, 10700, 7750, 15000, 15000, 10000, 43450, 1.1f, 3, 1, 1},
        // 35550 / 39500 rounds to a float just under 0.9, below the bound.
        {"a float just under 90 points", 1, 100, 100, 5000, 5550, 15000, 15000, 10000, 35550, 0.9f, 1, 1, 0},
        {"20 % left", 1, 100, 20, 5000, 2000, 12000, 12000, 2000, 21000, 0.531645570f, 0, 2, 0},
        {"21 % left", 1, 100, 21, 5000, 2000, 12000, 12000, 2100, 21100, 0.534177215f, 0, 0, 0},
        {"5 % left", 0, 200, 10, 5000, 2000, 12000, 12000, 500, 19500, 0.493670886f, 0, 3, 0},
        {"one hit point on Easy", 0, 200, 1, 5000, 2000, 12000, 12000, 50, 19050, 0.482278481f, 0, 4, 0},
        {"one hit point on Hard is also 5 %", 2, 20, 1, 5000, 2000, 12000, 12000, 500, 19500, 0.493670886f, 0, 4, 0},
        {"no small enemy destroyed", 1, 100, 50, 0, 1500, 18000, 18000, 5000, 24500, 0.620253165f, 0, 0, 2},
        // The titles screen is skipped after a lost game, so its hp title
        // (0 % left counts as "5 % or less") is never shown.
        {"lost", 1, 100, 0, 10700, 3000, 15000, 0, 0, 13700, 0.346835443f, 0, 3, 1},
        {"boss fight past its bonus", 1, 100, 100, 10700, 3000, -1234, -1234, 10000, 22466, 0.568759494f, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSession = GameSessionTable{};
        GameSession.difficulty = static_cast<std::uint16_t>(c.difficulty);
        PlayerShip = PlayerShipTable{};
        PlayerShip.maxHitPoints = c.maxHitPoints;
        PlayerShip.hitPoints = c.hitPoints;
        ResultTally = ResultTallyTable{};
        ResultTally.killScore = c.killScore;
        ResultTally.hitScore = c.hitScore;
        ResultTally.bossBonus = c.bossBonus;
        ResultTally.par = kPar;
        ResultTally.maxKillScore = kMaxKillScore;
        // Set to -1 so that the check at the end shows TallyResult leaves the weapon title alone.
        ResultTally.weaponTitle = -1;

        TallyResult();

        // The bonus is changed in place. A lost game gives it up, 15000 becoming 0, while one that
        // has run below zero in a won game is kept and lowers the total.
        EXPECT_EQ(ResultTally.bossBonus, c.finalBossBonus);
        EXPECT_EQ(ResultTally.hpBonus, c.hpBonus);
        EXPECT_EQ(ResultTally.total, c.total);
        // Compared exactly and not nearly, because the titles turn on the last bit: 0.9f lies just
        // under 0.9 and earns title 1, not 2.
        EXPECT_EQ(ResultTally.rating, c.rating);
        EXPECT_EQ(ResultTally.rankTitle, c.rankTitle);
        EXPECT_EQ(ResultTally.hpTitle, c.hpTitle);
        EXPECT_EQ(ResultTally.killTitle, c.killTitle);
        EXPECT_EQ(ResultTally.weaponTitle, -1);
    }
}

// Runs the tally and titles screens on a ready-made result. The values are written in by hand, so
// most tests here do not depend on TallyResult.
class ResultScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.frameCounter = kFrameCounter;
        PlayerShip = PlayerShipTable{};
        PlayerShip.maxHitPoints = 100;
        PlayerShip.hitPoints = 100;
        // A game without damage: 38700 of 39500, rank A.
        ResultTally = ResultTallyTable{};
        ResultTally.killScore = 10700;
        ResultTally.hitScore = 3000;
        ResultTally.bossBonus = 15000;
        ResultTally.hpBonus = 10000;
        ResultTally.total = 38700;
        ResultTally.par = kPar;
        ResultTally.maxKillScore = kMaxKillScore;
        // 38700.0f makes this a float division, giving about 0.98; with two ints it would be 0.
        ResultTally.rating = 38700.0f / kPar;

        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        // KitTextWidth measures at the current size, so each size is set before its texts are
        // measured. This happens before recording starts and leaves nothing in the log.
        KitSetFontSize(36);
        rankWidth_ = KitTextWidth("Rank", 4, 0);
        excessWidth_ = KitTextWidth("+00.0", 5, 0);
        KitSetFontSize(64);
        ratingWidth_ = KitTextWidth("000.0", 5, 0);
        hundredWidth_ = KitTextWidth("100", 3, 0);
        KitTestRecord(true);
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
    }

    // One pass of a screen at clock t, its operations alone recorded.
    static void DrawAt(void (*screen)(), std::uint32_t t) {
        // Clears first, so that the log holds this pass only. The clock is set on every call,
        // because an animating screen moves it on.
        KitTestClearOps();
        GameSession.phaseFrames = t;
        screen();
    }

    // The clock value of the pass after which the screen reports itself
    // complete, or -1 if it does not within 2000 passes.
    static int PassThatCompletes(void (*screen)()) {
        // Runs a screen from clock 0 the way the game does, letting it advance its own clock. A
        // screen that only counted would be reported at 999, when it reaches kDone by adding one,
        // so a true completion shows as a smaller number.
        GameSession.phaseFrames = 0;
        for (int pass = 0; pass < 2000; ++pass) {
            const std::uint32_t before = GameSession.phaseFrames;
            screen();
            if (GameSession.phaseFrames == kDone) {
                return static_cast<int>(before);
            }
            // Until it completes, a pass must move the clock by exactly one, neither skipping nor
            // repeating a frame.
            EXPECT_EQ(GameSession.phaseFrames, before + 1);
        }
        return -1;
    }

    int rankWidth_ = 0;
    int excessWidth_ = 0;
    // Measured on "000.0" and not on the number shown, so the "/100" after it stays put whether
    // the rating reads 98.0 or 100.0.
    int ratingWidth_ = 0;
    int hundredWidth_ = 0;
};

TEST_F(ResultScreensTest, TallyCompletesOnItsOwnWhenTheLastRowSettles) {
    // A value other than 255 on purpose, so that the screen's writing of the fade can be seen.
    GameSession.fadeLevel = 100;
    // The letter's sparkles finish last. They are at frame 15 of 30 at clock 305, so they run out
    // at 320, and 321 is the first pass with nothing left to animate.
    EXPECT_EQ(PassThatCompletes(DrawTallyScreen), 321);
    // The animation holds the fade off; once complete, the fade-out is the
    // front end's and the clock stays.
    EXPECT_EQ(GameSession.fadeLevel, 255);
    GameSession.fadeLevel = 100;
    DrawTallyScreen();
    EXPECT_EQ(GameSession.fadeLevel, 100);
    EXPECT_EQ(GameSession.phaseFrames, kDone);
}

TEST_F(ResultScreensTest, CompleteTallyDrawsEveryRowAtRest) {
    DrawAt(DrawTallyScreen, kDone);
    const KitColor tintA = Rgb(255, 150, 20);
    const KitColor letterA = Rgb(255, 150, 0);
    // "Rank" starts at x 420 and the letter directly after its measured width.
    const int letterX = rankWidth_ + 420;
    // The full list in drawing order. The base score is kill plus hit score, 13700, and 38700 /
    // 39500 is 97.97 points, shown as 98.0. The number is drawn twice and the letter four times in
    // the same place; as drawing adds light, the repeats make them brighter.
    const std::vector<Text> expected = {
        {"Clear!", 40, 50, Rgb(255, 255, 0), 48, 255, kWhite},
        {"基本スコア　　: 13700", 140, 100, kWhite, 24, 255, kWhite},
        {"ボス撃破　　　:+15000", 140, 130, kWhite, 24, 255, kWhite},
        {"残りHPボーナス:+10000", 140, 160, kWhite, 24, 255, kWhite},
        {"合計　　　　　: 38700", 140, 210, kWhite, 24, 255, kWhite},
        {"結果", 60, 300, kWhite, 24, 255, kWhite},
        {"98.0", 180, 300, kWhite, 64, 255, tintA},
        {"98.0", 180, 300, kWhite, 64, 255, tintA},
        {"/100", ratingWidth_ + 160, 340, kLabelGrey, 24, 255, kWhite},
        {"Rank", 420, 340, kLabelGrey, 36, 255, kWhite},
        {"Ａ", letterX, 290, letterA, 96, 255, kWhite},
        {"Ａ", letterX, 290, letterA, 96, 255, kWhite},
        {"Ａ", letterX, 290, letterA, 96, 255, kWhite},
        {"Ａ", letterX, 290, letterA, 96, 255, kWhite},
    };
    EXPECT_EQ(DrawnTexts(), expected);
    // The total's rule and the double rule above the result, all from x 50.
    EXPECT_EQ(OpArgs("KitDrawLine", 0), (std::vector<double>{50, 50, 50}));
    EXPECT_EQ(OpArgs("KitDrawLine", 1), (std::vector<double>{200, 249, 251}));
    EXPECT_EQ(OpArgs("KitDrawLine", 2), (std::vector<double>{600, 600, 600}));
    EXPECT_EQ(OpArgs("KitDrawLine", 4), (std::vector<double>{kWhite, kWhite, kWhite}));
    EXPECT_TRUE(Sparkles(255).empty());
    EXPECT_EQ(GameSession.phaseFrames, kDone);
}

TEST_F(ResultScreensTest, RowsSlideInAndCountUp) {
    struct Case {
        std::uint32_t t;
        int y;
        int x;
        int brightness;
        const char* text;
    };
    // Score rows 1..4 at y 100, 130, 160, 210: row r slides in over frames
    // 10r + 31..60 and counts up over 25r + 61..79.
    const Case cases[] = {
        {40, 100, 240, 0, "基本スコア　　:     0"},
        {55, 100, 170, 127, "基本スコア　　:     0"},
        {70, 100, 141, 255, "基本スコア　　:     0"},
        {71, 100, 140, 255, "基本スコア　　:     0"},
        {95, 100, 140, 255, "基本スコア　　:  6850"},
        {104, 100, 140, 255, "基本スコア　　: 13015"},
        {105, 100, 140, 255, "基本スコア　　: 13700"},
        {120, 130, 140, 255, "ボス撃破　　　:+ 7500"},
        {145, 160, 140, 255, "残りHPボーナス:+ 5000"},
        {95, 210, 144, 212, "合計　　　　　:     0"},
        {170, 210, 140, 255, "合計　　　　　:     0"},
        {179, 210, 140, 255, "合計　　　　　:     0"},
        {180, 210, 140, 255, "合計　　　　　: 38700"},
    };
    // Row 1 starts from clock 40, so 55 is frame 15 of 30: brightness 255 * 15 / 30 = 127. Its
    // count starts from 85 and takes 20 frames: 95 shows 13700 * 10 / 20 = 6850 and 104 shows
    // 13700 * 19 / 20 = 13015. The total is the exception: it stays at 0 through 179 and jumps to
    // its full value at 180.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << ", y " << c.y);
        DrawAt(DrawTallyScreen, c.t);
        const std::vector<Text> row = TextsAt(c.y);
        ASSERT_EQ(row.size(), 1U);
        EXPECT_EQ(row[0].text, c.text);
        EXPECT_EQ(row[0].x, c.x);
        // Score rows fade in through the grey level of their colour; the letter fades through the
        // blend amount.
        EXPECT_EQ(row[0].colour, Grey(c.brightness));
    }
}

TEST_F(ResultScreensTest, HeadersSlideIn) {
    struct Case {
        void (*screen)();
        // Chooses the tally's header: 0 gives a red "Failed", more than 0 a yellow "Clear!".
        int hitPoints;
        std::uint32_t t;
        const char* text;
        int x;
        KitColor colour;
    };
    // The eased distance stops one pixel short at frame 30 (pi 3.14159).
    const Case cases[] = {
        {DrawTallyScreen, 100, 0, "Clear!", 140, kBlack},
        {DrawTallyScreen, 100, 15, "Clear!", 70, Rgb(127, 127, 0)},
        {DrawTallyScreen, 100, 30, "Clear!", 41, Rgb(255, 255, 0)},
        {DrawTallyScreen, 100, 31, "Clear!", 40, Rgb(255, 255, 0)},
        {DrawTallyScreen, 0, 15, "Failed", 70, Rgb(127, 0, 0)},
        {DrawTallyScreen, 0, kDone, "Failed", 40, Rgb(255, 0, 0)},
        {DrawTitlesScreen, 100, 15, "以下の称号を獲得しました", 135, Grey(127)},
        {DrawTitlesScreen, 100, 31, "以下の称号を獲得しました", 105, kWhite},
    };
    // The distance covered follows a quarter sine wave over 100 pixels: at frame 15 the sine of 45
    // degrees gives 70, so "Clear!" is at 140 - 70. At frame 30 the shortened pi leaves 99.99, cut
    // to 99, hence x 41; frame 31 is at rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at t " << c.t);
        PlayerShip.hitPoints = c.hitPoints;
        DrawAt(c.screen, c.t);
        const std::vector<Text> header = TextsAt(50);
        ASSERT_EQ(header.size(), 1U);
        EXPECT_EQ(header[0].text, c.text);
        EXPECT_EQ(header[0].x, c.x);
        EXPECT_EQ(header[0].colour, c.colour);
    }
}

TEST_F(ResultScreensTest, LostGameAndOverlongBossFight) {
    struct Case {
        int hitPoints;
        int bossBonus;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {0, 15000, {"Failed", "ボス撃破　　　:+    0", "残りHPボーナス:+    0", "合計　　　　　: 13700"}},
        // The format's plus sign stays in front of the number's minus.
        {100, -1234, {"Clear!", "ボス撃破　　　:+-1234", "残りHPボーナス:+10000", "合計　　　　　: 22466"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0]);
        PlayerShip.hitPoints = c.hitPoints;
        ResultTally.bossBonus = c.bossBonus;
        // Run here, unlike in the other screen tests, so that the changed hit points and boss
        // bonus reach the hit-point bonus and the total that are drawn.
        TallyResult();
        DrawAt(DrawTallyScreen, kDone);
        std::vector<std::string> rows;
        // The header, the two bonuses and the total. The base score at y 100 is left out, as
        // neither changed value enters it.
        for (const int y : {50, 130, 160, 210}) {
            for (const Text& text : TextsAt(y)) {
                rows.push_back(text.text);
            }
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(ResultScreensTest, RatingLayoutAndRankLetterByRating) {
    struct Case {
        float rating;
        std::vector<std::string> number;  // the texts at y 300 from x 150 on
        KitColor numberTint;
        bool overPar;  // "/100" after the excess rather than after the number
        const char* letter;
        KitColor letterColour;
    };
    const KitColor orangeTint = Rgb(255, 150, 20);
    // The letter goes by the exact rating and the number by one rounded to a decimal, so 0.4999
    // reads 50.0 and still gets Ｄ. Above par the number stops at 100 and the rest follows as an
    // excess: 40000 / 39500 is 101.27 points, shown as 100 and +1.3.
    const Case cases[] = {
        {0.4999f, {"50.0", "50.0"}, Rgb(255, 20, 20), false, "Ｄ", Rgb(255, 0, 0)},
        {0.5f, {"50.0", "50.0"}, Rgb(20, 20, 255), false, "Ｃ", Rgb(0, 0, 255)},
        // The float nearest 0.9 is just below it.
        {0.9f, {"90.0", "90.0"}, Rgb(20, 255, 20), false, "Ｂ", Rgb(0, 255, 0)},
        // Exactly 100 points: the letter is S, the number keeps A's tint.
        {1.0f, {"100.0", "100.0"}, orangeTint, false, "Ｓ", Rgb(255, 255, 0)},
        {40000.0f / kPar, {"100", "100", "+1.3"}, Rgb(255, 255, 20), true, "Ｓ", Rgb(255, 255, 0)},
        {43450.0f / kPar, {"100", "100", "+10.0"}, Rgb(255, 255, 100), true, "SS", Rgb(255, 255, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating);
        ResultTally.rating = c.rating;
        DrawAt(DrawTallyScreen, kDone);

        std::vector<std::string> number;
        for (const Text& text : TextsAt(300)) {
            if (text.x < 150) {
                continue;  // the "結果" heading
            }
            number.push_back(text.text);
            // Size 64 is the number itself; a smaller text in this row is the excess. The number
            // moves 30 pixels left when there is an excess to fit in.
            if (text.fontSize == 64) {
                EXPECT_EQ(text.x, c.overPar ? 150 : 180);
                EXPECT_EQ(text.tint, c.numberTint);
            } else {
                EXPECT_EQ(text.x, hundredWidth_ + 150);
                EXPECT_EQ(text.colour, Rgb(255, 150, 0));
            }
        }
        EXPECT_EQ(number, c.number);

        const std::vector<Text> labels = TextsAt(340);
        ASSERT_EQ(labels.size(), 2U);
        EXPECT_EQ(labels[0].text, "/100");
        // Above par the label's place comes from the width of "+00.0", so +1.3 and +10.0 leave it
        // at the same x.
        EXPECT_EQ(labels[0].x, c.overPar ? 140 + hundredWidth_ + excessWidth_ - 20 : ratingWidth_ + 160);
        EXPECT_EQ(labels[1].text, "Rank");
        // The excess's orange tint carries over to the label.
        EXPECT_EQ(labels[1].tint, c.overPar ? orangeTint : kWhite);

        const std::vector<Text> letters = TextsAt(290);
        ASSERT_EQ(letters.size(), 4U);
        EXPECT_EQ(letters[0].text, c.letter);
        EXPECT_EQ(letters[0].colour, c.letterColour);
    }
}

TEST_F(ResultScreensTest, SparklesAreSeededWithTheirRow) {
    struct Case {
        float rating;
        std::uint32_t t;
        // All seeds set in the pass, in order: 20 for the number, 23 for the excess, the frame
        // counter for the letter's shake and 26 for the letter's sparkles. A seed appears once its
        // row has begun and stays after its sparkles have gone.
        std::vector<double> seeds;
        // The brightness of the row whose sparkles show, and the square they
        // scatter over: its side and top-left corner.
        int brightness;
        int size;
        // The corner is a fixed centre less half the side in whole pixels: for side 51 that is 25,
        // so the excess's square starts 25 left of hundredX and at y 300 - 25 = 275.
        Point corner;
        // The first three glows, each drawn from two draws, y before x.
        std::vector<Point> first;
    };
    // The centres of two squares: 10 pixels right of the excess's left edge, and 25 right of the
    // letter's.
    const int hundredX = hundredWidth_ + 160;
    const int letterX = rankWidth_ + 445;
    // Frame 15 of a row's 30 is brightness 127 and a 140-pixel square;
    // frame 5, brightness 42 and 51 pixels. Seeded with 20, KitRandom(140)
    // draws 68, 7, 2, 12, 11, 6; with 23, KitRandom(51) draws 36, 17, 43,
    // 10, 16, 32; with 26, KitRandom(140) draws 13, 102, 17, 72, 8, 1.
    const Case cases[] = {
        {0.98f, 245, {20}, 127, 140, {135, 230}, {{142, 298}, {147, 232}, {141, 241}}},
        {1.05f, 245, {20}, 127, 140, {125, 230}, {{132, 298}, {137, 232}, {131, 241}}},
        {1.05f,
         265,
         {20, 23},
         42,
         51,
         {hundredX - 25, 275},
         {{hundredX - 8, 311}, {hundredX - 15, 318}, {hundredX + 7, 291}}},
        {0.98f,
         305,
         {20, kFrameCounter, 26},
         127,
         140,
         {letterX - 70, 245},
         {{letterX + 32, 258}, {letterX + 2, 262}, {letterX - 69, 253}}},
        // At rest the seeds are still drawn but the sparkles are gone.
        {1.2f, kDone, {20, 23, kFrameCounter, 26}, 255, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating << ", t " << c.t);
        ResultTally.rating = c.rating;
        DrawAt(DrawTallyScreen, c.t);
        // Checked for every case, also at rest. Dropping a seed once its sparkles are gone would
        // change the random sequence for whatever draws after it.
        EXPECT_EQ(OpArgs("KitSeedRandom", 0), c.seeds);
        const std::vector<Point> drawn = Sparkles(c.brightness);
        if (c.first.empty()) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 30U);
        EXPECT_EQ(std::vector<Point>(drawn.begin(), drawn.begin() + 3), c.first);
        // Both ends are allowed, since KitRandom(n) can return n itself.
        for (const Point& p : drawn) {
            EXPECT_GE(p.x, c.corner.x);
            EXPECT_LE(p.x, c.corner.x + c.size);
            EXPECT_GE(p.y, c.corner.y);
            EXPECT_LE(p.y, c.corner.y + c.size);
        }
    }
}

TEST_F(ResultScreensTest, RankLetterShakesThenSettles) {
    struct Case {
        std::uint32_t t;
        std::uint32_t frameCounter;
        // The letter's row starts from clock 280: 285 is frame 5, 255 * 5 / 30 = 42, and 296 is
        // frame 16, which gives 136 and is the first past half.
        int brightness;
        // The four copies from where the letter rests, (rankWidth_ + 420,
        // 290): over a 99-pixel square, its corner 49 up and left, each copy
        // an x then a y draw from the generator seeded with the counter.
        std::vector<Point> offsets;
    };
    // The spread stays 99 pixels while the row is under half lit (its
    // brightness over 255 is a whole number, 0), then drops to none.
    // Seeded with 7, KitRandom(99) draws 3, 28, 33, 30, 80, 99, 6, 13; with
    // 8, 11, 7, 17, 79, 15, 26, 53, 0.
    const Case cases[] = {
        {285, 7, 42, {{-46, -21}, {-16, -19}, {31, 50}, {-43, -36}}},
        {295, 8, 127, {{-38, -42}, {-32, 30}, {-34, -23}, {4, -49}}},
        {296, 9, 136, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        // Each case has its own counter, which is the seed. For 7 the first draws are 3 and 28, so
        // the first copy is off by 3 - 49 = -46 and 28 - 49 = -21.
        GameSession.frameCounter = c.frameCounter;
        DrawAt(DrawTallyScreen, c.t);
        std::vector<Point> offsets;
        for (const Text& text : DrawnTexts()) {
            // Only the rank letter is drawn at size 96, so this finds its copies wherever the
            // shake puts them.
            if (text.fontSize == 96) {
                EXPECT_EQ(text.text, "Ａ");
                EXPECT_EQ(text.blend, c.brightness);
                // The number before it is drawn with a coloured tint, which must be back to white
                // by now or the letter would take it on.
                EXPECT_EQ(text.tint, kWhite);
                offsets.push_back({text.x - (rankWidth_ + 420), text.y - 290});
            }
        }
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST_F(ResultScreensTest, TitlesScreenListsEarnedTitlesAndCompletes) {
    struct Row {
        int y;
        const char* name;
        const char* condition;
    };
    struct Case {
        int rankTitle;
        // These titles add up: 4 lists the 20 %, 5 % and single hit point rows, 3 the first two
        // and 2 the first. 1 lists the no-damage row alone, and 0 takes no row.
        int hpTitle;
        int killTitle;
        // 1 and 2 add a last row, for the machine gun alone or charge shots alone. 0 adds none,
        // while -1 keeps a row but leaves it blank.
        int weaponTitle;
        std::vector<Row> rows;
        // 61 plus 10 for each row, because row r slides in until clock 10r + 60: one row completes
        // at 71, five at 111. The blank row for weapon title -1 counts as well, so five visible
        // rows take 121.
        int completesAt;
    };
    const Case cases[] = {
        // Three hp rows, then the kill title; no shot fired leaves the sixth
        // row empty, and the screen waits for it.
        {4,
         4,
         1,
         -1,
         {{100, "廃人さん", ":HARDで110点以上でクリア"},
          {130, "そんな装備で大丈夫か？", ":残りHPが20%以下"},
          {160, "大丈夫だ、問題ない。", ":残りHPが5%以下"},
          {190, "Ｇ", ":残りHPが 1"},
          {220, "食いしん坊", ":敵を全て撃破する"}},
         121},
        {2,
         3,
         2,
         2,
         {{100, "得意げ", ":90点以上でクリア"},
          {130, "そんな装備で大丈夫か？", ":残りHPが20%以下"},
          {160, "大丈夫だ、問題ない。", ":残りHPが5%以下"},
          {190, "ジェントルマン", ":ザコ敵を全く撃破しない"},
          {220, "なまけもの", ":チャージショットしか使わない"}},
         111},
        {1,
         1,
         0,
         1,
         {{100, "中級パイロット", ":70点以上でクリア"},
          {130, "ノーダメージ", ":1度もダメージを受けない"},
          {160, "ハチの巣職人", ":マシンガンしか使わない"}},
         91},
        {3, 2, 0, 0, {{100, "達人", ":100点以上でクリア"}, {130, "そんな装備で大丈夫か？", ":残りHPが20%以下"}}, 81},
        {0, 0, 0, 0, {{100, "新米パイロット", ":70点未満でクリア"}}, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0].name);
        ResultTally.rankTitle = c.rankTitle;
        ResultTally.hpTitle = c.hpTitle;
        ResultTally.killTitle = c.killTitle;
        ResultTally.weaponTitle = c.weaponTitle;

        DrawAt(DrawTitlesScreen, kDone);
        // The header comes first, then each row's name at x 5 and its condition at x 295, with
        // rows 30 pixels apart from y 100.
        std::vector<Text> expected = {{"以下の称号を獲得しました", 105, 50, kWhite, 36, 255, kWhite}};
        for (const Row& row : c.rows) {
            expected.push_back({row.name, 5, row.y, kWhite, 22, 255, kWhite});
            expected.push_back({row.condition, 295, row.y, kWhite, 22, 255, kWhite});
        }
        EXPECT_EQ(DrawnTexts(), expected);
        EXPECT_EQ(GameSession.phaseFrames, kDone);

        // Starts its clock again from 0, so the pass drawn at rest just before has no effect on
        // it.
        EXPECT_EQ(PassThatCompletes(DrawTitlesScreen), c.completesAt);
    }
}

}  // namespace
