#include "app/replays.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "platform/kit_test.h"
#include "replay/key_script.h"
#include "state/player_ship.h"
#include "state/tables.h"

namespace {

// The title, the difficulty menu, the choice and the loading screen.
std::string IntoPlay(int difficulty) {
    const char* const choice[3] = {"1 UP\n1\n", "", "1 DOWN\n1\n"};
    return std::string("1 Z\n1\n") + choice[difficulty] + "1 Z\n61\n";
}

// From play, Esc's menu: down twice to "title", confirm.
constexpr const char* kLeaveForTitle = "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 Z\n2\n";

// Runs the program on the headless kit from the title through `script`,
// recording every game.
std::vector<Replay> RecordGames(const std::string& script) {
    std::vector<Replay> replays;
    // As at program start: what earlier tests left in the tables would be
    // recorded, but not played back.
    ResetAllTables();
    KitTestSetModes(KitTestHeadless());
    EXPECT_EQ(StartUp(), 0);
    SetReplaySink([&replays](const Replay& r) { replays.push_back(r); });
    const KeyScript keys = ParseKeyScript(script);
    EXPECT_EQ(keys.error, "");
    KitTestSetKeyScript(ExpandKeyScript(keys.steps));
    RunMainLoop();
    RunEnded();
    SetReplaySink(nullptr);
    KitShutdown();
    return replays;
}

// Plays the replay's text back on a freshly started headless kit.
PlaybackVerdict PlayBack(const std::string& text) {
    const ReplayParse parsed = ParseReplay(text);
    EXPECT_EQ(parsed.error, "");
    KitTestSetModes(KitTestHeadless());
    EXPECT_EQ(StartUp(), 0);
    const std::string error = BeginPlayback(parsed.replay);
    EXPECT_EQ(error, "");
    RunMainLoopFromPlay();
    const PlaybackVerdict verdict = EndPlayback();
    KitShutdown();
    return verdict;
}

// Random keys, as a hurried player presses them: moves, fire, charge, the
// pause and Esc's menu, keys the game does not use and the system's pauses.
std::string RandomPlay(unsigned seed, int steps) {
    std::mt19937 random(seed);
    const char* const keys[] = {"Z", "X", "UP", "DOWN", "LEFT", "RIGHT", "LSHIFT", "SPACE", "ESC", "OTHER", "PAUSE"};
    // Weights: fire and moves often, pauses and menus now and then.
    const int weights[] = {30, 12, 10, 10, 10, 10, 6, 2, 2, 2, 1};
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> count(0, 3);
    std::string script;
    for (int s = 0; s < steps; ++s) {
        script += std::to_string(length(random));
        for (int k = count(random); k > 0; --k) {
            script += " ";
            script += keys[pick(random)];
        }
        script += "\n";
    }
    return script;
}

TEST(ReplaysTest, RandomKeyGamesPlayBackExactly) {
    int played = 0;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        const unsigned seed = 1000U + static_cast<unsigned>(difficulty);
        SCOPED_TRACE("difficulty " + std::to_string(difficulty) + ", key seed " + std::to_string(seed));
        const std::vector<Replay> replays = RecordGames(IntoPlay(difficulty) + RandomPlay(seed, 400));
        ASSERT_FALSE(replays.empty());
        for (const Replay& replay : replays) {
            ++played;
            // Saved as text and read back, as a file would be.
            const PlaybackVerdict verdict = PlayBack(FormatReplay(replay));
            EXPECT_TRUE(verdict.matches) << "frame " << verdict.frame << ": " << verdict.detail;
            EXPECT_GT(replay.checks.size(), 0U);
        }
    }
    EXPECT_GE(played, 3);
}

TEST(ReplaysTest, ASecondGameCarriesWhatTheFirstLeftBehind) {
    const std::string script = IntoPlay(2) + "300 Z LEFT\n200 X UP\n60\n" + kLeaveForTitle + "30\n" +
                               // The menu remembers Hard: one up is Normal.
                               "1 Z\n1\n1 UP\n1\n1 Z\n61\n" +
                               "400 Z RIGHT\n100 X\n30 SPACE\n200\n5 OTHER\n300 Z DOWN\n" + kLeaveForTitle + "30\n";
    const std::vector<Replay> replays = RecordGames(script);
    ASSERT_EQ(replays.size(), 2U);
    const Replay& second = replays[1];
    EXPECT_EQ(second.difficulty, 1);
    EXPECT_EQ(second.outcome, ReplayOutcome::Left);
    const PlaybackVerdict verdict = PlayBack(FormatReplay(second));
    EXPECT_TRUE(verdict.matches) << "frame " << verdict.frame << ": " << verdict.detail;

    // Without what it carried over (the camera, the frame counter, ...) the
    // same input plays out differently, and the first check says where.
    Replay bare = second;
    bare.carried.clear();
    for (const std::string& field : second.carried) {
        if (field.starts_with("GameSession.stage ") || field.starts_with("GameSession.difficulty ")) {
            bare.carried.push_back(field);
        }
    }
    const PlaybackVerdict bareVerdict = PlayBack(FormatReplay(bare));
    EXPECT_FALSE(bareVerdict.matches);
    EXPECT_EQ(bareVerdict.frame, kReplayCheckFrames);
}

TEST(ReplaysTest, ADesyncNamesTheFirstFrameAndTheTablesThatDiffer) {
    const std::vector<Replay> replays = RecordGames(IntoPlay(0) + "400 Z\n" + kLeaveForTitle);
    ASSERT_EQ(replays.size(), 1U);
    Replay replay = replays[0];
    // A check from a later frame says the game went wrong there, and which
    // table it was.
    ASSERT_GE(replay.checks.size(), 4U);
    replay.checks[3].hashes[1] ^= 1U;
    PlaybackVerdict verdict = PlayBack(FormatReplay(replay));
    EXPECT_FALSE(verdict.matches);
    EXPECT_EQ(verdict.frame, replay.checks[3].frame);
    EXPECT_EQ(verdict.detail, "tables that differ: PlayerShip");
    // The playback stops there: nothing after a desync is worth playing.
    EXPECT_EQ(KitInputPlayed(), replay.checks[3].pump);

    replay = replays[0];
    replay.digest ^= 1U;
    verdict = PlayBack(FormatReplay(replay));
    EXPECT_FALSE(verdict.matches);
    EXPECT_EQ(verdict.detail, "the tables at the end differ");

    // The header, which the replay list and its pruning trust, is held to
    // the game the input plays.
    struct Lie {
        void (*tell)(Replay&);
        const char* detail;
    };
    const Lie lies[] = {
        {[](Replay& r) { r.score += 1; }, "the header's score is "},
        {[](Replay& r) { r.outcome = ReplayOutcome::Cleared; }, "the header's outcome is cleared, the game's left"},
        {[](Replay& r) { r.rank = 4; }, "the header's rank is 4, the game's -1"},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.detail);
        replay = replays[0];
        lie.tell(replay);
        verdict = PlayBack(FormatReplay(replay));
        EXPECT_FALSE(verdict.matches);
        EXPECT_EQ(verdict.detail.find(lie.detail), 0U) << verdict.detail;
    }

    // A carried field the tables do not have is refused before anything runs.
    replay = replays[0];
    replay.carried.push_back("PlayerShip.shield 5");
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(BeginPlayback(replay), "\"PlayerShip.shield\": no such field");
    EXPECT_FALSE(PlayingBack());
    // So is a header whose difficulty is not the one the game carries.
    replay = replays[0];
    replay.difficulty = 2;
    EXPECT_EQ(BeginPlayback(replay), "the header's difficulty is 2, the game's 0");
    EXPECT_FALSE(PlayingBack());
    KitShutdown();
}

}  // namespace
