// The fire toggle (Settings.toggleFire) in whole runs on the headless kit:
// a press of Z starts the guns and the next stops them in play, while the
// menus, the pause menu and a replay keep Z's own meaning. Return confirms
// as Z does in the menus and the pause menu, and is no gun in play.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/player_files.h"
#include "app/replays.h"
#include "platform/kit_test.h"
#include "replay/key_script.h"
#include "state/player_shot.h"
#include "state/tables.h"

namespace {

// The title, Normal on the difficulty menu and the loading screen: play
// begins after these 64 steps.
constexpr const char* kIntoPlay = "1 Z\n1\n1 Z\n61\n";
constexpr int kPlayBegins = 64;
// From play, Esc's menu: down twice to "title", confirm.
constexpr const char* kLeaveForTitle = "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 Z\n2\n";

void ChooseToggleFire(bool on) {
    Settings s = CurrentSettings();
    s.toggleFire = on;
    ChangeSettings(s);
}

struct GameRun {
    // Shots the fighter fired in each step.
    std::vector<int> shots;
    std::vector<Replay> replays;

    int ShotsIn(int fromPlayStep, int toPlayStep) const {
        int count = 0;
        for (int step = kPlayBegins + fromPlayStep; step < kPlayBegins + toPlayStep; ++step) {
            count += shots.at(static_cast<std::size_t>(step));
        }
        return count;
    }
};

// Runs the program from the title through `script` with the option as
// given, recording every game.
GameRun RunGame(bool toggleFire, const std::string& script) {
    GameRun run;
    ResetAllTables();
    KitTestSetModes(KitTestHeadless());
    EXPECT_EQ(StartUp(), 0);
    ChooseToggleFire(toggleFire);
    SetReplaySink([&run](const Replay& r) { run.replays.push_back(r); });
    const KeyScript keys = ParseKeyScript(script);
    EXPECT_EQ(keys.error, "");
    KitTestSetKeyScript(ExpandKeyScript(keys.steps));
    int cursor = PlayerShot.cursor;
    KitTestOnTick([&run, &cursor](int) {
        // One gun shot a step at most: a moved cursor is a shot.
        run.shots.push_back(PlayerShot.cursor != cursor ? 1 : 0);
        cursor = PlayerShot.cursor;
    });
    RunMainLoop();
    RunEnded();
    SetReplaySink(nullptr);
    KitShutdown();
    ChooseToggleFire(false);
    return run;
}

PlaybackVerdict PlayBack(const Replay& replay) {
    KitTestSetModes(KitTestHeadless());
    EXPECT_EQ(StartUp(), 0);
    EXPECT_EQ(BeginPlayback(replay), "");
    RunMainLoopFromPlay();
    const PlaybackVerdict verdict = EndPlayback();
    KitShutdown();
    return verdict;
}

// Ten idle steps of play, a first press of Z, then what `then` does from
// step 70, then idle to step 140. A gun fires every second step while Z is
// held.
TEST(FireToggleTest, APressStartsTheGunsAndTheNextStopsThem) {
    struct Case {
        const char* what;
        bool toggleFire;
        const char* first;
        const char* then;
        // Whether the guns fire in steps 14..68 and in 80..140.
        bool firingBetween;
        bool firingAfter;
    };
    const Case cases[] = {
        {"without the option a tap fires for the tap only", false, "1 Z\n59\n", "", false, false},
        {"without the option a hold fires while held", false, "60 Z\n", "", true, false},
        {"with it a tap keeps the guns firing", true, "1 Z\n59\n", "", true, true},
        {"and a second tap stops them", true, "1 Z\n59\n", "1 Z\n", true, false},
        {"a hold is one press", true, "60 Z\n", "", true, true},
        // The latch counts as held as the menu opens: Z is new to it once
        // it has seen it up.
        {"the pause menu's Z resumes and the guns fire on", true, "1 Z\n59\n", "1 ESC\n3\n1 Z\n1\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameRun run = RunGame(c.toggleFire, std::string(kIntoPlay) + "10\n" + c.first + c.then + "80\n");
        EXPECT_GE(run.ShotsIn(10, 14), 1);
        const int between = run.ShotsIn(14, 68);
        const int after = run.ShotsIn(80, 140);
        if (c.firingBetween) {
            EXPECT_GE(between, 26);
        } else {
            EXPECT_EQ(between, 0);
        }
        if (c.firingAfter) {
            EXPECT_GE(after, 28);
        } else {
            EXPECT_EQ(after, 0);
        }
    }
}

// A game left with its guns firing leaves Z to the menus: one press on the
// title, one on the difficulty menu, and the next game loads, its guns quiet
// until Z is pressed in it.
TEST(FireToggleTest, TheMenusAfterAGameTakeEachPressOnce) {
    const std::string script =
        std::string(kIntoPlay) + "10\n1 Z\n60\n" + kLeaveForTitle + "30\n" + kIntoPlay + "20\n";
    const GameRun run = RunGame(true, script);
    EXPECT_EQ(run.replays.size(), 2U);
    ASSERT_GE(run.shots.size(), 20U);
    int secondGameShots = 0;
    for (std::size_t step = run.shots.size() - 16; step < run.shots.size(); ++step) {
        secondGameShots += run.shots[step];
    }
    EXPECT_EQ(secondGameShots, 0);
}

// What a toggled game records is Z held while its guns fired, so it plays
// back exactly with or without the option.
// The title, the difficulty menu and the pause menu's "title" row are each
// confirmed with Return; in play Return held for a second fires nothing.
TEST(FireToggleTest, ReturnConfirmsOutsidePlayAndIsNoGunInIt) {
    const std::string intoPlayWithReturn = "1 ENTER\n1\n1 ENTER\n61\n";
    const std::string leaveForTitleWithReturn = "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 ENTER\n2\n";
    const std::string script =
        intoPlayWithReturn + "10\n60 ENTER\n" + leaveForTitleWithReturn + "30\n" + intoPlayWithReturn + "20\n";
    const GameRun run = RunGame(false, script);
    EXPECT_EQ(run.replays.size(), 2U);
    EXPECT_EQ(run.ShotsIn(0, 75), 0);
}

TEST(FireToggleTest, AToggledGamePlaysBackFromItsRecordingAlone) {
    const GameRun run = RunGame(true, std::string(kIntoPlay) + "10\n1 Z\n200\n1 Z\n100\n" + kLeaveForTitle);
    ASSERT_EQ(run.replays.size(), 1U);
    const Replay& replay = run.replays[0];
    int heldZ = 0;
    for (const KitKeySet keys : replay.pumps) {
        heldZ += (keys & KitKeyBit(KitKey::Z)) != 0 ? 1 : 0;
    }
    // Two taps and the menu's press; the guns' 200 steps between the taps.
    EXPECT_GE(heldZ, 200);
    EXPECT_LE(heldZ, 205);
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "watched with the option" : "watched without it");
        ChooseToggleFire(option);
        const PlaybackVerdict verdict = PlayBack(replay);
        ChooseToggleFire(false);
        EXPECT_TRUE(verdict.matches) << "frame " << verdict.frame << ": " << verdict.detail;
    }
}

}  // namespace
