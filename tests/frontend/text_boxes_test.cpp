// Every screen's texts as the kit draws them, measured with the game's font:
// each must lie in the 640x480 picture, clear of every other text, and
// inside the box it is drawn on. Run for each case of the table at the foot
// of this file.
//
// A text's rectangle: the columns its characters take (KitTextWidth, blanks
// at either end left out, as they draw nothing) by the rows its ink covers.
// Lines are stacked by what a reader sees: a key cap holds two 16-pixel lines
// in 30 pixels, and the small readings sit just above their words.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/front_end.h"
#include "app/main_loop.h"
#include "app/play_screen.h"
#include "app/player_files.h"
#include "cues/cues.h"
#include "frontend/menu_screens.h"
#include "frontend/options_screen.h"
#include "frontend/pause_menu.h"
#include "frontend/replay_screens.h"
#include "frontend/sound_mark.h"
#include "frontend/results.h"
#include "lang/language.h"
#include "persist/files.h"
#include "persist/paths.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "platform/kit_test.h"
#include "sound/sound.h"
#include "state/boss_unit.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/tables.h"
#include "state/view_options.h"
#include "tests/temp_path.h"

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
// The clock of the tally and titles screens once their animation is over.
constexpr std::uint32_t kAnimationDone = 1000;

// [left, right) x [top, bottom), pixels.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

bool Overlap(const Area& a, const Area& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Within(const Area& inner, const Area& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// A run of characters between blanks: the part of a text that must sit on
// one box (a label spread over three key caps is three words).
struct Word {
    Area area;
    // Each character's columns by the word's ink rows: a word is on every
    // filled box that holds one of these whole.
    std::vector<Area> characters;
};

struct PlacedText {
    std::string text;
    int x = 0;
    int y = 0;
    int size = 0;
    std::uint32_t colour = 0;
    // Pictures faded under a full-screen box lie beneath what is drawn after.
    int layer = 0;
    Area area;
    std::vector<Word> words;
};

struct PlacedBox {
    Area area;
    int layer = 0;
};

bool LeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Half-width and full-width spaces.
std::size_t BlankAt(const std::string& text, std::size_t at) {
    if (text.compare(at, 1, " ") == 0) {
        return 1;
    }
    return text.compare(at, 3, "\xE3\x80\x80") == 0 ? 3 : 0;
}

int WidthOf(const std::string& text, std::size_t bytes) {
    return KitTextWidth(text.substr(0, bytes).c_str(), static_cast<int>(bytes), 0);
}

// Measured at the text's own size; false for a text without ink.
bool Place(PlacedText& placed) {
    const std::string& text = placed.text;
    KitSetFontSize(placed.size);
    std::size_t at = 0;
    while (at < text.size()) {
        if (const std::size_t blank = BlankAt(text, at); blank > 0) {
            at += blank;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && BlankAt(text, end) == 0) {
            ++end;
        }
        const KitInkRows ink = KitTestInkRows(text.substr(at, end - at).c_str(), placed.size);
        if (ink.bottom > ink.top) {
            const int top = placed.y + ink.top;
            const int bottom = placed.y + ink.bottom;
            Word word{Area{placed.x + WidthOf(text, at), top, placed.x + WidthOf(text, end), bottom}, {}};
            for (std::size_t from = at; from < end;) {
                std::size_t next = from + 1;
                while (next < end && !LeadByte(text[next])) {
                    ++next;
                }
                word.characters.push_back(
                    Area{placed.x + WidthOf(text, from), top, placed.x + WidthOf(text, next), bottom});
                from = next;
            }
            placed.words.push_back(std::move(word));
        }
        at = end;
    }
    if (placed.words.empty()) {
        return false;
    }
    placed.area = placed.words.front().area;
    for (const Word& word : placed.words) {
        placed.area.top = std::min(placed.area.top, word.area.top);
        placed.area.bottom = std::max(placed.area.bottom, word.area.bottom);
    }
    placed.area.right = placed.words.back().area.right;
    return true;
}

std::string Named(const PlacedText& t) {
    return "\"" + t.text + "\" at (" + std::to_string(t.x) + "," + std::to_string(t.y) + ") size " +
           std::to_string(t.size);
}

std::string Named(const Area& a) {
    return "(" + std::to_string(a.left) + "," + std::to_string(a.top) + ")-(" + std::to_string(a.right) + "," +
           std::to_string(a.bottom) + ")";
}

// The one overlap the layout means: the how-to-play's readings, small kana
// just above the words they read, whose ink reaches a row or two into the
// line below (the line's tallest glyph, not always the word's).
constexpr int kReadingSize = 12;
constexpr int kReadingReach = 2;

bool ReadingAbove(const PlacedText& reading, const PlacedText& line) {
    return reading.size <= kReadingSize && line.size > reading.size && reading.area.top < line.area.top &&
           reading.area.bottom - line.area.top <= kReadingReach;
}

// The problems of one picture, from the kit operations that drew it.
std::vector<std::string> PictureProblems(const std::string& picture, const std::vector<KitOp>& ops) {
    std::vector<PlacedText> texts;
    std::vector<PlacedBox> boxes;
    std::vector<std::string> problems;
    const auto report = [&](const std::string& line) { problems.push_back(picture + ": " + line); };
    int layer = 0;
    for (const KitOp& op : ops) {
        // Texts lie on filled boxes; outlines (lock-on marks, the bars'
        // frames) are drawn round things, not under them.
        if (op.name == "KitDrawRect" && op.args[5] != 0) {
            const int x1 = static_cast<int>(op.args[0]);
            const int y1 = static_cast<int>(op.args[1]);
            const int x2 = static_cast<int>(op.args[2]);
            const int y2 = static_cast<int>(op.args[3]);
            const Area area{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            if (Within(Area{0, 0, kPictureWidth, kPictureHeight}, area)) {
                ++layer;
            } else {
                boxes.push_back(PlacedBox{area, layer});
            }
            continue;
        }
        if (op.name != "KitDrawText") {
            continue;
        }
        PlacedText placed{op.text,
                          static_cast<int>(op.args[0]),
                          static_cast<int>(op.args[1]),
                          static_cast<int>(op.args[4]),
                          static_cast<std::uint32_t>(op.args[2]),
                          layer,
                          {},
                          {}};
        // The tally brightens its numbers by drawing them twice in place.
        const bool again = std::any_of(texts.begin(), texts.end(), [&](const PlacedText& t) {
            return t.layer == layer && t.text == placed.text && t.x == placed.x && t.y == placed.y &&
                   t.size == placed.size;
        });
        if (again || !Place(placed)) {
            continue;
        }
        if (!Within(placed.area, Area{0, 0, kPictureWidth, kPictureHeight})) {
            report(Named(placed) + " leaves the picture");
        }
        for (const Word& word : placed.words) {
            bool onABox = false;
            for (const PlacedBox& box : boxes) {
                const bool holdsACharacter = std::any_of(word.characters.begin(), word.characters.end(),
                                                         [&](const Area& c) { return Within(c, box.area); });
                if (box.layer != layer || !holdsACharacter) {
                    continue;
                }
                onABox = true;
                if (!Within(word.area, box.area)) {
                    report(Named(placed) + " runs out of its box " + Named(box.area));
                }
            }
            // Black shows only on a lit box (the key caps' labels).
            if (!onABox && placed.colour == 0) {
                report(Named(placed) + " is black off any box");
            }
        }
        for (const PlacedText& other : texts) {
            if (other.layer == layer && Overlap(other.area, placed.area) && !ReadingAbove(placed, other) &&
                !ReadingAbove(other, placed)) {
                report(Named(placed) + " overlaps " + Named(other));
            }
        }
        texts.push_back(std::move(placed));
    }
    if (texts.empty()) {
        report("no text drawn");
    }
    return problems;
}

// The headless kit, started afresh: a key script that ran out has closed
// the window, and a pad script left behind would ask for a pause.
void StartKit() {
    KitShutdown();
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(StartUp(), 0);
}

// Draws a picture with the kit recording, and checks it.
void Check(std::vector<std::string>& problems, const std::string& picture, const std::function<void()>& draw) {
    KitTestClearOps();
    KitTestRecord(true);
    draw();
    KitTestRecord(false);
    const std::vector<KitOp> ops = KitTestOps();
    for (std::string& line : PictureProblems(picture, ops)) {
        problems.push_back(std::move(line));
    }
    KitSetFontSize(24);
}

// The last frame the main loop presented for a key script, checked.
void CheckLastFrame(std::vector<std::string>& problems, const std::string& picture, std::vector<KitKeySet> keys) {
    KitTestClearOps();
    KitTestRecord(true);
    KitTestSetKeyScript(std::move(keys));
    RunMainLoop();
    KitTestRecord(false);
    std::vector<std::vector<KitOp>> frames(1);
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitPresent") {
            frames.emplace_back();
        } else {
            frames.back().push_back(op);
        }
    }
    frames.pop_back();
    ASSERT_FALSE(frames.empty()) << picture;
    for (std::string& line : PictureProblems(picture, frames.back())) {
        problems.push_back(std::move(line));
    }
}

// The how-to-play run from the title (H) into the stage, Shift and Z held as
// its pages ask: the last frame each page shows, and the stage's start with
// its caption. Leaves the stage in play in the tables.
void CheckHowToPlay(std::vector<std::string>& problems) {
    std::map<std::int32_t, std::vector<KitOp>> lastFrames;
    KitTestOnPresent([&lastFrames] {
        lastFrames[GameSession.phase] = KitTestOps();
        KitTestClearOps();
    });
    // A second into the stage, while its caption shows.
    KitTestOnTick([](int) {
        if (GameSession.stage == 1 && GameSession.phase == 0 && GameSession.phaseFrames == 60) {
            KitTestCloseWindow();
        }
    });
    constexpr KitKeySet kHeld = KitKeyBit(KitKey::LeftShift) | KitKeyBit(KitKey::Z);
    std::vector<KitKeySet> keys = {0, KitKeyBit(KitKey::H), 0};
    keys.resize(3000, kHeld);
    KitTestClearOps();
    KitTestRecord(true);
    KitTestSetKeyScript(std::move(keys));
    RunMainLoop();
    KitTestRecord(false);
    KitTestOnPresent(nullptr);
    KitTestOnTick(nullptr);
    for (std::int32_t phase = -8; phase <= 0; ++phase) {
        ASSERT_EQ(lastFrames.count(phase), 1U) << "phase " << phase;
        for (std::string& line : PictureProblems("play in phase " + std::to_string(phase), lastFrames[phase])) {
            problems.push_back(std::move(line));
        }
    }
}

void DrawPlay() { MakePlayScreen(false)->Draw(); }

// A finished game's tally: `hitPoints` left of 100, scores and rating as
// given, the titles by their values.
struct Tally {
    const char* name;
    std::int32_t hitPoints;
    std::int32_t score;
    float rating;
    std::int32_t rankTitle;
    std::int32_t hpTitle;
    std::int32_t killTitle;
    std::int32_t weaponTitle;
};

constexpr Tally kTallies[] = {
    {"cleared", 37, 88123, 0.853f, 1, 0, 0, 1},
    {"cleared over par", 100, 123456, 1.234f, 3, 1, 1, 2},
    {"cleared on Hard at the top", 1, 131000, 1.31f, 4, 4, 2, 2},
    {"failed", 0, 21000, 0.21f, 0, 0, 2, 0},
    {"cleared with a few titles", 5, 70000, 0.95f, 2, 3, 0, 0},
};

void SetUpTally(const Tally& t) {
    PlayerShip.maxHitPoints = 100;
    PlayerShip.hitPoints = t.hitPoints;
    ResultTally.killScore = t.score / 2;
    ResultTally.hitScore = t.score / 4;
    ResultTally.bossBonus = t.hitPoints > 0 ? t.score / 8 : 0;
    ResultTally.hpBonus = t.hitPoints * 100;
    ResultTally.total = t.score;
    ResultTally.rating = t.rating;
    ResultTally.rankTitle = t.rankTitle;
    ResultTally.hpTitle = t.hpTitle;
    ResultTally.killTitle = t.killTitle;
    ResultTally.weaponTitle = t.weaponTitle;
    GameSession.phaseFrames = kAnimationDone;
    GameSession.frameCounter = 0;
}

Replay Listed(int difficulty, ReplayOutcome outcome, std::int64_t score, int rank) {
    Replay r;
    r.recorded = "2026-12-15T09:40:00Z";
    r.difficulty = difficulty;
    r.outcome = outcome;
    r.score = score;
    r.rank = rank;
    return r;
}

// Replays enough to scroll, every outcome and rank, and a file that does
// not read.
std::vector<ReplayListing> SomeReplays() {
    std::vector<ReplayListing> listings;
    for (int i = 0; i < 12; ++i) {
        const Replay replay = Listed(i % 3, static_cast<ReplayOutcome>(i % 4), 9999999 - i * 777777, i % 7 - 1);
        listings.push_back({"/replays/20261215-0940" + std::to_string(10 + i) + "-1.replay", replay, {}});
    }
    listings.push_back({"/replays/20261215-094000-2-2.replay", Replay{}, "not a replay of this game"});
    return listings;
}

// The longest key name the keyboard can have.
int LongestNamedScancode() {
    int longest = kMinScancode;
    for (int code = kMinScancode; code <= kMaxScancode; ++code) {
        if (std::string(KitScancodeName(code)).size() > std::string(KitScancodeName(longest)).size()) {
            longest = code;
        }
    }
    return longest;
}

// The title with the line saying why a result could not be kept: the
// records file in the player's folder is too large to read, and its broken
// copies cannot be set aside.
void CheckRecordsProblem(const std::filesystem::path& dir, std::vector<std::string>& problems) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "records.toml", std::ios::binary)
        << "[easy]\nbest_total = 7\n#" << std::string(persist::kMaxFileBytes, '-') << "\n";
    for (int n = 0; n <= persist::kOlderBadCopies; ++n) {
        const std::string bad = "records.toml.bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        std::filesystem::create_directories(dir / bad / "x");
    }
    CommandLine line;
    line.configDir = dir.string();
    line.language = CurrentLanguage();
    // The files' settings would put the case's view options back to theirs.
    const ViewOptionsTable view = ViewOptions;
    OpenPlayerFiles(line);
    ViewOptions = view;
    ResultTallyTable tally{};
    tally.total = 5000;
    KeepResult(1, tally, 3, true);
    PlayerShot.cursor = 0;
    ResultTally = tally;
    Check(problems, "title with a records problem", [] {
        DrawTitleScreen(KeptRecords());
        DrawTitleNotice(PlayerFilesProblem());
    });
    EXPECT_NE(PlayerFilesProblem(), "");
    ClosePlayerFiles();
    SetStorageRoot("");
}

// Every screen the game draws, for the language and view options in force,
// on a started headless kit: one line per problem found. The player's files
// are opened in `playerFolder` for a while.
std::vector<std::string> TextBoxProblems(const std::filesystem::path& playerFolder) {
    std::vector<std::string> problems;

    PlayerShot.cursor = -1;
    Check(problems, "title", [] { DrawTitleScreen(nullptr); });
    Records records;
    records.byDifficulty[1].hasBest = true;
    records.byDifficulty[1].bestTotal = 999999;
    records.byDifficulty[1].bestRank = kMaxRankIndex;
    records.byDifficulty[2].hasBest = true;
    records.byDifficulty[2].bestTotal = 4500;
    records.byDifficulty[2].bestRank = 0;
    PlayerShot.cursor = 0;
    ResultTally.total = 999999;
    ResultTally.rating = 1.25f;
    Check(problems, "title with the last result and records", [&] { DrawTitleScreen(&records); });
    Check(problems, "title with the last result and records, muted", [&] {
        DrawTitleScreen(&records);
        DrawSoundMark(true, true);
    });
    ResultTally.rating = 0.5f;
    Check(problems, "title with a result, no records", [] { DrawTitleScreen(nullptr); });
    // A pad's button makes the title list the pad's buttons.
    KitTestSetKeyScript({0, 0});
    KitTestSetPadScript({KitPadFrame{true, 0}, KitPadFrame{true, KitPadBit(KitPadButton::South)}});
    KitWaitVBlank(1);
    KitPumpMessages();
    EXPECT_EQ(KitLastInputFromPad(), 1);
    Check(problems, "title after a pad's button", [&] { DrawTitleScreen(&records); });

    Check(problems, "mode screen", [] { DrawModeScreen(); });
    GameSession.difficulty = 2;
    Check(problems, "difficulty menu", [] { DrawDifficultyMenu(kCursorGrowPasses); });
    GameSession.stage = 1;
    Check(problems, "stage menu", [] { DrawStageMenu(kCursorGrowPasses); });
    for (const int frames : {0, kLoadingPasses / 2, kLoadingPasses}) {
        Check(problems, "loading after " + std::to_string(frames) + " passes", [frames] { DrawLoadingScreen(frames); });
    }

    Settings off = DefaultSettings();
    Settings on = off;
    on.fullscreen = true;
    on.integerScaling = false;
    on.masterVolume = on.musicVolume = on.effectsVolume = 0;
    on.muted = on.safePalette = on.reduceFlashes = on.toggleFire = on.largeText = true;
    Check(problems, "options", [&] { DrawOptionsScreen(off, 0, kCursorGrowPasses); });
    Check(problems, "options, every choice turned", [&] { DrawOptionsScreen(on, kOptionRows - 1, kCursorGrowPasses); });
    Check(problems, "options, muted", [&] {
        DrawOptionsScreen(on, 0, kCursorGrowPasses);
        DrawSoundMark(true, false);
    });
    Check(problems, "options with a settings problem", [&] {
        DrawOptionsScreen(off, 0, kCursorGrowPasses);
        DrawOptionsNotice(Tr("設定を保存できません: settings.toml に書き込めません"));
    });
    Check(problems, "keys", [&] { DrawKeysScreen(off, 0, kCursorGrowPasses, false); });
    Check(problems, "keys waiting for a key", [&] { DrawKeysScreen(off, 6, kCursorGrowPasses, true); });
    Settings longNames = off;
    longNames.keys.fill(LongestNamedScancode());
    Check(problems, "keys with the longest key names", [&] { DrawKeysScreen(longNames, 0, kCursorGrowPasses, false); });

    const std::vector<ReplayListing> replays = SomeReplays();
    Check(problems, "replay list", [&] { DrawReplayList(replays, 0, kCursorGrowPasses, ""); });
    Check(problems, "replay list scrolled to its end",
          [&] { DrawReplayList(replays, static_cast<int>(replays.size()) - 1, kCursorGrowPasses, ""); });
    Check(problems, "empty replay list", [] { DrawReplayList({}, 0, kCursorGrowPasses, ""); });
    // A message naming a file deep in the player's folders.
    const std::string deep = std::string(Tr("再生できません: ")) + "\"/home/a-player-with-a-long-name/.local/share/" +
                             "shooting3d/replays/20261215-094000-1.replay: not a replay of this game\"";
    Check(problems, "replay list with a long message", [&] { DrawReplayList(replays, 0, kCursorGrowPasses, deep); });

    StartKit();
    ResetAllTables();
    PlayerShot.cursor = -1;
    CheckHowToPlay(problems);
    // The stage goes on under the pictures drawn over it, with the boss's
    // bar and bonus showing.
    BossUnit.state[0] = 1;
    BossUnit.maxHitPoints[0] = 3000;
    BossUnit.hitPoints[0] = 3000;
    ResultTally.killScore = 123456;
    ResultTally.bossBonus = 20000;
    Check(problems, "play with the boss", DrawPlay);
    for (const std::int32_t phase : {-3, 0}) {
        GameSession.phase = phase;
        GameSession.paused = 1;
        GameSession.fadeLevel = 30;
        Check(problems, "paused in phase " + std::to_string(phase), DrawPlay);
    }
    GameSession.paused = 0;
    for (int selected = 0; selected < kPauseMenuItems; ++selected) {
        GameSession.fadeLevel = 30;
        Check(problems, "pause menu on row " + std::to_string(selected), [selected] {
            DrawPlay();
            DrawPauseMenu(selected);
        });
    }
    GameSession.fadeLevel = 255;
    Check(problems, "replay watched at 8 times", [] {
        DrawPlay();
        DrawPlaybackMark("REPLAY", 8);
    });
    Check(problems, "demo", [] {
        DrawPlay();
        DrawPlaybackMark("DEMO", 1);
    });
    Check(problems, "replay paused, sound just muted", [] {
        DrawPlay();
        DrawPlaybackMark("REPLAY", 1, true);
        DrawSoundMark(true, true);
    });
    Check(problems, "play, sound just back on", [] {
        DrawPlay();
        DrawSoundMark(false, true);
    });

    for (const Tally& tally : kTallies) {
        SetUpTally(tally);
        Check(problems, std::string("tally, ") + tally.name, [] {
            DrawTallyScreen();
            DrawNewRecordMark();
        });
        SetUpTally(tally);
        Check(problems, std::string("titles, ") + tally.name, [] { DrawTitlesScreen(); });
    }

    // The front end's own lines: a replay named on the command line that
    // cannot be played, a result the records file could not take, and a
    // media file that is missing.
    StartKit();
    ResetAllTables();
    PlayerShot.cursor = -1;
    WatchAtStart("/home/a-player-with-a-long-name/Downloads/replays-from-a-friend/20261215-094000-1.replay");
    CheckLastFrame(problems, "title with a replay it cannot play", {0, 0, 0});
    CheckRecordsProblem(playerFolder, problems);
    PlayerShot.cursor = -1;
    KitCheckMedia("media\\enemy_destroyed_9.wav");
    Check(problems, "title with a missing file", [] { DrawTitleScreen(nullptr); });
    return problems;
}

struct Case {
    std::string language;
    bool largeText;
};

std::string CaseName(const Case& c) { return c.language + (c.largeText ? "_large_text" : ""); }

void PrintTo(const Case& c, std::ostream* out) { *out << CaseName(c); }

// Every language the game speaks, a catalog added included, in both text
// sizes.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const std::string& language : GameLanguages()) {
        cases.push_back({language, false});
        cases.push_back({language, true});
    }
    return cases;
}

class TextBoxesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        dir_ = TestTempPath("shooting3d_text_boxes");
        std::filesystem::remove_all(dir_);
        ResetAllTables();
        TakeCues();
        SetSoundLevels(SoundLevels{});
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        KitSetFontSize(24);
        if (KitTextWidth("字", 3, 0) == 0) {
            GTEST_SKIP() << "no font";
        }
        ASSERT_TRUE(SetLanguage(GetParam().language));
        ViewOptions.largeText = GetParam().largeText;
    }
    void TearDown() override {
        SetLanguage("ja");
        ViewOptions = ViewOptionsTable{};
        KitTestClearOps();
        KitShutdown();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += line + "\n";
    }
    return joined;
}

TEST_P(TextBoxesTest, EveryTextStaysInThePictureOffOtherTextsAndOnItsBox) {
    const std::vector<std::string> problems = TextBoxProblems(dir_);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// True when every multi-byte character is whole.
bool WholeUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// A line too long for its room loses its middle, never its start or its
// end, and never half a character.
TEST_P(TextBoxesTest, ALineTooLongLosesItsMiddle) {
    KitSetFontSize(16);
    const std::string path = "/home/a-player/.local/share/shooting3d/replays/20261215-094000-1.replay";
    EXPECT_EQ(FitText(path, 624), path);
    for (const std::string& text : {std::string(Tr("探した場所: ")) + path + ", " + path + ", " + path,
                                    std::string(60, 'x') + "ファイルがありません" + std::string(60, 'y')}) {
        SCOPED_TRACE(text);
        for (const int width : {624, 200, 40}) {
            const std::string fitted = FitText(text, width);
            EXPECT_LE(KitTextWidth(fitted.c_str(), static_cast<int>(fitted.size()), 0), width);
            EXPECT_NE(fitted.find("…"), std::string::npos);
            EXPECT_TRUE(WholeUtf8(fitted)) << fitted;
            const std::size_t cut = fitted.find("…");
            EXPECT_EQ(text.compare(0, cut, fitted, 0, cut), 0) << fitted;
            const std::size_t kept = fitted.size() - cut - std::string("…").size();
            EXPECT_EQ(text.compare(text.size() - kept, kept, fitted, fitted.size() - kept, kept), 0) << fitted;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextBoxesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& row) { return CaseName(row.param); });

}  // namespace
