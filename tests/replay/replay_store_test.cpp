#include "replay/replay_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/paths.h"
#include "replay/replay_file.h"
#include "tests/temp_path.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

class ReplayStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = TestTempPath(std::string("replay_store_") + test->name());
        fs::remove_all(root_);
        SetStorageRoot(root_.string());
    }
    void TearDown() override {
        SetStorageRoot("");
        fs::remove_all(root_);
    }
    fs::path root_;
};

Replay Game(int minute, int difficulty, std::int64_t score) {
    Replay r;
    r.game = "0.1.0";
    char recorded[32];
    std::snprintf(recorded, sizeof recorded, "2026-12-15T%02d:%02d:00Z", minute / 60, minute % 60);
    r.recorded = recorded;
    r.difficulty = difficulty;
    r.outcome = ReplayOutcome::Cleared;
    r.score = score;
    r.rank = 2;
    r.frames = 10;
    r.pumps = {0, 0, 0};
    ReplayCheck end;
    end.pump = 3;
    end.frame = 10;
    r.checks = {end};
    return r;
}

TEST_F(ReplayStoreTest, KeepsTheNewestAndEachDifficultysBest) {
    // A foreign file in the folder is never the store's to remove.
    fs::create_directories(root_ / "replays");
    std::ofstream(root_ / "replays" / "notes.txt") << "mine";
    // Minute 0 holds Hard's best score; the rest score by their minute.
    ASSERT_NE(SaveReplay(Game(0, 2, 99999)), "");
    for (int minute = 1; minute <= 25; ++minute) {
        ASSERT_NE(SaveReplay(Game(minute, minute % 2, minute * 10)), "");
    }
    const std::vector<ReplayListing> kept = ListReplays();
    // The 20 newest (minutes 25 down to 6) and Hard's best; Easy's and
    // Normal's bests are among the newest.
    ASSERT_EQ(kept.size(), 21U);
    EXPECT_EQ(kept.front().replay.recorded, "2026-12-15T00:25:00Z");
    EXPECT_EQ(kept[19].replay.recorded, "2026-12-15T00:06:00Z");
    EXPECT_EQ(kept.back().replay.score, 99999);
    EXPECT_TRUE(kept.front().replay.pumps.empty());  // a listing holds the header only
    EXPECT_TRUE(fs::exists(root_ / "replays" / "notes.txt"));

    // Two games ending in the same second keep both.
    const std::string first = SaveReplay(Game(30, 1, 5));
    const std::string second = SaveReplay(Game(30, 1, 6));
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(ReplayStoreTest, ABrokenFileIsNamedAndLeftAlone) {
    ASSERT_NE(SaveReplay(Game(1, 0, 10)), "");
    const fs::path broken = root_ / "replays" / "20261215-000200-easy.replay";
    std::ofstream(broken) << "shooting3d replay " << kReplayFormat << "\ngame 0.1.0\n";
    // Listed, newest first, with why it does not read, for the player to see.
    const std::vector<ReplayListing> listed = ListReplays();
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].path, broken.string());
    EXPECT_NE(listed[0].error.find("line 2: expected when it was recorded"), std::string::npos) << listed[0].error;
    EXPECT_EQ(listed[1].error, "");
    EXPECT_EQ(listed[1].replay.score, 10);
    const ReplayParse parsed = LoadReplayFile(broken.string());
    EXPECT_EQ(parsed.error.rfind("line 2: expected when it was recorded", 0), 0u) << parsed.error;
    EXPECT_EQ(LoadReplayFile((root_ / "none.replay").string()).error, "no such file");
    // A folder named like a replay is not read as one.
    fs::create_directories(root_ / "replays" / "20261215-000300-hard.replay");
    EXPECT_NE(LoadReplayFile((root_ / "replays" / "20261215-000300-hard.replay").string()).error, "");
    ASSERT_NE(SaveReplay(Game(4, 0, 10)), "");
    EXPECT_TRUE(fs::exists(broken));
}

// Replay files by other names (a friend's, a renamed one) are listed after
// the game's own, by name; only a regular *.replay file in the folder can
// be deleted from the list.
TEST_F(ReplayStoreTest, OtherNamesAreListedAfterTheGamesOwnAndOnlyReplayFilesAreDeleted) {
    const fs::path folder = root_ / "replays";
    const std::string own = SaveReplay(Game(1, 0, 10));
    ASSERT_NE(own, "");
    fs::copy_file(own, folder / "from_a_friend.replay");
    std::ofstream(folder / "bad_file_name.replay") << "shooting3d save game\n";
    std::ofstream(folder / "notes.txt") << "mine";
    fs::create_directories(folder / "a_folder.replay");
    std::ofstream(root_ / "outside.replay") << "shooting3d save game\n";

    const std::vector<ReplayListing> listed = ListReplays();
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[0].path, own);
    EXPECT_EQ(listed[1].path, (folder / "bad_file_name.replay").string());
    EXPECT_EQ(listed[1].error, "not a replay of this game");
    EXPECT_EQ(listed[2].path, (folder / "from_a_friend.replay").string());
    EXPECT_EQ(listed[2].error, "");
    EXPECT_EQ(listed[2].replay.score, 10);

    for (const fs::path& refused : {folder / "notes.txt", folder / "a_folder.replay", root_ / "outside.replay",
                                    folder / ".." / "outside.replay"}) {
        EXPECT_NE(DeleteListedReplay(refused.string()), "") << refused;
        EXPECT_TRUE(fs::exists(refused)) << refused;
    }
    EXPECT_EQ(DeleteListedReplay(listed[1].path), "");
    EXPECT_FALSE(fs::exists(folder / "bad_file_name.replay"));
    EXPECT_EQ(ListReplays().size(), 2U);
}

#if !defined(_WIN32)
// Copies of the game saving games that ended in the same second, all at
// once: each save takes a name of its own and replaces no other.
TEST_F(ReplayStoreTest, SavesFromSeveralCopiesInTheSameSecondAllStay) {
    constexpr int kWriters = 4;
    // As many as the folder keeps, so that pruning removes none.
    constexpr int kEach = kKeptRecentReplays / kWriters;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each waits until the last is forked: the pipe ends then.
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 0) {
                _exit(100);
            }
            int unsaved = 0;
            for (int i = 0; i < kEach; ++i) {
                unsaved += SaveReplay(Game(30, 1, writer * 100 + i)).empty() ? 1 : 0;
            }
            _exit(unsaved);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::set<std::int64_t> expected;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int i = 0; i < kEach; ++i) {
            expected.insert(writer * 100 + i);
        }
    }
    std::multiset<std::int64_t> scores;
    for (const ReplayListing& listing : ListReplays()) {
        scores.insert(listing.replay.score);
    }
    EXPECT_EQ(scores, std::multiset<std::int64_t>(expected.begin(), expected.end()));
    // Nothing else is left in the folder: no temporary file.
    const auto entries = std::distance(fs::directory_iterator(root_ / "replays"), fs::directory_iterator());
    EXPECT_EQ(entries, kWriters * kEach);
}
#endif

}  // namespace
