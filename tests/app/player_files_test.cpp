// The real program's files through the front end: a finished game's result
// is kept and read back by the next run; a change on the options screen
// lasts.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "app/player_files.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"

namespace {

constexpr KitKeySet N = 0;
constexpr KitKeySet Z = KitKeyBit(KitKey::Z);
constexpr KitKeySet O = KitKeyBit(KitKey::O);
constexpr KitKeySet Right = KitKeyBit(KitKey::Right);
constexpr KitKeySet Down = KitKeyBit(KitKey::Down);

class PlayerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("shooting3d_player_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        line_.configDir = dir_.string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // One run of the program on the headless kit with its files open.
    void Run(std::vector<KitKeySet> keys, bool finishedGame) {
        GameSession = GameSessionTable{};
        OpenPlayerFiles(line_);
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        if (finishedGame) {
            // A game on Normal just ended, survived, with this score.
            GameSession.stage = 1;
            ResetNewGame();
            ResultTally.killScore = 4000;
            ResultTally.hitScore = 500;
            GameSession.stage = 0;
        }
        KitTestSetKeyScript(std::move(keys));
        RunMainLoop();
        ClosePlayerFiles();
        KitShutdown();
    }

    std::filesystem::path dir_;
    CommandLine line_;
};

TEST_F(PlayerFilesTest, AFinishedGamesResultIsKeptForTheNextRun) {
    Run({N, N}, true);
    const Records kept = LoadRecords(dir_.string());
    const DifficultyRecords& normal = kept.byDifficulty[1];
    ASSERT_TRUE(normal.hasBest);
    // The tallied total: the score and the bonuses of the ending.
    EXPECT_GT(normal.bestTotal, 4000 + 500);
    ASSERT_EQ(normal.recent.size(), 1U);
    EXPECT_TRUE(normal.recent[0].cleared);
    EXPECT_FALSE(kept.byDifficulty[0].hasBest);

    // The next run starts with them.
    Run({N}, false);
    OpenPlayerFiles(line_);
    ASSERT_NE(KeptRecords(), nullptr);
    EXPECT_EQ(KeptRecords()->byDifficulty[1].bestTotal, normal.bestTotal);
    ClosePlayerFiles();
}

TEST_F(PlayerFilesTest, AnOptionChangedOnTheOptionsScreenLasts) {
    // O opens the options; five rows down is the mute, which Right turns on.
    Run({N, O, N, Down, N, Down, N, Down, N, Down, N, Down, N, Right, N}, false);
    EXPECT_TRUE(LoadSettings(dir_.string()).muted);
}

TEST_F(PlayerFilesTest, TheCommandLinesDisplayOptionsDoNotLast) {
    line_.fullscreen = 1;
    line_.mute = true;
    Run({N, N}, false);
    // Nothing was changed by the player: nothing written.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.toml"));
}

}  // namespace
