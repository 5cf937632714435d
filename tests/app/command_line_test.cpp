/*
 * Runs argument lists through ParseCommandLine and compares the parsed line with a table of
 * expected values. Each row gives the arguments, the options they should yield and the exact error
 * text, so rewording a message in the parser breaks its row here. The help, version and stats
 * flags are checked after the table.
 */
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ReadsEveryOptionAndNamesTheFirstProblem) {
    struct Case {
        std::vector<std::string> args;
        // 1 after --fullscreen, 0 after --windowed, -1 when neither is given.
        int fullscreen;
        // 0 when --scale is absent, which no accepted value (1 to 8) can be confused with.
        int scale;
        bool mute;
        std::string configDir;
        std::string error;
        // Last and defaulted, so rows without --lang can end at the error.
        std::string language = "";
    };
    const Case cases[] = {
        {{}, -1, 0, false, "", ""},
        {{"--fullscreen", "--mute"}, 1, 0, true, "", ""},
        {{"--windowed", "--scale", "2", "--config-dir", "/tmp/s3d"}, 0, 2, false, "/tmp/s3d", ""},
        {{"--fullscreen", "--fullscreen"}, 1, 0, false, "", ""},
        {{"--fullscreen", "--windowed"}, 1, 0, false, "", "--fullscreen and --windowed cannot both be given"},
        {{"--scale"}, -1, 0, false, "", "--scale needs a value"},
        {{"--scale", "0"}, -1, 0, false, "", "--scale '0' is not a whole number from 1 to 8"},
        {{"--scale", "9"}, -1, 0, false, "", "--scale '9' is not a whole number from 1 to 8"},
        {{"--scale", "2x"}, -1, 0, false, "", "--scale '2x' is not a whole number from 1 to 8"},
        {{"--scale", "-1"}, -1, 0, false, "", "--scale '-1' is not a whole number from 1 to 8"},
        {{"--config-dir", ""}, -1, 0, false, "", "--config-dir needs a folder"},
        {{"--fulscreen"}, -1, 0, false, "", "unknown option '--fulscreen'"},
        {{"game.sav"}, -1, 0, false, "", "unexpected argument 'game.sav'"},
        {{"--lang", "en", "--mute"}, -1, 0, true, "", "", "en"},
        {{"--lang", "ja"}, -1, 0, false, "", "", "ja"},
        {{"--lang", "xx"}, -1, 0, false, "", "--lang 'xx' is not one of the game's languages: ja, en"},
        {{"--lang", "../po/en"}, -1, 0, false, "", "--lang '../po/en' is not one of the game's languages: ja, en"},
        {{"--lang"}, -1, 0, false, "", "--lang needs a value"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        // Only the first argument labels a failure, so the --scale rows share one label.
        const std::string where = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(line.error, c.error) << where;
        // A rejected row's other columns are not compared: the --fullscreen --windowed row lists
        // 1, but nothing checks it.
        if (c.error.empty()) {
            EXPECT_EQ(line.fullscreen, c.fullscreen) << where;
            EXPECT_EQ(line.scale, c.scale) << where;
            EXPECT_EQ(line.mute, c.mute) << where;
            EXPECT_EQ(line.configDir, c.configDir) << where;
            EXPECT_EQ(line.language, c.language) << where;
        }
    }
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).version);
    EXPECT_TRUE(ParseCommandLine({"--mute", "--stats"}).stats);
    // The same --mute without --stats shows that --stats alone made the difference above.
    EXPECT_FALSE(ParseCommandLine({"--mute"}).stats);
}

}  // namespace
