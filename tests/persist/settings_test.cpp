#include "persist/settings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/persist/persist_fixture.h"

namespace {

// Every field away from its default, so a field the text form drops or
// mixes up with another shows.
Settings Unusual() {
    Settings s;
    s.fullscreen = true;
    s.windowWidth = 1920;
    s.windowHeight = 1080;
    s.integerScaling = false;
    s.masterVolume = 0;
    s.musicVolume = 12;
    s.effectsVolume = 254;
    s.muted = true;
    s.keys = {26, 22, 4, 7, 224, 13, 14, 40, 17, 43, 12, 19, 15};
    s.language = "en";
    s.safePalette = true;
    s.reduceFlashes = true;
    s.toggleFire = true;
    s.largeText = true;
    return s;
}

TEST(SettingsText, RoundTripsEveryField) {
    for (const Settings& settings : {DefaultSettings(), Unusual()}) {
        std::string error;
        const auto back = SettingsFromText(SettingsToText(settings), error);
        ASSERT_TRUE(back.has_value()) << error;
        EXPECT_EQ(*back, settings);
        EXPECT_EQ(error, "");
    }
}

TEST(SettingsText, UsesReadableSectionsAndNames) {
    const std::string text = SettingsToText(DefaultSettings());
    for (const char* line : {"[display]", "[sound]", "[keys]", "fire = 29", "up = 82", "music_volume = 170",
                             "window_width = 640", "integer_scaling = true"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(SettingsText, IgnoresUnknownKeysAndKeepsDefaultsForAbsentOnes) {
    std::string error;
    const auto settings = SettingsFromText(
        "version = 7\n[display]\nwindow_width = 800\nshader = \"crt\"\n[future]\nx = 1\n[keys]\nfire = 6\n", error);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(error, "");
    Settings expected;
    expected.windowWidth = 800;
    expected.keys[5] = 6;
    EXPECT_EQ(*settings, expected);
}

TEST(SettingsText, MalformedTextNamesTheLine) {
    std::string error;
    EXPECT_FALSE(SettingsFromText("[display]\nfullscreen = true\nwindow_width = = 3\n", error).has_value());
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Characters toml++ 3.3 cannot classify safely (hiragana, accented Latin)
// read as in any other comment or string, and stray ones are errors.
TEST(SettingsText, NonAsciiInCommentsAndStringsIsFine) {
    std::string error;
    const auto settings = SettingsFromText(
        "# \u304a\u3093\u308a\u3087\u3046 \u00e9\n[sound]\nname = \"\u3042\"\nmuted = true\n", error);
    ASSERT_TRUE(settings.has_value()) << error;
    EXPECT_TRUE(settings->muted);
    for (const char* text : {"[sound]\n\u00e9 = 1\n", "\u3042\n", "[sound]\nmuted = true \u3042\n"}) {
        EXPECT_FALSE(SettingsFromText(text, error).has_value()) << text;
    }
}

// A real file's keys nest two deep; a chain of key parts longer than the
// cap is refused before the parser sees it. Dots elsewhere (numbers,
// times, strings, comments) are no key's and count for nothing.
TEST(SettingsText, KeysNestedDeeperThanTheCapAreRefusedAndNothingElse) {
    // persist::kMaxKeyDepth, which comes with toml++'s header.
    const int cap = 32;
    const std::string dots = NestedKey("", 100, "");
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"the deepest key allowed", NestedKey("", cap, " = 1\n"), false},
        {"one part more", NestedKey("", cap + 1, " = 1\n"), true},
        {"a table header", NestedKey("[display]\n[", cap + 1, "]\n"), true},
        {"an array of tables header", NestedKey("[[", cap + 1, "]]\n"), true},
        {"quoted parts and spaces", "\"a\" . 'a' . " + NestedKey("", cap - 1, " = 1\n"), true},
        {"a key in an inline table", NestedKey("x = { ", cap + 1, " = 1 }\n"), true},
        {"after an escaped backslash", "x = \"\\\\\" " + NestedKey("", cap + 1, "\n"), true},
        {"in a string", "x = \"" + dots + "\"\n", false},
        {"after an escaped quote", "x = \"\\\"" + dots + "\"\n", false},
        {"in a literal string", "x = '" + dots + "'\n", false},
        {"in a multi-line string", "x = \"\"\"\n\"\"" + dots + "\n\"\"\"\n", false},
        {"in a multi-line literal string", "x = '''\n''" + dots + "\n'''\n", false},
        {"in a comment", "# " + dots + "\n[sound] # " + dots + "\n", false},
        {"numbers and times",
         "f = 1.5\ng = -2.5e-3\nt = 07:32:00.999\nd = 1979-05-27T07:32:00.999-07:00\nl = [1.5, 2.5]\n", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool read = SettingsFromText(c.text, error).has_value();
        EXPECT_EQ(read, !c.refused) << c.name << ": " << error;
        if (c.refused) {
            EXPECT_EQ(error.rfind("line ", 0), 0u) << c.name << ": " << error;
        }
    }
}

// The duplicate rule on its own: which key gives way, and when all do.
TEST(SettingsText, AKeyBoundTwiceGivesWayInKitKeyOrder) {
    struct Case {
        const char* keys;
        std::function<void(Settings&)> expect;
    };
    const std::vector<Case> cases = {
        // Fire takes W, which Up has: fire, the later, gets Z back.
        {"up = 26\nfire = 26\n", [](Settings& s) { s.keys[0] = 26; }},
        // The earlier one keeps the key even when listed later in the file.
        {"fire = 26\nup = 26\n", [](Settings& s) { s.keys[0] = 26; }},
        // Fire on Up's arrow: fire gets Z back, Up keeps its arrow.
        {"fire = 82\n", [](Settings&) {}},
        // Up on Z, fire on Z too: fire's default is Z, taken as well, so
        // every key, Left's A included, goes back to its default.
        {"up = 29\nleft = 4\nfire = 29\n", [](Settings&) {}},
        // Up moved onto X: X's own action, the later, has its default taken,
        // so all revert.
        {"up = 27\n", [](Settings&) {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto settings = SettingsFromText(std::string("[keys]\n") + c.keys, error);
        ASSERT_TRUE(settings.has_value()) << c.keys;
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(settings->keys, expected.keys) << c.keys;
        EXPECT_NE(error.find("bound already"), std::string::npos) << c.keys;
    }
}

class SettingsFile : public PersistTest {};

TEST_F(SettingsFile, MissingFileGivesDefaultsSilentlyAndWritesNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(Dir() + "/nowhere"), DefaultSettings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/nowhere"));
}

TEST_F(SettingsFile, SaveCreatesTheFoldersAndLoadsBack) {
    const std::string dir = Dir() + "/a/b/shooting3d";
    ASSERT_TRUE(SaveSettings(dir, Unusual()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(dir), Unusual());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Nothing left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

// Files a person or a crash could leave. Each is either unreadable as TOML
// (defaults) or repaired (the fields named), and each gives exactly one
// line on stderr and keeps the original as settings.toml.bad.
TEST_F(SettingsFile, BrokenFilesGiveDefaultsOrRepairsWithOneLineAndABadCopy) {
    const std::string full = SettingsToText(Unusual());
    const std::vector<BrokenFile<Settings>> cases = {
        {"garbage", std::string("\x7f" "ELF\x01\x00\x00 binary {{{", 12), true, {}},
        {"truncated mid key", full.substr(0, full.find("window_height") + 8), true, {}},
        {"duplicate key", "[sound]\nmuted = true\nmuted = false\n", true, {}},
        {"section twice", "[sound]\nmuted = true\n[sound]\nmaster_volume = 3\n", true, {}},
        {"number beyond 64 bits", "[display]\nwindow_width = 99999999999999999999\n", true, {}},
        {"invalid UTF-8", "[display]\n# \xff\xfe\nfullscreen = true\n", true, {}},
        {"huge width", "[display]\nwindow_width = 9223372036854775807\nwindow_height = 100\n", false,
         [](Settings& s) {
             s.windowWidth = kMaxWindowWidth;
             s.windowHeight = kMinWindowHeight;
         }},
        {"negative volumes", "[sound]\nmaster_volume = -40\nmusic_volume = 256\neffects_volume = 3\n", false,
         [](Settings& s) {
             s.masterVolume = 0;
             s.musicVolume = 255;
             s.effectsVolume = 3;
         }},
        {"wrong types", "[display]\nfullscreen = \"yes\"\nwindow_width = 800.5\nwindow_height = 600\n", false,
         [](Settings& s) { s.windowHeight = 600; }},
        {"section not a table", "display = 5\n[sound]\nmuted = true\n", false, [](Settings& s) { s.muted = true; }},
        {"scancode out of range", "[keys]\nfire = 9999\nslow = 0\nup = 26\n", false,
         [](Settings& s) { s.keys[0] = 26; }},
        {"key bound twice", "[keys]\nup = 26\nfire = 26\n", false, [](Settings& s) { s.keys[0] = 26; }},
        // A language is a code the game looks up, never a path or a text.
        {"language a path", "[display]\nlanguage = \"../../etc/x\"\n[access]\nlarge_text = true\n", false,
         [](Settings& s) { s.largeText = true; }},
        {"language too long", "[display]\nlanguage = \"abcdefghi\"\n", false, {}},
        {"language a number", "[display]\nlanguage = 7\n[access]\ntoggle_fire = 1\n", false, {}},
        // toml++ would recurse once a level and overflow the stack.
        {"key nested 100,000 deep", NestedKey("", 100000, " = 1\n"), true, {}},
        {"table header nested 100,000 deep", NestedKey("[", 100000, "]\n"), true, {}},
        {"array header nested 100,000 deep", NestedKey("[[", 100000, "]]\n"), true, {}},
    };
    ExpectSetAsideAndRepaired("settings.toml", LoadSettings, cases);
}

TEST_F(SettingsFile, AFolderInItsPlaceGivesDefaultsWithOneLineAndIsLeftAlone) {
    std::filesystem::create_directory(PathOf("settings.toml"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(Dir()), DefaultSettings());
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("settings.toml")));
    EXPECT_FALSE(Exists("settings.toml.bad"));
}

// A file the game cannot read may still hold the player's settings: it is
// set aside before a save could replace it, and when it cannot be, no save
// replaces it.
class UnreadableSettings : public UnreadableFileTest {};

TEST_P(UnreadableSettings, IsSetAsideBeforeTheNextSave) {
    const std::string bytes = WriteUnreadable("settings.toml", SettingsToText(Unusual()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(Dir()), DefaultSettings());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("settings.toml.bad"), std::string::npos) << err;

    ASSERT_TRUE(SaveSettings(Dir(), DefaultSettings()));
    EXPECT_EQ(ReadBack("settings.toml.bad"), bytes);
    EXPECT_EQ(LoadSettings(Dir()), DefaultSettings());
}

TEST_P(UnreadableSettings, ThatCannotBeSetAsideIsNotSavedOver) {
    BlockBadCopies("settings.toml");
    const std::string bytes = WriteUnreadable("settings.toml", SettingsToText(Unusual()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSettings(Dir()), DefaultSettings());
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings(Dir(), DefaultSettings()));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(ReadBack("settings.toml"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreadableSettings, kUnreadableWays, UnreadableName);

}  // namespace
