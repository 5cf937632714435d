// A game recorded by the windowed program, on its real clock's pacing with
// passes skipped and a stall, plays back exactly on the headless kit: the
// recording holds input, not time, and a skipped pass still runs the
// drawing code that draws from the game's random generator.

#include <algorithm>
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
    // A real (offscreen) window and the real clock's pacing, read from a
    // made-up clock so that no real time passes: a frame takes 5 ms to
    // draw, every seventh 30 ms, which has the next pass skip its drawing,
    // and the 150th half a second, a stall after which the schedule starts
    // again from then. Only the keys are scripted, one set a tick as a
    // player's would be.
    double now = 1000.0;
    int presented = 0;
    KitTestModes window;
    window.scriptedInput = true;
    window.recordedAudio = true;
    KitTestSetModes(window);
    KitTestUseClock([&now] { return now; }, [&now](double wake) { now = std::max(now, wake); });
    GameSession = GameSessionTable{};
    ASSERT_EQ(StartUp(), 0);
    KitTestOnPresent([&now, &presented] {
        ++presented;
        now += presented == 150 ? 0.5 : presented % 7 == 0 ? 0.030 : 0.005;
    });
    std::vector<Replay> replays;
    SetReplaySink([&replays](const Replay& r) { replays.push_back(r); });
    const KeyScript script = ParseKeyScript(
        "1 Z\n1\n1 Z\n61\n"                       // Normal, through the loading screen
        "120 Z LEFT\n60 X UP\n1 SPACE\n20\n1 OTHER\n90 Z RIGHT\n"  // play, with a pause
        "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 Z\n5\n");  // Esc's menu: back to the title
    ASSERT_EQ(script.error, "");
    const std::vector<KitKeySet> ticks = ExpandKeyScript(script.steps);
    KitTestSetKeyScript(ticks);
    RunMainLoop();
    RunEnded();
    SetReplaySink(nullptr);
    KitShutdown();
    // The pacing did skip passes, as a slow machine's does.
    EXPECT_LT(presented, static_cast<int>(ticks.size()) - 30);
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
