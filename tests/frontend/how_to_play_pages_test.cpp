#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/phase_overlay.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "tests/render/draw_trace.h"

namespace {

using Flags = std::array<std::int32_t, 4>;

constexpr KitColor kWhite = 0xFFFFFF;
constexpr KitColor kYellow = 0xFFFF00;
constexpr KitColor kBlack = 0x000000;
constexpr KitColor kGreen = 0x00FF00;

// One draw as a line of text, so that a mismatch reads as the page would.
std::string Describe(const KitOp& op) {
    std::ostringstream out;
    out << op.name;
    for (const double a : op.args) {
        out << ' ' << a;
    }
    if (!op.text.empty()) {
        out << " 「" << op.text << "」";
    }
    return out.str();
}

std::vector<std::string> Sorted(const std::vector<KitOp>& ops) {
    std::vector<std::string> lines;
    for (const KitOp& op : ops) {
        lines.push_back(Describe(op));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Texts as the kit records them: x, y, colour, edge colour, font size.
KitOp Text(int x, int y, const char* text, KitColor colour = kWhite, int size = 24) {
    return {"KitDrawText", {double(x), double(y), double(colour), 0, double(size)}, text};
}
KitOp Reading(int x, int y, const char* text, KitColor colour = kWhite) { return Text(x, y, text, colour, 12); }
KitOp Box(int x1, int y1, int x2, int y2, KitColor colour) {
    return {"KitDrawRect", {double(x1), double(y1), double(x2), double(y2), double(colour), 1}, ""};
}
KitOp GreenLine(int x1, int y1, int x2, int y2) {
    return {"KitDrawLine", {double(x1), double(y1), double(x2), double(y2), double(kGreen), 1}, ""};
}

// Where the pages put things, pixels, with IPAGothic at 24 pixels: a
// full-width character 24 wide, a half-width one 12. Each reading sits 10
// pixels above the text it reads, over its kanji's column.

std::vector<KitOp> TitlePage() {
    return {Text(100, 10, "～遊び方～"), Reading(124, 0, "あそ"), Reading(172, 0, "かた")};
}

// The arrow keys as on a keyboard: Up over Down, Left and Right beside Down,
// each cap 24 pixels square and half a character apart.
std::vector<KitOp> MovingPage(KitColor up, KitColor left, KitColor down, KitColor right) {
    return {
        Text(0, 44, "　↑"),
        Text(0, 68, "←↓→"),
        Text(0, 56, "　　　 で 動きます。"),
        Text(288, 124, "動かしてみましょう", kYellow),
        Box(324, 172, 348, 196, up),
        Box(288, 208, 312, 232, left),
        Box(324, 208, 348, 232, down),
        Box(360, 208, 384, 232, right),
        Text(288, 172, "　 ↑", kBlack),
        Text(288, 208, "← ↓ →", kBlack),
        Reading(120, 46, "うご"),
        Reading(288, 114, "うご", kYellow),
    };
}

std::vector<KitOp> SlowMovementPage(KitColor key) {
    return {
        Text(0, 36, "Shiftキーを押すと、ゆっくり動けます。"),
        Text(0, 136, "押してみましょう", kYellow),
        Box(5, 160, 113, 190, key),
        Text(10, 160, "Shift", kBlack, 16),
        Text(10, 175, "↑", kBlack, 16),
        Reading(12, 26, "シフト"),
        Reading(132, 26, "お"),
        Reading(324, 26, "うご"),
        Reading(0, 126, "お", kYellow),
    };
}

std::vector<KitOp> FiringPage(KitColor key) {
    return {
        Text(0, 36, "Ｚキーで、弾を撃ちます。"),
        Text(0, 136, "撃ってみましょう", kYellow),
        Box(10, 160, 40, 190, key),
        Text(10, 160, "Ｚ", kBlack, 16),
        Text(10, 178, "  つ", kBlack, 12),
        Reading(0, 26, "ゼット"),
        Reading(120, 26, "たま"),
        Reading(168, 26, "う"),
        Reading(0, 126, "う", kYellow),
    };
}

std::vector<KitOp> EnemiesFirePage() {
    return {
        Text(0, 36, "敵も、弾を撃ってきます。"),
        Text(0, 136, "避けてみましょう", kYellow),
        Reading(0, 26, "てき"),
        Reading(72, 26, "たま"),
        Reading(120, 26, "う"),
        Reading(0, 126, "よ", kYellow),
    };
}

// The mark: a square two characters (48 pixels) on a side, its corner at
// (20, 110), with both diagonals.
std::vector<KitOp> TargetMarksPage() {
    return {
        Text(0, 36, "弾が飛んでくるところには、"),
        Text(0, 86, "　↓　こんなマークがつきます。"),
        GreenLine(20, 110, 68, 110),
        GreenLine(68, 110, 68, 158),
        GreenLine(68, 158, 20, 158),
        GreenLine(20, 158, 20, 110),
        GreenLine(20, 110, 68, 158),
        GreenLine(68, 110, 20, 158),
        Reading(0, 26, "たま"),
        Reading(48, 26, "と"),
    };
}

// The tag under the fighter seen at (px, py): three characters wide, from
// half a character left of it, 20 to 44 pixels below it.
KitOp CoreTag(int px, int py, KitColor colour) { return Box(px - 12, py + 20, px + 60, py + 44, colour); }
KitOp CoreLabel(int px, int py) { return Text(px - 12, py + 20, "↑ここ", kBlack); }

std::vector<KitOp> GrazingPage(int px, int py, KitColor tag) {
    return {
        Text(0, 36, "弾は、かするだけなら平気ですが、"),
        Text(0, 86, "青い丸に当たるとＨＰがへります。"),
        Text(20, 425, "↓ＨＰ"),
        CoreTag(px, py, tag),
        CoreLabel(px, py),
        Reading(0, 26, "たま"),
        Reading(240, 26, "へいき"),
        Reading(0, 76, "あお"),
        Reading(48, 76, "まる"),
        Reading(96, 76, "あ"),
    };
}

std::vector<KitOp> GoalPage() {
    return {
        Text(0, 36, "ＨＰがなくならないように気をつけて、"),
        Text(0, 86, "たくさん敵を倒しましょう。"),
        Text(20, 425, "↓ＨＰ"),
        Reading(288, 26, "き"),
        Reading(96, 76, "てき"),
        Reading(144, 76, "たお"),
    };
}

// The page camera of a fighter at (0, 500, 0), on the headless kit.
class HowToPlayPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        PlayerShip = PlayerShipTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        const Vec3 eye = MakeVec3(0, 1133, -700);
        KitSetCamera(eye, AddVec3(eye, VecFromAngles(0, 120, 1)), VecFromAngles(0, 30, 1));
        // The layouts above are IPAGothic's.
        KitSetFontSize(24);
        ASSERT_EQ(KitTextWidth("～", 2, 0), 24);
        ASSERT_EQ(KitTextWidth(" ", 1, 0), 12);
        KitTestRecord(true);
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
    }

    // The overlay of the given page; the draws it issued.
    std::vector<KitOp> Draw(std::int32_t phase, Flags flags = {}) {
        GameSession.phase = phase;
        for (int i = 0; i < 4; ++i) {
            GameSession.tutorialFlags[i] = flags[static_cast<std::size_t>(i)];
        }
        KitTestClearOps();
        DrawPhaseOverlay();
        std::vector<KitOp> draws;
        for (const KitOp& op : KitTestOps()) {
            if (IsDrawOp(op.name)) {
                draws.push_back(op);
            }
        }
        return draws;
    }

    // Where the fighter is seen, pixels.
    static void FighterOnScreen(int& px, int& py) {
        const Vec3 ship = KitWorldToScreen(PlayerShip.position);
        px = static_cast<int>(ship.x);
        py = static_cast<int>(ship.y);
    }
};

TEST_F(HowToPlayPagesTest, EachPageDrawsItsTextsBoxesAndMarks) {
    PlayerShip.position = MakeVec3(300, 600, 0);
    int px = 0;
    int py = 0;
    FighterOnScreen(px, py);
    const KitColor W = kWhite;
    const KitColor Y = kYellow;
    struct Case {
        const char* what;
        std::int32_t phase;
        Flags flags;
        std::vector<KitOp> draws;
    };
    const Case cases[] = {
        {"title", -1, {}, TitlePage()},
        {"moving, nothing pressed", -2, {0, 0, 0, 0}, MovingPage(W, W, W, W)},
        {"moving, Up and Left pressed", -2, {1, 0, 0, 1}, MovingPage(Y, Y, W, W)},
        {"moving, Down and Right pressed", -2, {0, 1, 1, 0}, MovingPage(W, W, Y, Y)},
        {"slow movement", -3, {0, 0, 0, 0}, SlowMovementPage(W)},
        {"slow movement, Shift pressed", -3, {1, 0, 0, 0}, SlowMovementPage(Y)},
        // [1] is the spawned target, not a key.
        {"firing", -4, {0, 1, 0, 0}, FiringPage(W)},
        {"firing, Z pressed", -4, {1, 1, 0, 0}, FiringPage(Y)},
        {"enemies fire", -5, {42, 1, 0, 0}, EnemiesFirePage()},
        {"target marks", -6, {}, TargetMarksPage()},
        {"grazing and the core", -7, {}, GrazingPage(px, py, W)},
        {"the goal", -8, {}, GoalPage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KitOp> draws = Draw(c.phase, c.flags);
        EXPECT_EQ(Sorted(draws), Sorted(c.draws));

        // All in the overlay's opaque, untinted state.
        for (const TracedDraw& d : TraceDraws(KitTestOps())) {
            EXPECT_EQ(d.blendMode, 0) << Describe(*d.op);
            EXPECT_EQ(d.blendAmount, 255) << Describe(*d.op);
            EXPECT_TRUE(TintIs(d, 255, 255, 255)) << Describe(*d.op);
        }
        // Black labels are drawn over their boxes, not under them.
        std::size_t lastBox = 0;
        std::size_t firstLabel = draws.size();
        for (std::size_t i = 0; i < draws.size(); ++i) {
            if (draws[i].name == "KitDrawRect") {
                lastBox = i;
            } else if (draws[i].name == "KitDrawText" && draws[i].args[2] == kBlack) {
                firstLabel = std::min(firstLabel, i);
            }
        }
        EXPECT_LE(lastBox, firstLabel);
        // The size the rest of the frame's text expects.
        const std::vector<KitOp>& ops = KitTestOps();
        const auto lastSize = std::find_if(ops.rbegin(), ops.rend(),
                                           [](const KitOp& op) { return op.name == "KitSetFontSize"; });
        ASSERT_NE(lastSize, ops.rend());
        EXPECT_EQ(lastSize->args, (std::vector<double>{24}));
    }
}

// The tag under the fighter blinks, white for 16 frames and yellow for 14,
// and follows the fighter across the screen.
TEST_F(HowToPlayPagesTest, GrazingPageTagBlinksUnderTheFighter) {
    struct Case {
        Vec3 ship;
        std::uint32_t frameCounter;
        KitColor colour;
    };
    const Case cases[] = {
        {{0, 500, 0}, 0, kWhite},        {{0, 500, 0}, 15, kWhite},     {{0, 500, 0}, 16, kYellow},
        {{0, 500, 0}, 29, kYellow},      {{0, 500, 0}, 30, kWhite},     {{-900, 200, 0}, 46, kYellow},
        {{1200, 950, 0}, 4294967295U, kWhite},  // 4294967295 mod 30 = 15
    };
    std::vector<double> tagLefts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ship.x << ", " << c.ship.y << " at frame " << c.frameCounter);
        PlayerShip.position = c.ship;
        GameSession.frameCounter = c.frameCounter;
        int px = 0;
        int py = 0;
        FighterOnScreen(px, py);
        const std::vector<KitOp> draws = Draw(-7);
        const std::vector<std::string> expectedTag = {Describe(CoreTag(px, py, c.colour)), Describe(CoreLabel(px, py))};
        std::vector<std::string> tag;
        for (const KitOp& op : draws) {
            if (op.name == "KitDrawRect" || op.text == "↑ここ") {
                tag.push_back(Describe(op));
                if (op.name == "KitDrawRect") {
                    tagLefts.push_back(op.args[0]);
                }
            }
        }
        EXPECT_EQ(tag, expectedTag);
    }
    // The three fighter positions put the tag in three places.
    std::sort(tagLefts.begin(), tagLefts.end());
    EXPECT_EQ(std::unique(tagLefts.begin(), tagLefts.end()) - tagLefts.begin(), 3);
}

// Only the negative phases the sequence has pages for draw one; the others
// draw neither a page nor the left-edge line.
TEST_F(HowToPlayPagesTest, PhasesBelowTheLastPageDrawNothing) {
    for (const std::int32_t phase : {-9, -100, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(phase);
        EXPECT_TRUE(Draw(phase).empty());
    }
}

}  // namespace
