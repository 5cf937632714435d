// Two copies of the game finishing games at once: every result is kept.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "persist/files.h"
#include "persist/records.h"
#include "tests/persist/persist_fixture.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

constexpr int kPerDifficulty = 5;

// Writer `w` adds kPerDifficulty results to each difficulty, round the
// difficulties, with totals that name the writer and the game.
void AddManyResults(const std::string& dir, int writer) {
    for (int i = 0; i < kPerDifficulty * kDifficulties; ++i) {
        AddResult(dir, i % kDifficulties, ResultEntry{writer * 1000 + i, 1.0f, 1, "2024-06-01", true});
    }
}

// The results of writers 1..writers, each list holding exactly the ten written to it.
void ExpectEveryResultKept(const std::string& dir, int writers) {
    const Records records = LoadRecords(dir);
    for (int d = 0; d < kDifficulties; ++d) {
        std::set<int> expected;
        for (int w = 1; w <= writers; ++w) {
            for (int i = d; i < kPerDifficulty * kDifficulties; i += kDifficulties) expected.insert(w * 1000 + i);
        }
        std::set<int> kept;
        for (const ResultEntry& e : records.byDifficulty[d].recent) kept.insert(e.total);
        EXPECT_EQ(kept, expected) << "difficulty " << d;
        EXPECT_EQ(records.byDifficulty[d].recent.size(), expected.size());
        EXPECT_EQ(records.byDifficulty[d].bestTotal, *expected.rbegin());
    }
}

class ConcurrentRecords : public PersistTest {};

static_assert(2 * kPerDifficulty == kRecentResults, "two writers fill each list exactly");

#if !defined(_WIN32)
TEST_F(ConcurrentRecords, TwoProcessesKeepAllTheirResults) {
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            AddManyResults(Dir(), writer);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectEveryResultKept(Dir(), 2);
}

TEST_F(ConcurrentRecords, AddResultWaitsForTheLockHolder) {
    AddResult(Dir(), 0, ResultEntry{1, 0.0f, 0, "", false});
    // The child starts before the lock is taken: a child forked while it is
    // held would share the locked descriptor and hold the lock itself.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        _exit(AddResult(Dir(), 0, ResultEntry{2, 0.0f, 0, "", false}).saved ? 0 : 1);
    }
    close(go[0]);
    {
        const persist::FileLock lock(Dir(), "records.lock");
        ASSERT_TRUE(lock.held()) << lock.error();
        ASSERT_EQ(write(go[1], "x", 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Held here, so the child has not written.
        EXPECT_EQ(LoadRecords(Dir()).byDifficulty[0].recent.size(), 1u);
    }
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(LoadRecords(Dir()).byDifficulty[0].recent.size(), 2u);
}
#endif

// Threads of one process: each AddResult opens the lock file anew, and
// flock excludes separate opens even within a process.
TEST_F(ConcurrentRecords, TwoThreadsKeepAllTheirResults) {
    std::thread first(AddManyResults, Dir(), 1);
    std::thread second(AddManyResults, Dir(), 2);
    first.join();
    second.join();
    ExpectEveryResultKept(Dir(), 2);
}

}  // namespace
