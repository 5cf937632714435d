#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "platform/kit_internal.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

// An installed game's tree in a fresh temporary folder:
//   <root>/usr/bin/            the program's folder (the base path)
//   <root>/usr/share/shooting3d/media/
//   <root>/work/               a working directory
// The test runs from <root>/work and restores the working directory after.
class MediaPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = TestTempPath("shooting3d_media_path_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "usr/bin/media");
        fs::create_directories(root_ / "usr/share/shooting3d/media");
        fs::create_directories(root_ / "work/media");
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
        base_ = (root_ / "usr/bin").string() + "/";
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void Put(const fs::path& relative) { std::ofstream(root_ / relative) << "x"; }

    fs::path root_;
    fs::path previous_;
    std::string base_;
};

TEST_F(MediaPathTest, SearchesBesideTheProgramThenTheWorkingDirectoryThenShare) {
    const struct {
        const char* name;
        bool beside;
        bool working;
        bool share;
        const char* expected;  // relative to root_, "" for not found
    } cases[] = {
        {"all three", true, true, true, "usr/bin/media/a.bmp"},
        {"working and share", false, true, true, "working"},
        {"share only", false, false, true, "usr/bin/../share/shooting3d/media/a.bmp"},
        {"beside and share", true, false, true, "usr/bin/media/a.bmp"},
        {"nowhere", false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ / "usr/bin/media/a.bmp");
        fs::remove(root_ / "work/media/a.bmp");
        fs::remove(root_ / "usr/share/shooting3d/media/a.bmp");
        if (c.beside) Put("usr/bin/media/a.bmp");
        if (c.working) Put("work/media/a.bmp");
        if (c.share) Put("usr/share/shooting3d/media/a.bmp");

        const std::string found = kit::ResolveMediaPathFrom(base_, "media\\a.bmp");
        if (std::string(c.expected) == "working") {
            // The working directory's file is named relative to it.
            EXPECT_EQ(found, "media/a.bmp");
        } else if (*c.expected == '\0') {
            EXPECT_EQ(found, "");
        } else {
            EXPECT_EQ(found, (root_ / c.expected).string());
        }
    }
}

TEST_F(MediaPathTest, WithoutABasePathOnlyTheWorkingDirectoryIsSearched) {
    Put("usr/share/shooting3d/media/a.bmp");
    EXPECT_EQ(kit::ResolveMediaPathFrom("", "media\\a.bmp"), "");
    Put("work/media/a.bmp");
    EXPECT_EQ(kit::ResolveMediaPathFrom("", "media\\a.bmp"), "media/a.bmp");
}

// Only regular files count: a FIFO would block the open for good, and a
// folder is nothing to read.
TEST_F(MediaPathTest, AFifoOrAFolderIsNotMedia) {
    ASSERT_EQ(mkfifo((root_ / "usr/bin/media/pipe.bmp").c_str(), 0600), 0);
    fs::create_directories(root_ / "usr/bin/media/folder.mqo");
    EXPECT_EQ(kit::ResolveMediaPathFrom(base_, "media\\pipe.bmp"), "");
    EXPECT_EQ(kit::ResolveMediaPathFrom(base_, "media\\folder.mqo"), "");
}

}  // namespace
