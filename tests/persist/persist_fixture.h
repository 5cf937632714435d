#pragma once

// A fresh folder for each test, removed afterwards, and what the tests ask
// of it.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/files.h"

#if defined(_WIN32)
#include <process.h>
inline int TestProcessId() { return _getpid(); }
#else
#include <sys/wait.h>
#include <unistd.h>
inline int TestProcessId() { return static_cast<int>(getpid()); }

// The id of a process that has ended and been reaped: no process has it
// until the system hands it out again, far later.
inline int EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int>(child);
}
#endif

// "a.a.a...": a key of `parts` parts, between `before` and `after`.
inline std::string NestedKey(const std::string& before, int parts, const std::string& after) {
    std::string text = before + "a";
    for (int i = 1; i < parts; ++i) text += ".a";
    return text + after;
}

class PersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = std::filesystem::temp_directory_path() / ("shooting3d_" + name + "_" + std::to_string(TestProcessId()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Dir() const { return dir_.string(); }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    static int Lines(const std::string& text) {
        int lines = 0;
        for (const char c : text) lines += c == '\n' ? 1 : 0;
        return lines;
    }

    // A file as a person or a crash could leave it: unreadable as TOML
    // (`expect` empty: what a missing file gives) or repaired as `expect`
    // says.
    template <typename Value>
    struct BrokenFile {
        const char* name;
        std::string text;
        bool unreadable;
        std::function<void(Value&)> expect;
    };

    // Each broken `file` loads as expected, with exactly one line on stderr
    // naming the file and the copy it is kept as, <file>.bad, which holds
    // its bytes; in its place is then the repaired file, or nothing when it
    // was unreadable, which loads the same and silently.
    template <typename Value>
    void ExpectSetAsideAndRepaired(const std::string& file, Value (*load)(const std::string&),
                                   const std::vector<BrokenFile<Value>>& cases) const {
        for (const BrokenFile<Value>& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove(PathOf(file + ".bad"));
            WriteFile(file, c.text);

            testing::internal::CaptureStderr();
            const Value loaded = load(Dir());
            const std::string err = testing::internal::GetCapturedStderr();

            Value expected{};
            if (c.expect) c.expect(expected);
            EXPECT_EQ(loaded, expected);
            EXPECT_EQ(Lines(err), 1) << err;
            EXPECT_EQ(err.rfind("shooting3d: " + PathOf(file) + ": ", 0), 0u) << err;
            EXPECT_NE(err.find(file + ".bad"), std::string::npos) << err;
            EXPECT_EQ(ReadFile(file + ".bad"), c.text);
            EXPECT_EQ(Exists(file), !c.unreadable);
            testing::internal::CaptureStderr();
            EXPECT_EQ(load(Dir()), expected);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
    }

private:
    std::filesystem::path dir_;
};

// Two ways a file is there and the game cannot read it.
enum class Unreadable { OverSizeCap, NoPermission };

inline const char* NameOf(Unreadable how) { return how == Unreadable::OverSizeCap ? "OverSizeCap" : "NoPermission"; }
inline void PrintTo(Unreadable how, std::ostream* out) { *out << NameOf(how); }
inline std::string UnreadableName(const ::testing::TestParamInfo<Unreadable>& info) { return NameOf(info.param); }

class UnreadableFileTest : public PersistTest, public ::testing::WithParamInterface<Unreadable> {
protected:
    void SetUp() override {
        PersistTest::SetUp();
        if (GetParam() != Unreadable::NoPermission) return;
#if defined(_WIN32)
        GTEST_SKIP() << "Windows has no file without read permission to its owner";
#else
        if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions say";
#endif
    }

    // `text` as `name`, made unreadable: padded past the size cap with a
    // comment, or with every permission taken away. The bytes on disk.
    std::string WriteUnreadable(const std::string& name, const std::string& text) const {
        std::string bytes = text;
        if (GetParam() == Unreadable::OverSizeCap) bytes += "#" + std::string(persist::kMaxFileBytes, '-') + "\n";
        WriteFile(name, bytes);
        if (GetParam() == Unreadable::NoPermission) {
            std::filesystem::permissions(PathOf(name), std::filesystem::perms::none);
        }
        return bytes;
    }

    // `name`'s bytes, with its owner's permission given back first.
    std::string ReadBack(const std::string& name) const {
        namespace fs = std::filesystem;
        fs::permissions(PathOf(name), fs::perms::owner_read | fs::perms::owner_write);
        return ReadFile(name);
    }

    // <name>.bad and every older copy's name taken by a folder that is not
    // empty, which no rename replaces: <name> cannot be set aside.
    void BlockBadCopies(const std::string& name) const {
        std::filesystem::create_directories(PathOf(name + ".bad") + "/x");
        for (int n = 1; n <= persist::kOlderBadCopies; ++n) {
            std::filesystem::create_directories(PathOf(name + ".bad." + std::to_string(n)) + "/x");
        }
    }
};

inline const auto kUnreadableWays = ::testing::Values(Unreadable::OverSizeCap, Unreadable::NoPermission);
