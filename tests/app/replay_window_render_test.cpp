// A game recorded by the windowed program, on its real clock, plays back
// exactly on the headless kit: the recording holds input, not time.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/replays.h"
#include "platform/kit_test.h"
#include "replay/key_script.h"
#include "state/game_session.h"

namespace {

TEST(ReplayWindowTest, AGameRecordedOnTheRealClockPlaysBackHeadless) {
    // A real (offscreen) window and the real clock; only the keys are
    // scripted, one set a tick as a player's would be.
    KitTestModes window;
    window.scriptedInput = true;
    window.recordedAudio = true;
    KitTestSetModes(window);
    GameSession = GameSessionTable{};
    ASSERT_EQ(StartUp(), 0);
    std::vector<Replay> replays;
    SetReplaySink([&replays](const Replay& r) { replays.push_back(r); });
    const KeyScript script = ParseKeyScript(
        "1 Z\n1\n1 Z\n61\n"                       // Normal, through the loading screen
        "120 Z LEFT\n60 X UP\n1 SPACE\n20\n1 OTHER\n90 Z RIGHT\n"  // play, with a pause
        "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 Z\n5\n");  // Esc's menu: back to the title
    ASSERT_EQ(script.error, "");
    KitTestSetKeyScript(ExpandKeyScript(script.steps));
    RunMainLoop();
    RunEnded();
    SetReplaySink(nullptr);
    KitShutdown();
    ASSERT_EQ(replays.size(), 1U);
    EXPECT_EQ(replays[0].outcome, ReplayOutcome::Left);

    const ReplayParse parsed = ParseReplay(FormatReplay(replays[0]));
    ASSERT_EQ(parsed.error, "");
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(StartUp(), 0);
    ASSERT_EQ(BeginPlayback(parsed.replay), "");
    RunMainLoopFromPlay();
    const PlaybackVerdict verdict = EndPlayback();
    KitShutdown();
    EXPECT_TRUE(verdict.matches) << "frame " << verdict.frame << ": " << verdict.detail;
}

}  // namespace
