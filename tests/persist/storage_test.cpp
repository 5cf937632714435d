// The files under settings, records and replays as several copies of the
// game, or a crash, leave them: results finished at once are all kept,
// files created at once keep their names apart, and each file set aside
// keeps those set aside before it.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "persist/files.h"
#include "persist/records.h"
#include "persist/settings.h"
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

// What /proc tells of a child (Linux): whether it has `path` open, and how
// often it has given up the processor of its own accord, as a writer
// retrying a held lock does between tries.
struct ChildSeen {
    bool hasOpen = false;
    long voluntarySwitches = 0;
};

ChildSeen SeeChild(pid_t pid, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    ChildSeen seen;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const fs::directory_entry& fd : fs::directory_iterator(proc + "/fd", ec)) {
        std::error_code linkError;
        seen.hasOpen = seen.hasOpen || fs::read_symlink(fd.path(), linkError) == path;
    }
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        const std::string field = "voluntary_ctxt_switches:";
        if (line.rfind(field, 0) == 0) seen.voluntarySwitches = std::stol(line.substr(field.size()));
    }
    return seen;
}

// Whether the child has ended (and is reaped, its status in `status`).
bool Ended(pid_t child, int& status) { return waitpid(child, &status, WNOHANG) == child; }

TEST_F(ConcurrentRecords, AddResultWaitsForTheLockHolder) {
    if (!std::filesystem::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc to watch the writer by";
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
    int status = 0;
    bool ended = false;
    {
        const persist::FileLock lock(Dir(), "records.lock");
        ASSERT_TRUE(lock.held()) << lock.error();
        const std::filesystem::path lockFile = std::filesystem::canonical(PathOf("records.lock"));
        ASSERT_EQ(write(go[1], "x", 1), 1);
        // Not a sleep, which a loaded machine can outlast before the child
        // even starts: the child is watched until it has the lock file open
        // and has then yielded ten times more, each a retry of the lock. A
        // writer that ignored the lock, or gave up on it at once, would end
        // first. The lock waits kLockWaitSeconds before giving up; the watch
        // gives up well after that.
        long switchesAtTheLock = -1;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(ended = Ended(child, status)) && std::chrono::steady_clock::now() < giveUp) {
            const ChildSeen seen = SeeChild(child, lockFile);
            if (seen.hasOpen && switchesAtTheLock < 0) switchesAtTheLock = seen.voluntarySwitches;
            if (switchesAtTheLock >= 0 && seen.voluntarySwitches >= switchesAtTheLock + 10) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(ended) << "the child's AddResult returned while the lock was held";
        ASSERT_GE(switchesAtTheLock, 0) << "the child never reached the lock";
        // Held here, so the child has not written.
        EXPECT_EQ(LoadRecords(Dir()).byDifficulty[0].recent.size(), 1u);
    }
    close(go[1]);
    if (!ended) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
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

class NewFiles : public PersistTest {};

// A name is created whole or left as it is: never replaced, and nothing is
// left beside it.
TEST_F(NewFiles, AreCreatedWholeOrNotAtAll) {
    std::string error;
    EXPECT_EQ(persist::WriteNewFileAtomically(PathOf("a"), "first", error), persist::NewFile::Written) << error;
    EXPECT_EQ(persist::WriteNewFileAtomically(PathOf("a"), "second", error), persist::NewFile::Taken);
    EXPECT_EQ(ReadFile("a"), "first");
    std::filesystem::create_directory(PathOf("folder"));
    EXPECT_EQ(persist::WriteNewFileAtomically(PathOf("folder"), "x", error), persist::NewFile::Taken);
    error.clear();
    EXPECT_EQ(persist::WriteNewFileAtomically(PathOf("none/b"), "x", error), persist::NewFile::Failed);
    EXPECT_NE(error.find(PathOf("none")), std::string::npos) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), std::filesystem::directory_iterator()), 2);
}

#if !defined(_WIN32)
// Processes creating one name at the same moment: exactly one has it, and
// it holds that one's bytes whole.
TEST_F(NewFiles, OfManyCreatingOneNameAtOnceExactlyOneHasIt) {
    constexpr int kProcesses = 6;
    auto bytesOf = [](int process) { return std::string(100000, static_cast<char>('a' + process)); };
    for (int round = 0; round < 10; ++round) {
        const std::string name = "claimed" + std::to_string(round);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int process = 0; process < kProcesses; ++process) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                char byte = 0;
                if (read(go[0], &byte, 1) != 0) _exit(10);
                std::string error;
                _exit(static_cast<int>(persist::WriteNewFileAtomically(PathOf(name), bytesOf(process), error)));
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        std::vector<int> winners;
        int taken = 0;
        for (std::size_t process = 0; process < children.size(); ++process) {
            int status = 0;
            ASSERT_EQ(waitpid(children[process], &status, 0), children[process]);
            ASSERT_TRUE(WIFEXITED(status));
            const auto outcome = static_cast<persist::NewFile>(WEXITSTATUS(status));
            if (outcome == persist::NewFile::Written) winners.push_back(static_cast<int>(process));
            taken += outcome == persist::NewFile::Taken ? 1 : 0;
        }
        ASSERT_EQ(winners.size(), 1u) << name;
        EXPECT_EQ(taken, kProcesses - 1);
        EXPECT_EQ(ReadFile(name), bytesOf(winners[0]));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), std::filesystem::directory_iterator()), 10);
}
#endif

class AtomicWrites : public PersistTest {};

// The settings and the records go to disk through one writer (a temporary
// file beside the file, renamed over it); each way in, writing its n-th
// version, and the file as it loads, as text.
struct Writer {
    const char* how;
    const char* file;
    std::function<bool(const std::string& dir, int n)> write;
    std::function<std::string(const std::string& dir)> load;
};

std::vector<Writer> Writers() {
    const auto loadSettings = [](const std::string& dir) { return SettingsToText(LoadSettings(dir)); };
    const auto loadRecords = [](const std::string& dir) { return RecordsToText(LoadRecords(dir)); };
    const auto result = [](int n) { return ResultEntry{1000 * n, 0.25f * n, 1, "2024-05-01", true}; };
    return {
        {"SaveSettings", "settings.toml",
         [](const std::string& dir, int n) {
             Settings s;
             s.musicVolume = n;
             s.muted = true;
             return SaveSettings(dir, s);
         },
         loadSettings},
        {"AddResult", "records.toml",
         [result](const std::string& dir, int n) { return AddResult(dir, 0, result(n)).saved; }, loadRecords},
        {"SaveRecords", "records.toml",
         [result](const std::string& dir, int n) {
             Records r;
             r.byDifficulty[2].recent = {result(n)};
             return SaveRecords(dir, r);
         },
         loadRecords},
    };
}

// A crash between writing the temporary file and renaming it leaves that
// file behind, under this process's number or another's, and the file it
// was to replace untouched: that loads as it was, silently, and the next
// write goes through as it would have without the leftovers.
TEST_F(AtomicWrites, AnInterruptedWriteLosesNothing) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.how);
        const std::string dir = PathOf(w.how);
        const std::string clean = PathOf(std::string(w.how) + "_clean");
        const std::string file = std::string(w.how) + "/" + w.file;
        ASSERT_TRUE(w.write(dir, 1));
        ASSERT_TRUE(w.write(clean, 1));
        const std::string before = ReadFile(file);
        const std::string partial = before.substr(0, before.size() / 2);
        const std::string ours = file + ".tmp." + std::to_string(TestProcessId());
        WriteFile(file + ".tmp.99999", partial);
        WriteFile(ours, partial);

        testing::internal::CaptureStderr();
        EXPECT_EQ(w.load(dir), w.load(clean));
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_TRUE(w.write(dir, 2));
        ASSERT_TRUE(w.write(clean, 2));
        EXPECT_EQ(w.load(dir), w.load(clean));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Our own leftover was the file renamed into place.
        EXPECT_FALSE(Exists(ours));
    }
}

// A write that fails says so in one line and leaves the old file as it was:
// the temporary file's name taken by a folder (which stops root too, who
// ignores permissions), or a folder that cannot be made, a file in its
// place.
TEST_F(AtomicWrites, AFailedWriteSaysSoOnceAndKeepsTheOldFile) {
    WriteFile("plain", "x");
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.how);
        const std::string dir = PathOf(w.how);
        const std::string file = std::string(w.how) + "/" + w.file;
        ASSERT_TRUE(w.write(dir, 1));
        const std::string before = ReadFile(file);
        std::filesystem::create_directory(PathOf(file + ".tmp." + std::to_string(TestProcessId())));

        testing::internal::CaptureStderr();
        EXPECT_FALSE(w.write(dir, 2));
        EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
        EXPECT_EQ(ReadFile(file), before);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(w.write(PathOf("plain") + "/sub", 1));
        EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    }
}

class BadCopies : public PersistTest {};

// Each file set aside keeps the ones before it: the newest at <name>.bad,
// the name the messages give, then .bad.1, .bad.2 ..., four at most.
TEST_F(BadCopies, KeepTheNewestFiveNewestFirst) {
    struct Case {
        const char* file;
        std::function<void(const std::string&)> load;
        // The n-th file put in its place, broken or to be repaired.
        std::function<std::string(int)> text;
    };
    const auto loadSettings = [](const std::string& dir) { LoadSettings(dir); };
    const auto loadRecords = [](const std::string& dir) { LoadRecords(dir); };
    const std::vector<Case> cases = {
        {"settings.toml", loadSettings, [](int n) { return "[sound\n# " + std::to_string(n) + "\n"; }},
        {"settings.toml", loadSettings, [](int n) { return "[sound]\nmaster_volume = -" + std::to_string(n) + "\n"; }},
        {"records.toml", loadRecords, [](int n) { return "[easy\n# " + std::to_string(n) + "\n"; }},
        {"records.toml", loadRecords,
         [](int n) { return "[easy]\nbest_total = 1\nbest_rank = " + std::to_string(5 + n) + "\n"; }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string folder = "case" + std::to_string(i);
        std::filesystem::create_directory(PathOf(folder));
        for (int n = 1; n <= 7; ++n) {
            SCOPED_TRACE(c.text(n));
            WriteFile(folder + "/" + c.file, c.text(n));
            testing::internal::CaptureStderr();
            c.load(PathOf(folder));
            EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
            for (int older = 0; older <= persist::kOlderBadCopies + 1; ++older) {
                const std::string copy =
                    folder + "/" + c.file + ".bad" + (older == 0 ? "" : "." + std::to_string(older));
                if (older < n && older <= persist::kOlderBadCopies) {
                    EXPECT_EQ(ReadFile(copy), c.text(n - older)) << copy;
                } else {
                    EXPECT_FALSE(Exists(copy)) << copy;
                }
            }
        }
    }
}

}  // namespace
