// Esc's menu over the paused game, and the pauses nobody asked for: the
// window losing focus, a game controller unplugged.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "tests/app/game_fixture.h"

namespace {

constexpr KitKeySet N = 0;
constexpr KitKeySet Z = KitKeyBit(KitKey::Z);
constexpr KitKeySet X = KitKeyBit(KitKey::X);
constexpr KitKeySet Up = KitKeyBit(KitKey::Up);
constexpr KitKeySet Down = KitKeyBit(KitKey::Down);
constexpr KitKeySet Right = KitKeyBit(KitKey::Right);
constexpr KitKeySet Esc = KitKeyBit(KitKey::Escape);
const char* const kPauseLine = "ポーズ中    何かキーを押すと再開します";
const char* const kMenuFirstItem = "ゲームに戻る";

std::vector<KitKeySet> Keys(std::initializer_list<KitKeySet> keys, int idleAfter = 0) {
    std::vector<KitKeySet> script(keys);
    script.resize(script.size() + static_cast<std::size_t>(idleAfter), N);
    return script;
}

int TextsDrawn(const std::string& text) {
    int count = 0;
    for (const KitOp& op : KitTestOps()) {
        count += op.name == "KitDrawText" && op.text == text ? 1 : 0;
    }
    return count;
}

class PauseMenuTest : public RecordedGameTest {
protected:
    // A first game on Normal, begun as the loading screen begins it.
    static void BeginPlay() {
        GameSession.stage = 1;
        ResetNewGame();
    }
    static void Run(std::vector<KitKeySet> keys) {
        KitTestSetKeyScript(std::move(keys));
        RunMainLoop();
    }
};

TEST_F(PauseMenuTest, EscPausesUnderAMenuAndEachChoiceDoesWhatItSays) {
    struct Case {
        const char* choice;
        // The keys after the pausing Esc.
        std::vector<KitKeySet> menuKeys;
        // After the run: the stage's clock, whether the fighter is still
        // where Right took it, whether the title was shown, and whether the
        // loop ended before the script did.
        int stageFrames;
        bool shipKept;
        bool titleShown;
        bool quitEarly;
    };
    // Ten passes of play holding Right, Esc, the menu's keys, then thirty
    // idle passes. The pass of the Esc plays its frame, so the paused game
    // reads 11: a resumed game counts on from there to 43, a restarted one
    // from 0 to 32, a game left for the title or quit stays at 11. The
    // menu's first pass takes no input, so the N after the pausing Esc is
    // never read: an Esc right after it would be the same press.
    const Case cases[] = {
        {"Esc again resumes", {N, N, Esc, N}, 43, true, false, false},
        {"X resumes", {N, X, N}, 43, true, false, false},
        {"the first item resumes", {N, Z, N}, 43, true, false, false},
        {"restart", {N, Down, N, Z, N}, 32, false, false, false},
        {"back to the title", {N, Down, N, Down, N, Z, N}, 11, true, true, false},
        {"quit, the cursor wrapping up to it", {N, Up, N, Z, N}, 11, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        BeginPlay();
        std::vector<KitKeySet> keys(10, Right);
        keys.push_back(Esc);
        keys.insert(keys.end(), c.menuKeys.begin(), c.menuKeys.end());
        keys.resize(keys.size() + 30, N);
        Run(keys);
        EXPECT_GT(TextsDrawn(kMenuFirstItem), 0);
        EXPECT_EQ(TextsDrawn(kPauseLine), 0) << "the menu stands in for the pause line";
        EXPECT_EQ(GameSession.paused, 0);
        EXPECT_EQ(KitTestScriptTick() < static_cast<int>(keys.size()), c.quitEarly);
        EXPECT_EQ(GameSession.stageFrames, c.stageFrames);
        EXPECT_EQ(PlayerShip.position.x > 0, c.shipKept) << "x " << PlayerShip.position.x;
        EXPECT_EQ(TextsDrawn("Ｚキーでスタート") > 0, c.titleShown);
    }
}

TEST_F(PauseMenuTest, BackToTheTitleSkipsTheTallyAndKeepsTheLastFinishedResult) {
    // A finished game: tallied, then its screens skipped back to the title.
    BeginPlay();
    ResultTally.killScore = 3000;
    ResultTally.hitScore = 400;
    GameSession.stage = 0;
    Run(Keys({Z, N, Z, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, Z, N, Z}, 20));
    const std::int32_t finished = ResultTally.total;
    ASSERT_GT(finished, 0);

    // A second game left from Esc's menu: no tally, and the title still
    // shows the first game's result, not the second's running score.
    KitTestClearOps();
    BeginPlay();
    ResultTally.killScore = 100;
    Run(Keys({N, N, Esc, N, Down, N, Down, N, Z, N}, 4));
    EXPECT_EQ(TextsDrawn("Clear!") + TextsDrawn("Failed"), 0);
    // The title from the pass after the choice (tick 8) to the script's end.
    EXPECT_EQ(TextsDrawn("Ｚキーでスタート"), 6);
    EXPECT_EQ(ResultTally.total, finished);
    EXPECT_NE(PlayerShot.cursor, -1);
}

TEST_F(PauseMenuTest, LosingFocusOrAControllerPausesPlayAsSpaceDoesButNotTheMenus) {
    struct Case {
        const char* what;
        bool inPlay;
        bool unplug;
        int pauses;
    };
    const Case cases[] = {
        {"focus lost in play", true, false, 1},
        {"pad unplugged in play", true, true, 1},
        {"focus lost on the title", false, false, 0},
        {"pad unplugged on the title", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.inPlay) {
            BeginPlay();
        }
        // Tick 3 loses focus or the pad; nothing is pressed until tick 8.
        std::vector<KitKeySet> keys = Keys({N, N, N, N, N, N, N, N, Z, N, N});
        KitTestSetKeyScript(keys);
        if (c.unplug) {
            std::vector<KitPadFrame> pad(keys.size());
            for (std::size_t t = 0; t < 3; ++t) {
                pad[t].connected = true;
            }
            KitTestSetPadScript(pad);
        } else {
            KitTestOnTick([](int tick) {
                if (tick == 3) {
                    KitTestLoseFocus();
                }
            });
        }
        RunMainLoop();
        KitTestOnTick(nullptr);
        EXPECT_EQ(TextsDrawn(kPauseLine), c.pauses);
    }
}

}  // namespace
