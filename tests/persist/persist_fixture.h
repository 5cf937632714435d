#pragma once

// A fresh folder for each test, removed afterwards, and what the tests ask
// of it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
inline int TestProcessId() { return _getpid(); }
#else
#include <unistd.h>
inline int TestProcessId() { return static_cast<int>(getpid()); }
#endif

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

private:
    std::filesystem::path dir_;
};
