#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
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
constexpr KitKeySet Esc = KitKeyBit(KitKey::Escape);
constexpr KitKeySet H = KitKeyBit(KitKey::H);
constexpr KitKeySet Enter = kKitEnterKeyBit;

// What a presented frame showed, told by the texts only that screen draws.
enum Shown { kTitle, kModeScreen, kDifficultyMenu, kStageMenu, kLoading, kPlay, kOther };

struct Frame {
    Shown shown = kOther;
    std::vector<const KitOp*> ops;
    bool HasText(const std::string& text) const {
        for (const KitOp* op : ops) {
            if (op->name == "KitDrawText" && op->text == text) {
                return true;
            }
        }
        return false;
    }
};

std::vector<Frame> Frames() {
    std::vector<Frame> frames(1);
    for (const KitOp& op : KitTestOps()) {
        frames.back().ops.push_back(&op);
        if (op.name == "KitPresent") {
            frames.emplace_back();
        }
    }
    frames.pop_back();
    for (Frame& frame : frames) {
        if (frame.HasText("難易度を選んでください")) {
            frame.shown = kDifficultyMenu;
        } else if (frame.HasText("ステージを選んでください")) {
            frame.shown = kStageMenu;
        } else if (frame.HasText("しばらくお待ちください")) {
            frame.shown = kLoading;
        } else if (frame.HasText("Ｚキーでスタート")) {
            frame.shown = kTitle;
        } else if (frame.HasText("3Dシューティング")) {
            frame.shown = kModeScreen;
        } else if (frame.HasText("スタート")) {
            frame.shown = kPlay;
        }
    }
    return frames;
}

class FrontEndTest : public RecordedGameTest {
protected:
    // Runs the game until the script ends, which closes the window.
    static void Play(std::vector<KitKeySet> script) {
        KitTestSetKeyScript(std::move(script));
        RunMainLoop();
    }
};

struct Walk {
    const char* name;
    std::vector<KitKeySet> keys;
    Shown last;
    int difficulty;
    int startMode;
};

TEST_F(FrontEndTest, MenusFollowTheKeys) {
    const Walk walks[] = {
        {"nothing pressed", {N, N}, kTitle, 1, 0},
        {"Z opens the difficulty menu", {N, Z}, kDifficultyMenu, 1, 0},
        {"a held Z counts once", {Z, Z, Z, Z}, kDifficultyMenu, 1, 0},
        {"Down to Hard", {Z, N, Down, N, Down}, kDifficultyMenu, 2, 0},
        {"Up past Easy stays on Easy", {Z, N, Up, N, Up, N, Up}, kDifficultyMenu, 0, 0},
        {"X goes back to the mode screen", {Z, N, X}, kModeScreen, 1, 0},
        {"X wins over Z", {Z, N, Z | X}, kModeScreen, 1, 0},
        {"X on the mode screen goes to the title", {Z, N, X, N, X}, kTitle, 1, 0},
        {"the mode screen's Down silently sets the mode", {Z, N, X, N, Down, N, Z}, kDifficultyMenu, 1, 1},
        {"Up sets it back", {Z, N, X, N, Down, N, Up, N, Z}, kDifficultyMenu, 1, 0},
        {"with mode 1 Z opens the stage menu", {Z, N, X, N, Down, N, Z, N, Z}, kStageMenu, 1, 1},
        {"X leaves the stage menu", {Z, N, X, N, Down, N, Z, N, Z, N, X}, kDifficultyMenu, 1, 1},
        {"Z on the stage menu loads", {Z, N, X, N, Down, N, Z, N, Z, N, Z}, kLoading, 1, 1},
        {"mode 0: Z on the difficulty menu loads", {Z, N, Down, N, Z}, kLoading, 2, 0},
        {"Esc goes back as X does", {Z, N, Esc}, kModeScreen, 1, 0},
        {"and again, to the title", {Z, N, Esc, N, Esc}, kTitle, 1, 0},
        {"Return confirms as Z does", {N, Enter, N, Down, N, Enter}, kLoading, 2, 0},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        TearDown();
        SetUp();
        Play(walk.keys);
        // One frame a pass; when the script ends the window closes and the
        // front end returns, drawing no frame of play.
        const std::vector<Frame> frames = Frames();
        ASSERT_EQ(frames.size(), walk.keys.size());
        EXPECT_EQ(frames[walk.keys.size() - 1].shown, walk.last);
        EXPECT_EQ(GameSession.difficulty, walk.difficulty);
        EXPECT_EQ(GameSession.startMode, walk.startMode);
        EXPECT_EQ(GameSession.stage, 1);
    }
}

TEST_F(FrontEndTest, EscOnTheTitleQuits) {
    Play({N, Esc, N, N, N});
    // The pass of the press finishes without waiting for another tick.
    EXPECT_EQ(KitTestScriptTick(), 1);
}

TEST_F(FrontEndTest, HOnTheTitleLoadsTheHowToPlay) {
    std::vector<KitKeySet> keys = {N, H};
    keys.resize(keys.size() + 62, N);
    Play(keys);
    const std::vector<Frame> frames = Frames();
    EXPECT_EQ(frames[2].shown, kLoading);
    EXPECT_LT(GameSession.phase, 0);
    EXPECT_EQ(GameSession.stage, 1);
}

TEST_F(FrontEndTest, APadAloneWalksTheMenusIntoPlay) {
    const auto pad = [](KitPadButton button) { return KitPadFrame{true, KitPadBit(button)}; };
    const KitPadFrame idle{true};
    std::vector<KitPadFrame> frames = {idle, pad(KitPadButton::South), idle, pad(KitPadButton::DpadDown), idle,
                                       pad(KitPadButton::South)};
    frames.resize(frames.size() + 63, idle);
    KitTestSetKeyScript({});
    KitTestSetPadScript(frames);
    RunMainLoop();
    EXPECT_EQ(GameSession.difficulty, 2);
    EXPECT_EQ(GameSession.stage, 1);
    EXPECT_EQ(Frames().back().shown, kPlay);
}

TEST_F(FrontEndTest, TheTitleNamesTheKeysOfTheLastDeviceUsed) {
    KitTestSetKeyScript({N, N, N, N});
    KitTestSetPadScript({KitPadFrame{true}, KitPadFrame{true, KitPadBit(KitPadButton::DpadLeft)}, KitPadFrame{true},
                         KitPadFrame{true}});
    RunMainLoop();
    const std::vector<Frame> frames = Frames();
    const std::string keyboard = "Space ポーズ　Esc メニュー・終了　H 遊び方　O 設定　R リプレイ　M 消音";
    const std::string pad = "START ポーズ・設定　BACK メニュー　Y 遊び方";
    EXPECT_TRUE(frames[0].HasText(keyboard));
    EXPECT_FALSE(frames[0].HasText(pad));
    EXPECT_TRUE(frames[1].HasText(pad));
    EXPECT_FALSE(frames[1].HasText(keyboard));
}

TEST_F(FrontEndTest, TheTitleNamesAMissingMediaFile) {
    Play({N});
    EXPECT_FALSE(Frames().front().HasText("ファイルがありません(1): media/no_such_model.mqo"));
    TearDown();
    SetUp();
    EXPECT_EQ(KitCheckMedia("media\\no_such_model.mqo"), 0);
    Play({N});
    EXPECT_TRUE(Frames().front().HasText("ファイルがありません(1): media/no_such_model.mqo"));
}

// With no media folder at all: each missing file is said once on stderr,
// the title counts them and names the first few, and neither Z nor H starts
// a game that could not be drawn; they say why instead.
TEST_F(FrontEndTest, WithoutItsPicturesTheGameDoesNotStartAndSaysWhy) {
    TearDown();
    KitTestHideMedia(true);
    testing::internal::CaptureStderr();
    SetUp();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::vector<std::string>& missing = KitMissingMedia();
    Play({N, Z, N, H, N, Z, N});
    KitTestHideMedia(false);
    ASSERT_GE(missing.size(), 8U);
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = errors.find('\n', from)) != std::string::npos; from = end + 1) {
        lines.push_back(errors.substr(from, end - from));
    }
    EXPECT_EQ(lines.size(), missing.size()) << errors;
    for (const char* name : {"circle_g.bmp", "fighter1.mqo", "boss1.mqo"}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&name](const std::string& line) { return line.find(name) != std::string::npos; }),
                  1)
            << name;
    }
    const std::vector<Frame> frames = Frames();
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.shown, kTitle);
    }
    const std::string count = "ファイルがありません(" + std::to_string(missing.size()) + "): ";
    const auto countLine = std::find_if(frames.front().ops.begin(), frames.front().ops.end(),
                                        [&count](const KitOp* op) { return op->text.rfind(count, 0) == 0; });
    ASSERT_NE(countLine, frames.front().ops.end());
    const std::string& named = (*countLine)->text;
    EXPECT_EQ(named.rfind(count + "media/circle_g.bmp, media/circle_g_s.bmp, ", 0), 0U) << named;
    EXPECT_EQ(named.substr(named.size() - 5), ", …") << named;
    EXPECT_FALSE(frames.front().HasText("絵のファイルが足りないため、始められません"));
    EXPECT_TRUE(frames.back().HasText("絵のファイルが足りないため、始められません"));
}

TEST_F(FrontEndTest, FirstStartShowsNoLastResult) {
    Play({N});
    const Frame title = Frames().front();
    EXPECT_EQ(title.shown, kTitle);
    for (const KitOp* op : title.ops) {
        EXPECT_EQ(op->text.find("前回のスコア"), std::string::npos);
    }
}

TEST_F(FrontEndTest, StageMenuCursorNeverLeavesStageOneButRestartsItsGrowth) {
    Play({Z, N, X, N, Down, N, Z, N, Z, N, N, N, N, N, N, Down, N, Up});
    EXPECT_EQ(GameSession.stage, 1);
    // The cursor bar's right end: still growing when the menu opens, then
    // 50 again on the pass of each fresh press and 168 one pass later.
    std::vector<double> rightEnds;
    for (const Frame& frame : Frames()) {
        if (frame.shown != kStageMenu) {
            continue;
        }
        for (const KitOp* op : frame.ops) {
            if (op->name == "KitDrawLine" && op->args[1] == 240) {
                rightEnds.push_back(op->args[2]);
            }
        }
    }
    const std::vector<double> expected = {522, 640, 640, 640, 640, 640, 640, 50, 168, 50};
    EXPECT_EQ(rightEnds, expected);
}

TEST_F(FrontEndTest, LoadingShowsSixtyPassesAfterTheResetThenPlayBegins) {
    std::vector<KitKeySet> keys = {Z, N, Z};
    keys.resize(keys.size() + 62, N);
    GameSession.difficulty = 2;
    Play(keys);
    const std::vector<Frame> frames = Frames();
    int loading = 0;
    for (const Frame& frame : frames) {
        loading += frame.shown == kLoading ? 1 : 0;
    }
    // The pass of the Z press shows the empty bar; the next one resets the
    // game and loads the models before it draws (the boss model's scale is
    // the last thing they do), and 60 passes show the bar after that work.
    EXPECT_EQ(loading, 61);
    ASSERT_EQ(frames[2].shown, kLoading);
    ASSERT_EQ(frames[3].shown, kLoading);
    EXPECT_NE(frames[2].ops.front()->name, "KitSetModelScale");
    EXPECT_EQ(frames[3].ops.front()->name, "KitSetModelScale");
    EXPECT_EQ(PlayerShip.maxHitPoints, 20);
    EXPECT_EQ(PlayerShot.cursor, 0);
    // The pass that ends the loading draws nothing: the next frame is play.
    EXPECT_EQ(frames[62].shown, kLoading);
    EXPECT_EQ(frames[63].shown, kPlay);
    EXPECT_EQ(frames[64].shown, kPlay);
}

TEST_F(FrontEndTest, ClosingTheWindowEndsTheProgramOnAnyScreen) {
    constexpr KitKeySet Space = KitKeyBit(KitKey::Space);
    std::vector<KitKeySet> toPlay = {Z, N, Z};
    toPlay.resize(70, N);
    std::vector<KitKeySet> paused = toPlay;
    paused.insert(paused.end(), {Space, N, N});
    std::vector<KitKeySet> inEscMenu = toPlay;
    inEscMenu.insert(inEscMenu.end(), {Esc, N, N});
    // Each screen told by a text only it draws.
    struct Case {
        const char* screen;
        std::vector<KitKeySet> keys;
        const char* text;
    };
    const Case cases[] = {
        {"title", {N}, "Ｚキーでスタート"},
        {"difficulty menu", {Z}, "難易度を選んでください"},
        {"mode screen", {Z, N, X}, "3Dシューティング"},
        {"stage menu", {Z, N, X, N, Down, N, Z, N, Z}, "ステージを選んでください"},
        {"loading", {Z, N, Z, N, N}, "しばらくお待ちください"},
        {"play", toPlay, "スタート"},
        {"paused", paused, "ポーズ中    何かキーを押すと再開します"},
        {"Esc's menu", inEscMenu, "ゲームに戻る"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TearDown();
        GameSession = GameSessionTable{};
        // The script goes on long after the window closes: only the close
        // can end the run where it does.
        std::vector<KitKeySet> keys = c.keys;
        keys.resize(keys.size() + 200, N);
        const int closeAt = static_cast<int>(c.keys.size());
        std::size_t passes = 0;
        std::size_t passOfTheClose = 0;
        bool closed = false;
        KitTestSetModes(KitTestHeadless());
        KitTestSetKeyScript(keys);
        KitTestOnTick([&](int tick) {
            if (tick == closeAt) {
                KitTestCloseWindow();
                closed = true;
                passOfTheClose = passes;
            }
        });
        KitTestRecord(true);
        // The program as RunGame runs it, with a bound on the passes so that
        // a close left unheeded fails rather than hangs.
        ASSERT_EQ(BeginGame({}, false), 0);
        BeginMainLoop();
        while (passes < keys.size() && AdvanceFrame()) {
            ++passes;
        }
        EndGame();
        ASSERT_TRUE(closed);
        // The pass that closed the window finishes; the next one ends the run.
        EXPECT_EQ(passes, passOfTheClose + 1) << "the run went on after the close";
        const std::vector<Frame> frames = Frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_TRUE(frames.back().HasText(c.text)) << "closed on another screen";
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        KitTestRecord(true);
    }
}

// After a game: the result screens, then the title with the last result.
class ResultFlowTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        PlayerShot.cursor = 17;  // a game has been played
        PlayerShip.maxHitPoints = 100;
        PlayerShip.hitPoints = 60;
        ResultTally = ResultTallyTable{};
        ResultTally.killScore = 5000;
        ResultTally.hitScore = 1000;
        ResultTally.bossBonus = 15000;
        ResultTally.maxKillScore = 10700;
        ResultTally.par = 39500;
        GameSession.difficulty = 1;
    }
    // Passes until the first frame showing `shown`, from the first frame.
    static int FirstFrameOf(Shown shown) {
        const std::vector<Frame> frames = Frames();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].shown == shown) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(ResultFlowTest, ZSkipsTheAnimationThenFadesOutInSixteenPasses) {
    // Pass 0 enters the tally; Z at pass 1 completes its animation; Z at
    // pass 3 starts the fade-out: passes 3..17 are darkened and pass 18 is
    // the next screen's.
    std::vector<KitKeySet> keys = {N, Z, N, Z};
    keys.resize(60, N);
    Play(keys);
    const std::vector<Frame> frames = Frames();
    std::vector<double> fades;
    for (std::size_t i = 3; i <= 18; ++i) {
        for (const KitOp* op : frames[i].ops) {
            if (op->name == "KitDrawRect" && op->args[2] == 640 && op->args[3] == 480) {
                fades.push_back(op->args[4] / 0x010101);
            }
        }
    }
    const std::vector<double> expected = {247, 230, 213, 196, 179, 162, 145, 128,
                                          111, 94,  77,  60,  43,  26,  9,   255};
    EXPECT_EQ(fades, expected);
}

// A lost game goes from the tally to the title; a survived one shows the
// rank titles first. The title then shows the tallied total and its rating
// against par (39500); 1.1 or more is SS, an S with a second one drawn
// after the line.
TEST_F(ResultFlowTest, TheTitleShowsTheLastResultAfterTheResultScreens) {
    // Z completes the tally's animation at pass 1 and fades it out from 3.
    const std::vector<KitKeySet> tallyKeys = {N, Z, N, Z};
    // Then the titles from pass 18: Z completes them at 19 and fades them
    // out from 21 over 16 passes.
    std::vector<KitKeySet> titlesKeys = tallyKeys;
    titlesKeys.resize(19, N);
    titlesKeys.insert(titlesKeys.end(), {Z, N, Z});
    struct Case {
        const char* what;
        int hitPoints;
        int killScore;
        int hitScore;
        int bossBonus;
        const std::vector<KitKeySet>& keys;
        int titleFrame;
        const char* score;
        const char* rating;
        bool secondS;
    };
    const Case cases[] = {
        // 6000 + 0 + 0: a lost game forfeits the boss bonus and has no
        // hit-point bonus.
        {"lost", 0, 5000, 1000, 15000, tallyKeys, 19, "前回のスコア:  6000", "15.2/100 : Rank D", false},
        // 6000 + 15000 + 6000 for 60 hit points: 27000.
        {"survived", 60, 5000, 1000, 15000, titlesKeys, 37, "前回のスコア: 27000", "68.4/100 : Rank C", false},
        // 43450 / 39500 = 1.1 exactly as a float product.
        {"ten percent above par", 100, 10700, 2750, 20000, titlesKeys, 37, "前回のスコア: 43450",
         "110.0/100 : Rank S", true},
        // One point less: shown rounded to the same 110.0, but an S alone.
        {"a point under it", 100, 10700, 2749, 20000, titlesKeys, 37, "前回のスコア: 43449",
         "110.0/100 : Rank S", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        PlayerShip.hitPoints = c.hitPoints;
        ResultTally.killScore = c.killScore;
        ResultTally.hitScore = c.hitScore;
        ResultTally.bossBonus = c.bossBonus;
        std::vector<KitKeySet> keys = c.keys;
        keys.resize(static_cast<std::size_t>(c.titleFrame) + 3, N);
        Play(keys);
        ASSERT_EQ(FirstFrameOf(kTitle), c.titleFrame);
        const Frame title = Frames()[static_cast<std::size_t>(c.titleFrame)];
        EXPECT_TRUE(title.HasText(c.score));
        EXPECT_TRUE(title.HasText(c.rating));
        EXPECT_EQ(title.HasText("S"), c.secondS);
        if (c.hitPoints == 0) {
            EXPECT_EQ(ResultTally.bossBonus, 0);
        }
    }
}

}  // namespace
