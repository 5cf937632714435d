// Larger text (ViewOptions.largeText) through real OpenGL: the HUD's and the
// menus' texts take a larger size than they are laid out in, and each still
// lies inside the 640x480 picture, clear of the others.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/hud.h"
#include "frontend/menu_screens.h"
#include "frontend/options_screen.h"
#include "frontend/pause_menu.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "state/view_options.h"

namespace {

// A drawn line of text and the box its size gives it, in pixels.
struct TextBox {
    std::string text;
    int size = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Overlaps(const TextBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

class LargeTextRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        CameraRig = CameraRigTable{};
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);
        // The HUD with every text it has: hit points, the score and the
        // boss's bar with its bonus, at their widest.
        PlayerShip = PlayerShipTable{};
        PlayerShip.hitPoints = 9999;
        PlayerShip.maxHitPoints = 9999;
        BossUnit = BossUnitTable{};
        BossUnit.state[0] = 1;
        BossUnit.hitPoints[0] = 500;
        BossUnit.maxHitPoints[0] = 1000;
        ResultTally = ResultTallyTable{};
        ResultTally.killScore = 999999;
        ResultTally.bossBonus = 99999;
    }
    void TearDown() override {
        ViewOptions.largeText = false;
        KitShutdown();
    }

    // The texts `draw` draws, with their boxes measured at their sizes.
    static std::vector<TextBox> TextsOf(const std::function<void()>& draw, bool largeText) {
        ViewOptions.largeText = largeText;
        KitClearScreen();
        KitTestClearOps();
        KitTestRecord(true);
        draw();
        KitTestRecord(false);
        const std::vector<KitOp> ops = KitTestOps();
        std::vector<TextBox> texts;
        for (const KitOp& op : ops) {
            if (op.name != "KitDrawText" || op.text.empty()) {
                continue;
            }
            // x, y, colour, edge colour, size.
            TextBox box{op.text, static_cast<int>(op.args[4]), static_cast<int>(op.args[0]),
                        static_cast<int>(op.args[1])};
            KitSetFontSize(box.size);
            box.right = box.left + KitTextWidth(op.text.c_str(), static_cast<int>(op.text.size()), 0);
            box.bottom = box.top + box.size;
            texts.push_back(box);
        }
        return texts;
    }
};

TEST_F(LargeTextRenderTest, TheHudAndTheMenusGrowAndStayInsideThePicture) {
    const Settings settings = DefaultSettings();
    struct Screen {
        const char* name;
        std::function<void()> draw;
        // Headings, already large, keep their size.
        std::vector<std::string> keepSize;
    };
    const Screen screens[] = {
        {"HUD", [] { DrawHud(); }, {}},
        {"options", [&settings] { DrawOptionsScreen(settings, 0, 0); }, {"設定"}},
        {"keys", [&settings] { DrawKeysScreen(settings, 0, 0, true); }, {"キー設定"}},
        {"difficulty menu", [] { DrawDifficultyMenu(0); }, {"難易度を選んでください"}},
        {"pause menu", [] { DrawPauseMenu(1); }, {}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::vector<TextBox> normal = TextsOf(screen.draw, false);
        const std::vector<TextBox> large = TextsOf(screen.draw, true);
        ASSERT_EQ(large.size(), normal.size());
        ASSERT_FALSE(large.empty());
        for (std::size_t i = 0; i < large.size(); ++i) {
            const TextBox& t = large[i];
            SCOPED_TRACE(t.text);
            bool keeps = false;
            for (const std::string& heading : screen.keepSize) {
                keeps = keeps || heading == t.text;
            }
            if (keeps) {
                EXPECT_EQ(t.size, normal[i].size);
            } else {
                EXPECT_GE(t.size, normal[i].size + 2);
                EXPECT_LE(t.size, normal[i].size + 4);
            }
            EXPECT_GE(t.left, 0);
            EXPECT_GE(t.top, 0);
            EXPECT_LE(t.right, 640);
            EXPECT_LE(t.bottom, 480);
            for (std::size_t j = i + 1; j < large.size(); ++j) {
                EXPECT_FALSE(t.Overlaps(large[j])) << "and " << large[j].text;
            }
        }
    }
}

}  // namespace
