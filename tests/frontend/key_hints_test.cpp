// Every hint and picture of a key names the key bound now: as written while
// the keys are on their own places, by the keyboard's names once moved.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/how_to_play_pages.h"
#include "frontend/menu_screens.h"
#include "frontend/options_screen.h"
#include "frontend/replay_screens.h"
#include "lang/language.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/tables.h"

namespace {

// SDL scancodes (USB usages).
constexpr int kA = 4;
constexpr int kW = 26;
constexpr int kX = 27;
constexpr int kZ = 29;
constexpr int kLeftCtrl = 224;
constexpr int kRightShift = 229;

// The texts of every screen that names keys, in one list.
std::vector<std::string> TextsOfTheScreens() {
    // The screens are drawn one after another into a single log, cleared just before the first, so
    // a text found later may come from any of them. The how-to-play page is chosen by
    // GameSession.phase, which is left at -4; the caller resets the tables before each case.
    KitTestRecord(true);
    KitTestClearOps();
    DrawTitleScreen(nullptr);
    DrawDifficultyMenu(0);
    DrawOptionsScreen(Settings{}, 0, 0);
    DrawKeysScreen(Settings{}, 0, 0, false);
    DrawReplayList({}, 0, 0, "");
    for (const int page : {-2, -3, -4}) {
        GameSession.phase = page;
        DrawHowToPlayPage();
    }
    KitTestRecord(false);
    std::vector<std::string> texts;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitDrawText") {
            texts.push_back(op.text);
        }
    }
    return texts;
}

TEST(KeyHintsTest, HintsNameTheKeysAsBound) {
    struct Case {
        const char* what;
        const char* language;
        // Applied in order, so a key may be listed twice and its last binding counts.
        std::vector<std::pair<KitKey, int>> bound;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    // The written hints use a full-width Ｚ and a rebuilt hint a plain Z, which shows which of the
    // two was drawn. A hint is rebuilt as a whole when one of the keys it names has moved: with Up
    // on W the menu hint also turns Ｚ into Z, while the start prompt, which names only Z, stays as
    // written.
    const Case cases[] = {
        {"the keys on their own places: as written",
         "ja",
         {},
         {"Ｚキーでスタート", "←↑↓→ 移動　Shift 低速　Z ショット　X チャージ", "↑↓で選んで Ｚで決定  Ｘで戻る",
          "↑↓で選んで ←→で変更 Ｚで決定  Ｘで戻る", "↑↓で選んで Ｚで変更  Ｘで戻る", "↑↓で選んで Ｚで再生  Ｘで戻る",
          "Ｚキーで、弾を撃ちます。", "Ｚ", "  つ", "Shiftキーを押すと、ゆっくり動けます。", "Shift", "　 ↑",
          "　　　 で 動きます。"},
         {}},
        {"shot and charge swapped",
         "ja",
         {{KitKey::Z, kX}, {KitKey::X, kZ}},
         {"Xキーでスタート", "←↑↓→ 移動　Shift 低速　X ショット　Z チャージ", "↑↓で選んで Xで決定  Zで戻る",
          "↑↓で選んで ←→で変更 Xで決定  Zで戻る", "↑↓で選んで Xで変更  Zで戻る", "↑↓で選んで Xで再生  Zで戻る",
          "Xキーで、弾を撃ちます。", "X"},
         {"Ｚキーでスタート", "Ｚキーで、弾を撃ちます。", "Ｚ", "  つ"}},
        {"Up moved to W: the arrows' hints, not Z's",
         "ja",
         {{KitKey::Up, kW}},
         {"Ｚキーでスタート", "←W↓→ 移動　Shift 低速　Z ショット　X チャージ", "W↓で選んで Zで決定  Xで戻る",
          "W ← ↓ → で動きます。", "W", "Ｚキーで、弾を撃ちます。"},
         {"　 ↑", "　　　 で 動きます。"}},
        {"slow on Right Shift",
         "ja",
         {{KitKey::LeftShift, kRightShift}},
         {"←↑↓→ 移動　Right Shift 低速　Z ショット　X チャージ", "Right Shiftキーを押すと、ゆっくり動けます。",
          "Right Shift"},
         {"Shiftキーを押すと、ゆっくり動けます。"}},
        {"in English, fire on Left Ctrl",
         "en",
         {{KitKey::Z, kLeftCtrl}},
         {"Press Left Ctrl to start", "←↑↓→ Move   Shift Slow   Left Ctrl Fire   X Charge",
          "↑↓ Select   Left Ctrl Confirm   X Back", "Press Left Ctrl to fire.", "Left Ctrl", "fire"},
         {"Press Z to start", "Press Z to fire."}},
        {"a key bound back to its own place reads as written",
         "ja",
         {{KitKey::Z, kA}, {KitKey::Z, kZ}},
         {"Ｚキーでスタート", "↑↓で選んで Ｚで決定  Ｘで戻る", "Ｚ"},
         {"Zキーでスタート"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAllTables();
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        ASSERT_TRUE(SetLanguage(c.language));
        // Binding comes after KitInit and before any screen is drawn, since the texts are made
        // from the bindings in force at drawing time.
        for (const auto& [key, scancode] : c.bound) {
            KitBindKey(key, scancode);
        }
        const std::vector<std::string> texts = TextsOfTheScreens();
        const auto has = [&texts](const std::string& text) {
            for (const std::string& t : texts) {
                // Whole texts are compared, so a lone "Ｚ" in notShown rules out the key's picture
                // and not a sentence containing that letter.
                if (t == text) {
                    return true;
                }
            }
            return false;
        };
        for (const std::string& text : c.shown) {
            EXPECT_TRUE(has(text)) << '"' << text << "\" is not drawn";
        }
        for (const std::string& text : c.notShown) {
            EXPECT_FALSE(has(text)) << '"' << text << "\" is drawn";
        }
        // Every key up to R gets 0 in place of the case's scancode, so moves do not carry over:
        // the third case needs Ｚ as written right after the second moved Z. The loop relies on
        // KitKey running from 0 without gaps, and a key added after R would need a new bound.
        for (int key = 0; key <= static_cast<int>(KitKey::R); ++key) {
            KitBindKey(static_cast<KitKey>(key), 0);
        }
        KitShutdown();
    }
    // The language is global too, and the tests of the phase overlay and the results expect
    // Japanese texts without choosing a language themselves.
    SetLanguage("ja");
}

}  // namespace
