#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit_test.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

// The kit headless but for a real mixer on SDL's dummy device, so sounds
// are opened and decoded; the working directory is a fresh folder with a
// media/ of its own, restored after.
class MediaMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = TestTempPath("shooting3d_media_messages_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "media");
        previous_ = fs::current_path();
        fs::current_path(root_);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(Start(), 0);
    }
    // KitShutdown forgets the modes, so a restart sets them again.
    static int Start() {
        KitTestModes modes = KitTestHeadless();
        modes.recordedAudio = false;
        KitTestSetModes(modes);
        return KitInit();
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

// Run from the program's own folder, that folder is the working directory
// too: it is listed once. A file already said to be missing is not said
// again, however often it is asked for, and the title's list keeps it once.
TEST_F(MediaMessagesTest, AMissingFileIsSaidOnceAndEachFolderOnce) {
    char* sdlBase = SDL_GetBasePath();
    ASSERT_NE(sdlBase, nullptr);
    const std::string base = sdlBase;
    SDL_free(sdlBase);
    fs::current_path(base);
    const std::string relative = "media/no_such_image.bmp";
    testing::internal::CaptureStderr();
    EXPECT_EQ(KitLoadImage("media\\no_such_image.bmp", 0), -1);
    EXPECT_EQ(KitCheckMedia("media\\no_such_image.bmp"), 0);
    EXPECT_EQ(KitLoadImage("media\\no_such_image.bmp", 0), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "shooting3d: " + relative + ": not found; looked for " + base + relative + ", " + base +
                          "../share/shooting3d/" + relative + "\n");
    EXPECT_EQ(KitMissingMedia(), std::vector<std::string>{"media\\no_such_image.bmp"});
    EXPECT_EQ(std::string(KitMediaPlaces()), base + ", " + base + "../share/shooting3d/");
}

// A folder where a file should be is named as such, not as a file found
// nowhere.
TEST_F(MediaMessagesTest, AFolderInPlaceOfAFileIsNamedAsAFolder) {
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        fs::create_directories(root_ / "media" / loader.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.load((std::string("media\\") + loader.file).c_str()), -1);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "shooting3d: " + (fs::current_path() / "media" / loader.file).string() +
                              ": a folder, not a file\n");
    }
}

// The bundled font is optional, so a folder in its place is the one thing
// that says the player meant to give one: the line names it, and the game
// draws with the next font found.
TEST_F(MediaMessagesTest, AFolderInPlaceOfTheBundledFontIsNamedOnce) {
    KitShutdown();
    fs::create_directories(root_ / "media" / "font.ttf");
    testing::internal::CaptureStderr();
    const int started = Start();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(started, 0);
    EXPECT_EQ(errors.rfind("shooting3d: media/font.ttf is a folder, not a file", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

using Bytes = std::vector<char>;

Bytes ReadMedia(const std::string& name) {
    std::ifstream in(std::string(MEDIA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// Where the first Ogg page at or after `from` starts.
std::size_t OggPageFrom(const Bytes& bytes, std::size_t from) {
    const std::string capture = "OggS";
    return static_cast<std::size_t>(
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), capture.begin(), capture.end()) -
        bytes.begin());
}

int LoadByExtension(const fs::path& file) {
    const std::string name = "media\\" + file.filename().string();
    if (file.extension() == ".wav") {
        return KitLoadSound(name.c_str());
    }
    if (file.extension() == ".ogg") {
        return KitLoadMusic(name.c_str());
    }
    return KitLoadImage(name.c_str(), 0);
}

// Copies of the game's own files, damaged as a disk, a download or a
// half-finished copy damages them, that SDL would load without a word
// (playing half a sound, stopping music at the damage, drawing nonsense
// sizes). Each is refused in one line that names the file and the damage.
TEST_F(MediaMessagesTest, DamagedCopiesOfTheGamesFilesAreRefusedInOneLine) {
    const auto cut = [](double kept) {
        return [kept](Bytes& b) { b.resize(static_cast<std::size_t>(static_cast<double>(b.size()) * kept)); };
    };
    const struct {
        const char* name;
        const char* source;
        std::function<void(Bytes&)> spoil;
        const char* reason;
    } cases[] = {
        {"sound cut in half", "gun_1.wav", cut(0.5), "not a WAV sound this game can play ("},
        {"sound whose data size runs past the end", "gun_1.wav", [](Bytes& b) { PutLe32(b, 40, 0x00FFFFFF); },
         "not a WAV sound this game can play ("},
        // As a writer leaves the header before it knows the sizes.
        {"sound whose sizes were never written", "gun_1.wav", [](Bytes& b) { PutLe32(b, 4, 0); PutLe32(b, 40, 0); },
         "no samples"},
        {"music cut in half", "music_lost.ogg", cut(0.5), "cut short inside the page at byte "},
        {"music cut between pages", "music_lost.ogg", [](Bytes& b) { b.resize(OggPageFrom(b, b.size() / 2)); },
         "cut short: no page ends the stream"},
        {"music with bytes broken in the middle", "music_lost.ogg",
         [](Bytes& b) { std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2), 16, '\x5A'); },
         "fails its checksum"},
        {"music with one bit flipped", "music_lost.ogg", [](Bytes& b) { b[b.size() / 3] ^= 0x10; },
         "fails its checksum"},
        {"image whose file size field is broken", "circle_g_s.bmp", [](Bytes& b) { b[3] ^= 0x40; },
         "header gives the file size as"},
        {"image whose plane count is broken", "circle_g_s.bmp", [](Bytes& b) { b[26] = 5; }, "5 planes"},
    };
    // Each damaged copy under a name of its own: a file is said to be broken
    // once a run.
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = ReadMedia(c.source);
        ASSERT_FALSE(bytes.empty());
        c.spoil(bytes);
        const fs::path file =
            root_ / "media" / ("broken" + std::to_string(++copy) + fs::path(c.source).extension().string());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadByExtension(file), -1);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.rfind("shooting3d: " + file.string() + ": ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

// The checks refuse damage, not the game's own files: every sound, piece of
// music and image it ships loads without a word.
TEST_F(MediaMessagesTest, TheGamesOwnSoundsMusicAndImagesLoadWithoutAWord) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(MEDIA_DIR)) {
        const fs::path extension = entry.path().extension();
        if (extension != ".wav" && extension != ".ogg" && extension != ".bmp") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        fs::create_symlink(entry.path(), root_ / "media" / entry.path().filename());
        testing::internal::CaptureStderr();
        EXPECT_GE(LoadByExtension(entry.path()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
