// A window too large for the screen opens fitted to it (SDL's offscreen
// display is 1024x768); that is not the player's resizing, so the size the
// settings hold, or none, is what the run leaves.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/player_files.h"
#include "persist/paths.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "state/game_session.h"
#include "tests/temp_path.h"

namespace {

std::optional<std::string> FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WindowSizeTest, AWindowFittedToTheScreenLeavesTheSettingsSizeAlone) {
    struct Case {
        const char* name;
        int scale;          // --scale, or 0
        int settingsWidth;  // a settings file's window, or 0 for no file
        int settingsHeight;
    };
    const Case cases[] = {
        {"--scale 2, no settings", 2, 0, 0},
        {"settings of a larger screen", 0, 1600, 1200},
    };
    const std::filesystem::path dir = TestTempPath("shooting3d_window_size");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (c.settingsWidth != 0) {
            Settings s;
            s.windowWidth = c.settingsWidth;
            s.windowHeight = c.settingsHeight;
            ASSERT_TRUE(SaveSettings(dir.string(), s));
        }
        const std::optional<std::string> before = FileText(dir / "settings.toml");
        CommandLine line;
        line.configDir = dir.string();
        line.language = "ja";
        line.scale = c.scale;
        GameSession = GameSessionTable{};
        OpenPlayerFiles(line);
        KitTestModes modes;
        modes.virtualClock = true;
        modes.scriptedInput = true;
        modes.recordedAudio = true;
        KitTestSetModes(modes);
        ASSERT_EQ(StartUp(), 0);
        int width = 0;
        int height = 0;
        KitGetWindowSize(&width, &height);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        KitTestSetKeyScript({0, 0});
        RunMainLoop();
        ClosePlayerFiles();
        KitShutdown();
        EXPECT_EQ(FileText(dir / "settings.toml"), before);
    }
    SetStorageRoot("");
    KitSetWindowSize(640, 480);
    std::filesystem::remove_all(dir);
}

}  // namespace
