// The real program's files through the front end: a finished game's result
// is kept and read back by the next run, or kept for the run when the file
// cannot take it; a change on the options screen lasts; the start clears
// what killed writers left.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "app/player_files.h"
#include "frontend/options_screen.h"
#include "lang/language.h"
#include "persist/paths.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "tests/persist/persist_fixture.h"
#include "tests/temp_path.h"

namespace {

constexpr KitKeySet N = 0;
constexpr KitKeySet Z = KitKeyBit(KitKey::Z);
constexpr KitKeySet O = KitKeyBit(KitKey::O);
constexpr KitKeySet Right = KitKeyBit(KitKey::Right);
constexpr KitKeySet Left = KitKeyBit(KitKey::Left);
constexpr KitKeySet Down = KitKeyBit(KitKey::Down);
constexpr KitKeySet M = KitKeyBit(KitKey::M);

class PlayerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TestTempPath(std::string("shooting3d_player_files_") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        line_.configDir = dir_.string();
        // The texts compared are the game's own, whatever the system's
        // language.
        line_.language = "ja";
    }
    // Opening the files set the storage root; later tests expect none.
    void TearDown() override {
        SetStorageRoot("");
        std::filesystem::remove_all(dir_);
    }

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
    struct Case {
        int row;
        bool Settings::*field;
    };
    const std::vector<Case> cases = {
        {kOptionMute, &Settings::muted},
        {kOptionPalette, &Settings::safePalette},
        {kOptionFlashes, &Settings::reduceFlashes},
        {kOptionFire, &Settings::toggleFire},
        {kOptionTextSize, &Settings::largeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::filesystem::remove_all(dir_);
        // O opens the options; Down to the row, and Right turns it on.
        std::vector<KitKeySet> keys = {N, O, N};
        for (int row = 0; row < c.row; ++row) {
            keys.insert(keys.end(), {Down, N});
        }
        keys.insert(keys.end(), {Right, N});
        Run(keys, false);
        Settings expected;
        expected.*c.field = true;
        EXPECT_EQ(LoadSettings(dir_.string()), expected);
    }
}

// The first start speaks the system's language; the options' row, saved,
// then outlasts the system's, and --lang outlasts both for its run.
TEST_F(PlayerFilesTest, TheLanguageComesFromTheCommandLineTheSettingsOrTheSystem) {
    struct Case {
        const char* lang;      // the system's LANG
        const char* saved;     // settings.toml's language
        const char* commandLine;
        const char* shown;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "", "", "ja"}, {"en_US.UTF-8", "", "", "en"}, {"de_DE.UTF-8", "", "", "en"},
        {"C", "", "", "en"},           {"ja_JP.UTF-8", "en", "", "en"}, {"en_US.UTF-8", "ja", "", "ja"},
        {"en_US.UTF-8", "xx", "", "en"}, {"en_US.UTF-8", "en", "ja", "ja"},
    };
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        unsetenv(name);
    }
    const std::string lang = getenv("LANG") != nullptr ? getenv("LANG") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.saved + " " + c.commandLine);
        std::filesystem::remove_all(dir_);
        if (*c.saved != 0) {
            Settings settings;
            settings.language = c.saved;
            ASSERT_TRUE(SaveSettings(dir_.string(), settings));
        }
        setenv("LANG", c.lang, 1);
        line_.language = c.commandLine;
        OpenPlayerFiles(line_);
        EXPECT_EQ(CurrentLanguage(), c.shown);
        ClosePlayerFiles();
    }
    setenv("LANG", lang.c_str(), 1);
    SetLanguage("ja");
}

// The options' first row steps through the languages, at once and saved.
TEST_F(PlayerFilesTest, TheOptionsLanguageRowSwitchesAndSaves) {
    Settings japanese;
    japanese.language = "ja";
    ASSERT_TRUE(SaveSettings(dir_.string(), japanese));
    line_.language.clear();
    Run({N, O, N, Right, N}, false);
    EXPECT_EQ(LoadSettings(dir_.string()).language, "en");
    EXPECT_EQ(CurrentLanguage(), "en");
    Run({N, O, N, Left, N}, false);
    EXPECT_EQ(LoadSettings(dir_.string()).language, "ja");
    EXPECT_EQ(CurrentLanguage(), "ja");
}

// M's mute is written as it changes, before the run ends (a browser's tab
// is closed, not quit); the command line's --fullscreen still lasts for its
// run alone.
TEST_F(PlayerFilesTest, MsMuteIsWrittenAtOnce) {
    line_.fullscreen = 1;
    GameSession = GameSessionTable{};
    OpenPlayerFiles(line_);
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(StartUp(), 0);
    KitTestSetKeyScript({N, M, N});
    RunMainLoop();
    const Settings written = LoadSettings(dir_.string());
    ClosePlayerFiles();
    KitShutdown();
    EXPECT_TRUE(written.muted);
    EXPECT_FALSE(written.fullscreen);
    EXPECT_TRUE(LoadSettings(dir_.string()).muted);
}

// The keys page, reached through the title and the options. Z on a key's
// row waits for a key: the key pressed takes the action, and an action that
// had it moves over to the rebound one's old key; Esc cancels the wait and
// leaves the page where it was; the last row puts every key back. What is
// bound is what the kit reads the keyboard by, and what is saved.
TEST_F(PlayerFilesTest, TheKeysPageRebindsSwapsCancelsAndResets) {
    using Keys = decltype(Settings::keys);
    constexpr KitKeySet Esc = KitKeyBit(KitKey::Escape);
    // SDL scancodes, which are USB usages: where the keys are on the board.
    constexpr int kA = 4;
    constexpr int kZKey = 29;
    constexpr int kSpaceKey = 44;
    constexpr int kEscKey = 41;
    const Keys defaults = DefaultSettings().keys;
    const auto with = [](Keys keys, std::initializer_list<std::pair<KitKey, int>> changes) {
        for (const auto& [key, scancode] : changes) {
            keys[static_cast<std::size_t>(key)] = scancode;
        }
        return keys;
    };
    // Every key off its default, saved before the run.
    const Keys moved = {26, 22, 4, 7, 224, 13, 14, 40, 17, 43, 12, 19, 15};
    // One tick of the script: the keys held, and a key pressed (a scancode)
    // or none.
    struct Tick {
        KitKeySet held;
        int pressed;
    };
    const Tick idle{N, -1};
    struct Case {
        const char* what;
        Keys saved;
        int row;                  // the row Z is pressed on
        std::vector<Tick> then;   // from the tick after that Z
        Keys expected;
    };
    const Case cases[] = {
        {"a free key takes the action alone", defaults, 0, {{N, kA}}, with(defaults, {{KitKey::Up, kA}})},
        {"the fire key onto Up: fire takes Up's old key", defaults, 0, {{N, kZKey}},
         with(defaults, {{KitKey::Up, kZKey}, {KitKey::Z, defaults[0]}})},
        {"Space's key onto X: Space takes X's old key", defaults, static_cast<int>(KitKey::X), {{N, kSpaceKey}},
         with(defaults, {{KitKey::X, kSpaceKey}, {KitKey::Space, defaults[static_cast<std::size_t>(KitKey::X)]}})},
        // Esc is held as a player's would be, so it is seen as the
        // Escape key too, which goes back a page except while waiting.
        {"Esc cancels the wait: the next key is not taken", defaults, 1, {{Esc, kEscKey}, idle, {N, kA}, idle},
         defaults},
        {"after Esc the page is still open on the same row", defaults, 1,
         {{Esc, kEscKey}, idle, {Z, -1}, {N, kA}, idle}, with(defaults, {{KitKey::Down, kA}})},
        {"the last row puts every key back", moved, kKeyRows - 1, {}, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_);
        Settings saved;
        saved.keys = c.saved;
        ASSERT_TRUE(SaveSettings(dir_.string(), saved));
        // O opens the options; down to the keys row and Z; down to the row
        // and Z.
        std::vector<Tick> ticks = {idle, {O, -1}, idle};
        for (int row = 0; row < kOptionKeys; ++row) {
            ticks.insert(ticks.end(), {{Down, -1}, idle});
        }
        ticks.insert(ticks.end(), {{Z, -1}, idle});
        for (int row = 0; row < c.row; ++row) {
            ticks.insert(ticks.end(), {{Down, -1}, idle});
        }
        ticks.push_back({Z, -1});
        ticks.insert(ticks.end(), c.then.begin(), c.then.end());
        ticks.insert(ticks.end(), {idle, idle});
        std::vector<KitKeySet> keys;
        for (const Tick& tick : ticks) {
            keys.push_back(tick.held);
        }
        // A press reaches the pump that takes its tick's keys.
        KitTestOnTick([&ticks](int) {
            const auto tick = static_cast<std::size_t>(KitTestScriptTick());
            if (tick < ticks.size() && ticks[tick].pressed >= 0) {
                KitTestPressScancode(ticks[tick].pressed);
            }
        });
        Run(keys, false);
        KitTestOnTick(nullptr);
        Keys bound{};
        for (std::size_t key = 0; key < bound.size(); ++key) {
            bound[key] = KitKeyScancode(static_cast<KitKey>(key));
        }
        EXPECT_EQ(bound, c.expected);
        EXPECT_EQ(LoadSettings(dir_.string()).keys, c.expected);
    }
    // Later tests read the keyboard by the default keys.
    for (std::size_t key = 0; key < defaults.size(); ++key) {
        KitBindKey(static_cast<KitKey>(key), 0);
    }
}

TEST_F(PlayerFilesTest, TheCommandLinesDisplayOptionsDoNotLast) {
    line_.fullscreen = 1;
    line_.mute = true;
    Run({N, N}, false);
    // Nothing was changed by the player: nothing written.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.toml"));
}

// A result the records file cannot take (it cannot be read, nor set aside)
// is not written over it: it is kept for this run, and the title says why.
TEST_F(PlayerFilesTest, AResultTheFileCannotTakeIsKeptForTheRunAndNamed) {
    std::filesystem::create_directories(dir_);
    const std::string bytes = "[easy]\nbest_total = 7\n#" + std::string(persist::kMaxFileBytes, '-') + "\n";
    std::ofstream(dir_ / "records.toml", std::ios::binary) << bytes;
    for (int n = 0; n <= persist::kOlderBadCopies; ++n) {
        const std::string bad = "records.toml.bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        std::filesystem::create_directories(dir_ / bad / "x");
    }
    ResultTallyTable tally{};
    tally.total = 5000;
    OpenPlayerFiles(line_);
    EXPECT_EQ(PlayerFilesProblem(), "");
    // The best total yet, but not kept by the file: no record is claimed.
    EXPECT_FALSE(KeepResult(1, tally, 3, true));
    EXPECT_EQ(PlayerFilesProblem(), "記録を保存できません: records.toml を読めません");
    ASSERT_NE(KeptRecords(), nullptr);
    EXPECT_EQ(KeptRecords()->byDifficulty[1].bestTotal, 5000);
    ASSERT_EQ(KeptRecords()->byDifficulty[1].recent.size(), 1U);
    EXPECT_EQ(KeptRecords()->byDifficulty[1].recent[0].rank, 3);
    ClosePlayerFiles();
    std::ifstream in(dir_ / "records.toml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// With a file where the player's folder should be, nothing can be saved:
// each failure is said on screen in one line (the options page shows the
// settings' own), a best total the file did not take is no record, and each
// file's next save that works takes its line away.
TEST_F(PlayerFilesTest, FilesThatCannotBeSavedAreSaidOnScreenAndClaimNoRecord) {
    std::filesystem::create_directories(dir_.parent_path());
    std::ofstream(dir_) << "a file where the player's folder should be";
    OpenPlayerFiles(line_);
    ResultTallyTable tally{};
    tally.total = 5000;
    EXPECT_FALSE(KeepResult(1, tally, 3, true));
    ASSERT_NE(KeptRecords(), nullptr);
    EXPECT_EQ(KeptRecords()->byDifficulty[1].bestTotal, 5000);
    EXPECT_EQ(PlayerFilesProblem(), "記録を保存できません: records.toml に書き込めません");

    // The mute row, six down, turned on the options page.
    std::vector<KitKeySet> keys = {N, O, N};
    for (int row = 0; row < 6; ++row) {
        keys.insert(keys.end(), {Down, N});
    }
    keys.insert(keys.end(), {Right, N, N});
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(StartUp(), 0);
    KitTestRecord(true);
    KitTestSetKeyScript(keys);
    RunMainLoop();
    const std::string settingsLine = "設定を保存できません: settings.toml に書き込めません";
    EXPECT_EQ(PlayerFilesProblem(), settingsLine);
    bool shown = false;
    for (const KitOp& op : KitTestOps()) {
        shown = shown || (op.name == "KitDrawText" && op.text == settingsLine);
    }
    EXPECT_TRUE(shown);
    KitTestRecord(false);
    KitShutdown();

    KeepReplay(Replay{});
    const std::string replayLine = "リプレイを保存できません: replays フォルダに書き込めません";
    EXPECT_EQ(PlayerFilesProblem(), replayLine);

    std::filesystem::remove(dir_);
    ChangeSettings(CurrentSettings());
    EXPECT_EQ(PlayerFilesProblem(), replayLine);
    tally.total = 6000;
    EXPECT_TRUE(KeepResult(1, tally, 3, true));
    EXPECT_EQ(PlayerFilesProblem(), replayLine);
    KeepReplay(Replay{});
    EXPECT_EQ(PlayerFilesProblem(), "");
    ClosePlayerFiles();
}

// A file in the replays folder that does not read, under any name, is
// listed with why; a first Z on it asks, a second deletes it.
TEST_F(PlayerFilesTest, AReplayThatDoesNotReadIsListedWithWhyAndCanBeDeleted) {
    constexpr KitKeySet R = KitKeyBit(KitKey::R);
    struct Case {
        const char* what;
        std::vector<KitKeySet> keys;
        std::vector<std::string> shown;
        bool kept;
    };
    const Case cases[] = {
        {"listed with why, Z to delete",
         {N, R, N, N},
         {"bad_file_name.replay", "\"bad_file_name.replay\": not a replay of this game", "↑↓で選んで Ｚで削除  Ｘで戻る"},
         true},
        {"one Z asks", {N, R, N, Z, N, N}, {"もう一度Ｚを押すと削除します"}, true},
        {"a second Z deletes",
         {N, R, N, Z, N, Z, N, N},
         {"削除しました: \"bad_file_name.replay\"", "リプレイはまだありません。ゲームを遊ぶと記録されます"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path bad = dir_ / "replays" / "bad_file_name.replay";
        std::filesystem::create_directories(bad.parent_path());
        std::ofstream(bad) << "shooting3d save game\n";
        GameSession = GameSessionTable{};
        OpenPlayerFiles(line_);
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        KitTestRecord(true);
        KitTestSetKeyScript(c.keys);
        RunMainLoop();
        for (const std::string& text : c.shown) {
            bool drawn = false;
            for (const KitOp& op : KitTestOps()) {
                drawn = drawn || (op.name == "KitDrawText" && op.text == text);
            }
            EXPECT_TRUE(drawn) << text;
        }
        KitTestRecord(false);
        ClosePlayerFiles();
        KitShutdown();
        EXPECT_EQ(std::filesystem::exists(bad), c.kept);
    }
}

#if !defined(_WIN32)
// What writers killed mid-write left is removed at the next start: the
// game's own temporary files whose process is gone, and nothing else, even
// in a folder shared with other programs.
TEST_F(PlayerFilesTest, StartRemovesOnlyWhatItsKilledWritersLeft) {
    const std::string dead = std::to_string(EndedProcessId());
    const std::string deadToo = std::to_string(EndedProcessId());
    const std::string live = std::to_string(TestProcessId());
    const std::vector<std::string> removed = {
        "settings.toml.tmp." + dead,
        "settings.toml.bad.tmp." + dead,
        "records.toml.tmp." + dead,
        "records.toml.bad.tmp." + dead,
        "replays/20261215-094000-hard.replay.tmp." + dead,
        "replays/20261215-094000-hard-2.replay.tmp." + dead,
    };
    const std::vector<std::string> kept = {
        // A running copy's, which may be writing it now.
        "settings.toml.tmp." + live,
        "records.toml.tmp." + live,
        "replays/20261215-094000-hard.replay.tmp." + live,
        // Other programs' names, whatever their number.
        "notes.txt.tmp.123",
        "notes.txt.tmp." + dead,
        "settings.toml.old.tmp." + dead,
        "replays/notes.replay.tmp." + dead,
        // Not a number the game writes.
        "settings.toml.tmp.0" + dead,
        "settings.toml.tmp." + dead + "x",
        "settings.toml.tmp.",
    };
    std::filesystem::create_directories(dir_ / "replays");
    for (const auto* names : {&removed, &kept}) {
        for (const std::string& name : *names) {
            std::ofstream(dir_ / name) << "partial";
        }
    }
    // A folder of a gone writer's name is not a file the game wrote.
    std::filesystem::create_directories(dir_ / ("records.toml.tmp." + deadToo) / "x");

    OpenPlayerFiles(line_);
    ClosePlayerFiles();
    for (const std::string& name : removed) {
        EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / ("records.toml.tmp." + deadToo) / "x"));
}
#endif

}  // namespace
