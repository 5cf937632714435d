#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "platform/kit_test.h"
#include "replay/replay_store.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/stage_script.h"
#include "tests/app/game_fixture.h"
#include "tests/temp_path.h"

namespace {

constexpr KitKeySet kNone = 0;
constexpr KitKeySet kSpace = KitKeyBit(KitKey::Space);
constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
const char* const kPauseLine = "ポーズ中    何かキーを押すと再開します";

class MainLoopTest : public RecordedGameTest {
protected:

    // A game as the loading screen starts it, without the front end.
    static void BeginPlay() {
        GameSession.stage = 1;
        ResetNewGame();
    }

    // The pass (counted by presented frames) at which each pause line was drawn.
    static std::vector<int> PausedPasses() {
        std::vector<int> passes;
        int presented = 0;
        for (const KitOp& op : KitTestOps()) {
            if (op.name == "KitPresent") {
                ++presented;
            } else if (op.name == "KitDrawText" && op.text == kPauseLine) {
                passes.push_back(presented);
            }
        }
        return passes;
    }

    // Fade box colours, one per frame that drew a box.
    static std::vector<double> FadeBoxes() {
        std::vector<double> colours;
        for (const KitOp& op : KitTestOps()) {
            if (op.name == "KitDrawRect" && op.args[0] == 0 && op.args[1] == 0 && op.args[2] == 640 &&
                op.args[3] == 480) {
                colours.push_back(op.args[4]);
            }
        }
        return colours;
    }
};

double Grey(int level) { return level * 0x010101; }

TEST_F(MainLoopTest, SpacePausesOnceAndNotAgainUntilPressedAnew) {
    BeginPlay();
    // Pass 1 pauses on a fresh Space. The pause waits for the release (tick
    // 4) and a key press: Space again at tick 6, still held afterwards, so
    // the latch keeps passes 6 to 8 running; released at 9, pressed at 11.
    KitTestSetKeyScript({kNone, kSpace, kSpace, kSpace, kNone, kNone, kSpace, kSpace, kSpace, kNone, kNone, kSpace,
                         kSpace, kNone, kNone});
    RunMainLoop();
    // Passes: 0, 1 (paused, resumed at tick 6), then ticks 6..13 = passes
    // 2..9; the second pause is the pass of tick 11, pass 7.
    EXPECT_EQ(PausedPasses(), (std::vector<int>{1, 7}));
    EXPECT_EQ(GameSession.paused, 0);
}

TEST_F(MainLoopTest, PausedFrameIsDarkenedAndResumingRestartsAFade) {
    BeginPlay();  // mid-fade
    GameSession.fadeLevel = 100;
    KitTestSetKeyScript({kNone, kSpace, kNone, kNone, kNone, kZ, kNone});
    RunMainLoop();
    // Frame 0 carries the fade, frame 1 the pause's darkening; after the
    // resume the fade starts again from 255, which draws no box.
    EXPECT_EQ(FadeBoxes(), (std::vector<double>{Grey(100), Grey(30)}));
    EXPECT_EQ(GameSession.fadeLevel, 255);
}

TEST_F(MainLoopTest, ClosingTheWindowDuringAPauseEndsTheLoop) {
    BeginPlay();
    KitTestSetKeyScript({kNone, kSpace});
    RunMainLoop();
    EXPECT_EQ(GameSession.frameCounter, 2U);
    EXPECT_EQ(PausedPasses(), (std::vector<int>{1}));
}

// The stage's ending holds for 60 frames and leaves the goal camera alone.
TEST_F(MainLoopTest, EyeClosesAFifthOfTheRemainingDistanceEachFrame) {
    BeginPlay();
    GameSession.phase = kEndingPhase;
    CameraRig.eye = Vec3{0, 500, 0};
    CameraRig.goalEye = Vec3{1000, -500, 2500};
    CameraRig.goalFromAngles = 1;
    constexpr int kFrames = 12;
    KitTestSetKeyScript(std::vector<KitKeySet>(kFrames, kNone));
    RunMainLoop();
    const double remaining = std::pow(0.8, kFrames);
    EXPECT_NEAR(CameraRig.eye.x, 1000 - 1000 * remaining, 1e-2);
    EXPECT_NEAR(CameraRig.eye.y, -500 + 1000 * remaining, 1e-2);
    EXPECT_NEAR(CameraRig.eye.z, 2500 - 2500 * remaining, 1e-2);
    // From a zero start the view takes the goal direction at once.
    EXPECT_NEAR(CameraRig.forward.z, 1.0, 1e-5);
    EXPECT_NEAR(CameraRig.up.y, 1.0, 1e-5);
}

TEST_F(MainLoopTest, SkyAnglesTakeEffectFromTheNextFrame) {
    BeginPlay();
    // The ending flies the sky camera one step along skyForward a frame.
    GameSession.phase = kEndingPhase;
    CameraRig.eye = Vec3{0, 500, 0};
    CameraRig.skyOffset = Vec3{0, 0, -100};
    CameraRig.skyForward = Vec3{0, 0, 1};
    CameraRig.skyUp = Vec3{0, 1, 0};
    CameraRig.skyYaw = 90;
    CameraRig.skyFromAngles = 1;
    KitTestSetKeyScript({kNone, kNone});
    RunMainLoop();
    std::vector<const KitOp*> skyCameras;
    const std::vector<KitOp>& ops = KitTestOps();
    for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
        if (ops[i].name == "KitClearScreen") {
            ASSERT_EQ(ops[i + 1].name, "KitSetCamera");
            skyCameras.push_back(&ops[i + 1]);
        }
    }
    ASSERT_EQ(skyCameras.size(), 2U);
    // Camera arguments: eye, target, up. The first frame still looks and
    // steps along the old +z; the second along the heading of 90 degrees, +x.
    EXPECT_FLOAT_EQ(static_cast<float>(skyCameras[0]->args[2]), -99.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(skyCameras[0]->args[5]), -98.0f);
    EXPECT_NEAR(skyCameras[1]->args[0], 1.0, 1e-5);
    EXPECT_NEAR(skyCameras[1]->args[3], 2.0, 1e-5);
    EXPECT_NEAR(skyCameras[1]->args[5], -99.0, 1e-4);
}

TEST_F(MainLoopTest, MeasuresTheFrameTime) {
    BeginPlay();
    KitTestSetKeyScript(std::vector<KitKeySet>(30, kNone));
    RunMainLoop();
    // Virtual 60 Hz frames are 16 or 17 ms apart.
    EXPECT_TRUE(GameSession.measuredFps == 1000.0f / 16 || GameSession.measuredFps == 1000.0f / 17)
        << GameSession.measuredFps;
    EXPECT_EQ(GameSession.frameCounter, 30U);
}

TEST(GameProgramTest, ResultIsZeroWhenTheWindowClosesAndMinusOneWithoutAWindow) {
    GameSession = GameSessionTable{};
    KitTestSetModes(KitTestHeadless());
    KitTestSetKeyScript({kNone, kNone, kNone});
    EXPECT_EQ(RunGame(), 0);
    // Three passes of the title screen; the pass that finds the window
    // closed ends in the front end, drawing nothing more.
    EXPECT_EQ(GameSession.frameCounter, 3U);

    // A display the platform cannot open: KitInit fails and nothing runs.
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    GameSession = GameSessionTable{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(), -1);
    const std::string message = testing::internal::GetCapturedStderr();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(GameSession.frameCounter, 0U);
    EXPECT_NE(message.find("cannot open a window"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;

    // No display at all: SDL falls back to a driver whose window nobody
    // sees. Which one it falls back to depends on the machine (one with a
    // GPU and no desktop may open KMS/DRM instead), so the test names the
    // fallback through SDL's hint, which the game cannot tell from SDL's own
    // choice: only SDL_VIDEODRIVER in the environment asks for one on
    // purpose.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = driver != nullptr ? driver : "";
    unsetenv("SDL_VIDEODRIVER");
    for (const char* fallback : {"offscreen", "dummy"}) {
        SCOPED_TRACE(fallback);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, fallback);
        testing::internal::CaptureStderr();
        const int started = KitInit();
        const std::string noDisplay = testing::internal::GetCapturedStderr();
        if (started == 0) {
            KitShutdown();
        }
        EXPECT_EQ(started, -1);
        EXPECT_EQ(noDisplay.rfind("shooting3d: no display", 0), 0U) << noDisplay;
        EXPECT_EQ(std::count(noDisplay.begin(), noDisplay.end(), '\n'), 1) << noDisplay;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!savedDriver.empty()) {
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    }
}

// The program's --replay: a recording watched through the viewer, as the
// title's list and the attract demo do, takes the same input a pump as the
// simulator that recorded it, so it plays to its end without a desync and
// the run then goes on to the title.
TEST(GameProgramTest, WatchesRecordingsToTheirEndWithoutADesync) {
    for (const char* name : {"hard.replay", "hard_lost.replay"}) {
        SCOPED_TRACE(name);
        GameSession = GameSessionTable{};
        KitTestSetModes(KitTestHeadless());
        // The title's first frames, then the recording's own input.
        KitTestSetKeyScript({kNone, kNone, kNone});
        int ticks = 0;
        KitTestOnTick([&ticks](int tick) { ticks = tick; });
        CommandLine line;
        line.replayPath = std::string(TEST_DATA_DIR) + "/../replays/" + name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(line), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const ReplayParse parsed = LoadReplayFile(line.replayPath);
        ASSERT_EQ(parsed.error, "");
        EXPECT_GE(ticks, parsed.replay.frames);
    }
}

// Space pauses a replay being watched: the picture it holds carries the
// pause's mark, and once running again the plain mark is back.
TEST(GameProgramTest, APausedReplayShowsItIsPaused) {
    GameSession = GameSessionTable{};
    KitTestSetModes(KitTestHeadless());
    const KitKeySet esc = KitKeyBit(KitKey::Escape);
    KitTestSetKeyScript({kNone, kNone, kNone, kNone, kNone, kSpace, kNone, kNone, kSpace, kNone, kNone, esc, kNone});
    KitTestRecord(true);
    CommandLine line;
    line.replayPath = std::string(TEST_DATA_DIR) + "/../replays/hard.replay";
    EXPECT_EQ(RunGame(line), 0);
    std::vector<std::string> marks;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitDrawText" && op.text.rfind("REPLAY", 0) == 0 && (marks.empty() || marks.back() != op.text)) {
            marks.push_back(op.text);
        }
    }
    KitTestRecord(false);
    KitTestClearOps();
    EXPECT_EQ(marks, (std::vector<std::string>{"REPLAY", "REPLAY  一時停止中", "REPLAY"}));
}

// A --replay that cannot be played is named on stderr with the file in
// quotes and the reason after them, and the run goes on to the title.
TEST(GameProgramTest, AReplayThatCannotBePlayedIsNamedAndTheTitleFollows) {
    const std::string path = TestTempPath("shooting3d_not_a.replay").string();
    std::ofstream(path) << "shooting3d save game\n";
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {{path, "not a replay of this game"}, {path + ".missing", "no such file"}};
    for (const Case& c : cases) {
        GameSession = GameSessionTable{};
        KitTestSetModes(KitTestHeadless());
        KitTestSetKeyScript({kNone, kNone, kNone});
        CommandLine line;
        line.replayPath = c.path;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(line), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "shooting3d: cannot play the replay \"" + c.path + "\": " + c.why + "\n");
    }
    std::filesystem::remove(path);
}

}  // namespace
