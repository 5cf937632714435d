#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/kit_test.h"

namespace {

namespace fs = std::filesystem;

// The kit headless but for a real mixer on SDL's dummy device, so sounds
// are opened and decoded; the working directory is a fresh folder with a
// media/ of its own, restored after.
class MediaMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("shooting3d_media_messages_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "media");
        previous_ = fs::current_path();
        fs::current_path(root_);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        KitTestModes modes = KitTestHeadless();
        modes.recordedAudio = false;
        KitTestSetModes(modes);
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override {
        KitShutdown();
        unsetenv("SDL_AUDIODRIVER");
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    fs::path previous_;
};

struct Loader {
    const char* name;
    std::function<int(const char*)> load;
    const char* file;
};

const Loader kLoaders[] = {
    {"image", [](const char* path) { return KitLoadImage(path, 0); }, "x.bmp"},
    {"model", KitLoadModel, "x.mqo"},
    {"sound", KitLoadSound, "x.wav"},
    {"music", KitLoadMusic, "x.ogg"},
};

// A broken file is named by the path that was opened, from the root, not
// by the game's own "media\\x" name.
TEST_F(MediaMessagesTest, ABrokenFileIsNamedByThePathOpened) {
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        std::ofstream(root_ / "media" / loader.file) << "neither an image, a model nor a sound";
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.load((std::string("media\\") + loader.file).c_str()), -1);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string opened = (fs::current_path() / "media" / loader.file).string();
        EXPECT_EQ(errors.rfind("shooting3d: " + opened + ": ", 0), 0u) << errors;
        EXPECT_EQ(errors.find('\\'), std::string::npos) << errors;
    }
}

// A file found nowhere lists every path tried, in the order tried.
TEST_F(MediaMessagesTest, AMissingFileListsEveryPathTried) {
    char* sdlBase = SDL_GetBasePath();
    ASSERT_NE(sdlBase, nullptr);
    const std::string base = sdlBase;
    SDL_free(sdlBase);
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        const std::string relative = std::string("media/") + loader.file;
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.load((std::string("media\\") + loader.file).c_str()), -1);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "shooting3d: " + relative + ": not found; looked for " + base + relative + ", " +
                              (fs::current_path() / relative).string() + ", " + base + "../share/shooting3d/" +
                              relative + "\n");
    }
}

}  // namespace
