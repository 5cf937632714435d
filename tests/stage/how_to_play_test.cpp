#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "platform/kit_test.h"
#include "stage/how_to_play.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "tests/app/new_game_fixture.h"

namespace {

using Flags = std::array<std::int32_t, 4>;
using Program = std::array<std::int32_t, 10>;

constexpr KitKeySet kNone = 0;
constexpr KitKeySet kUp = KitKeyBit(KitKey::Up);
constexpr KitKeySet kDown = KitKeyBit(KitKey::Down);
constexpr KitKeySet kLeft = KitKeyBit(KitKey::Left);
constexpr KitKeySet kRight = KitKeyBit(KitKey::Right);
constexpr KitKeySet kShift = KitKeyBit(KitKey::LeftShift);
constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
constexpr KitKeySet kX = KitKeyBit(KitKey::X);
constexpr KitKeySet kArrows = kUp | kDown | kLeft | kRight;
// Every play key but Space, which would pause.
constexpr KitKeySet kAllPlayKeys = kArrows | kShift | kZ | kX;

Flags TutorialFlags() {
    const auto& f = GameSession.tutorialFlags;
    return {f[0], f[1], f[2], f[3]};
}

Program Row(const std::int32_t (&row)[10]) {
    Program p{};
    for (int i = 0; i < 10; ++i) {
        p[static_cast<std::size_t>(i)] = row[i];
    }
    return p;
}

// Puts the sequence on the first pass of a page as the previous page's step
// on leaves it: flags clear, and the clock already 1, because the game
// update counted the stepping pass after the step had zeroed it.
void EnterPage(std::int32_t phase) {
    GameSession.phase = phase;
    GameSession.phaseFrames = 1;
    for (std::int32_t& flag : GameSession.tutorialFlags) {
        flag = 0;
    }
}

// The tables after one pass of the main loop.
struct Sample {
    std::int32_t phase;
    std::uint32_t phaseFrames;
    std::int32_t stageFrames;
    std::uint16_t stage;
    Flags flags;
    Vec3 ship;
    std::int32_t shipHitPoints;
    Vec3 eye;
    Vec3 goalEye;
    float goalYaw;
    float goalPitch;
    float skyYaw;
    float skyPitch;
    Vec3 skyOffset;
    std::int32_t nextEnemySlot;
};

Sample TakeSample() {
    const CameraRigTable& rig = CameraRig;
    return {GameSession.phase,  GameSession.phaseFrames, GameSession.stageFrames, GameSession.stage,
            TutorialFlags(),    PlayerShip.position,     PlayerShip.hitPoints,    rig.eye,
            rig.goalEye,        rig.goalYaw,             rig.goalPitch,           rig.skyYaw,
            rig.skyPitch,       rig.skyOffset,           Enemy.nextSlot};
}

// A game on Normal started as the loading screen starts it, then played
// through the real main loop on scripted keys, sampled after every pass.
class HowToPlayLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        CameraRig = CameraRigTable{};
        PlayerShip = PlayerShipTable{};
        Enemy = EnemyTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(StartUp(), 0);
        GameSession.stage = 1;
        ResetNewGame();
        GameSession.phase = -1;
        KitTestOnTick([this](int) { samples_.push_back(TakeSample()); });
    }
    void TearDown() override { KitShutdown(); }

    // One pass per key set; the samples of those passes.
    const std::vector<Sample>& Play(std::vector<KitKeySet> keys) {
        samples_.clear();
        KitTestSetKeyScript(std::move(keys));
        RunMainLoop();
        return samples_;
    }

    template <typename KeysOfPass>
    const std::vector<Sample>& Play(int passes, KeysOfPass keysOfPass) {
        std::vector<KitKeySet> keys;
        for (int pass = 0; pass < passes; ++pass) {
            keys.push_back(keysOfPass(pass));
        }
        return Play(std::move(keys));
    }

    std::vector<Sample> samples_;
};

// Pages stepped on by the clock alone, by the keys alone, or by both.
TEST_F(HowToPlayLoopTest, EachPageStepsOnWhenItsClockAndKeysAllowIt) {
    constexpr int kNever = 0;
    constexpr int kWatched = 420;  // passes watched for a page that never ends
    struct Case {
        const char* what;
        std::int32_t phase;
        KitKeySet (*keys)(int pass);
        int passes;  // passes in the page, the last one stepping on; kNever
    };
    const Case cases[] = {
        {"title, keys ignored", -1, [](int) { return kAllPlayKeys; }, 121},
        {"moving, nothing pressed", -2, [](int) { return kNone; }, 181},
        {"moving, three arrows only", -2, [](int) { return kUp | kDown | kRight; }, 181},
        {"moving, all four arrows at once", -2, [](int) { return kArrows; }, 1},
        {"moving, one arrow after another", -2,
         [](int p) { return p == 0 ? kUp : p == 10 ? kDown : p == 20 ? kRight : p == 30 ? kLeft : kNone; }, 31},
        {"slow movement, Shift held", -3, [](int) { return kShift; }, 181},
        {"slow movement, Shift tapped at once", -3, [](int p) { return p == 0 ? kShift : kNone; }, 181},
        {"slow movement, Shift first pressed late", -3, [](int p) { return p == 250 ? kShift : kNone; }, 251},
        {"slow movement, never Shift", -3, [](int) { return kArrows | kZ; }, kNever},
        {"firing, Z held", -4, [](int) { return kZ; }, 301},
        {"firing, Z first pressed late", -4, [](int p) { return p == 400 ? kZ : kNone; }, 401},
        {"firing, never Z", -4, [](int) { return kArrows | kShift | kX; }, kNever},
        {"enemies fire", -5, [](int) { return kNone; }, 301},
        {"target marks", -6, [](int) { return kZ; }, 301},
        {"grazing and the core", -7, [](int) { return kNone; }, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNewGame();
        EnterPage(c.phase);
        const int passes = c.passes == kNever ? kWatched : c.passes;
        const std::vector<Sample>& s = Play(passes, c.keys);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(passes));
        for (int pass = 0; pass + 1 < passes; ++pass) {
            ASSERT_EQ(s[static_cast<std::size_t>(pass)].phase, c.phase) << "pass " << pass;
        }
        if (c.passes == kNever) {
            EXPECT_EQ(s.back().phase, c.phase);
            continue;
        }
        // The next page starts with its clock run once and no flag set.
        EXPECT_EQ(s.back().phase, c.phase - 1);
        EXPECT_EQ(s.back().phaseFrames, 1U);
        EXPECT_EQ(s.back().flags, (Flags{0, 0, 0, 0}));
    }
}

// Only the keys a page teaches count, and a flag stays set once the key is
// let go.
TEST_F(HowToPlayLoopTest, PagesFlagTheKeysTheyTeach) {
    struct Case {
        std::int32_t phase;
        KitKeySet keys;
        Flags flags;
    };
    const Case cases[] = {
        {-2, kUp, {1, 0, 0, 0}},          {-2, kDown, {0, 1, 0, 0}},
        {-2, kRight, {0, 0, 1, 0}},       {-2, kLeft, {0, 0, 0, 1}},
        {-2, kUp | kLeft, {1, 0, 0, 1}},  {-2, kShift | kZ | kX, {0, 0, 0, 0}},
        {-3, kShift, {1, 0, 0, 0}},       {-3, kArrows | kZ | kX, {0, 0, 0, 0}},
        // [1]: the target has been spawned.
        {-4, kZ, {1, 1, 0, 0}},           {-4, kArrows | kShift | kX, {0, 1, 0, 0}},
        {-1, kAllPlayKeys, {0, 0, 0, 0}}, {-6, kAllPlayKeys, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " keys " << c.keys);
        ResetNewGame();
        EnterPage(c.phase);
        // Pressed for two passes, then let go for three.
        const std::vector<Sample>& s = Play({c.keys, c.keys, kNone, kNone, kNone});
        EXPECT_EQ(s.front().flags, c.flags);
        EXPECT_EQ(s.back().flags, c.flags);
        EXPECT_EQ(s.back().phase, c.phase);
    }
}

// The whole sequence from a new game's clock of 0, each page satisfied as
// early as it allows: the step ons come at the expected passes, only the
// two targets are ever spawned, and the stage script (whose waves start in
// phase 0) never runs before.
TEST_F(HowToPlayLoopTest, RunsFromTheTitleIntoPhaseZeroWithoutTheScript) {
    constexpr int kPasses = 122 + 1 + 181 + 301 * 5;
    const std::vector<Sample>& s = Play(kPasses, [](int) { return kArrows | kShift | kZ; });
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kPasses));

    std::vector<std::pair<int, std::int32_t>> changes;  // pass, phase after it
    std::int32_t phase = -1;
    for (int pass = 0; pass < kPasses; ++pass) {
        const Sample& now = s[static_cast<std::size_t>(pass)];
        if (now.phase != phase) {
            phase = now.phase;
            changes.emplace_back(pass, phase);
        }
        EXPECT_EQ(now.stage, 1) << "pass " << pass;
        if (now.phase < 0) {
            EXPECT_LE(now.nextEnemySlot, 2) << "pass " << pass;
            EXPECT_EQ(now.goalPitch, -30.0f) << "pass " << pass;
        }
    }
    const std::vector<std::pair<int, std::int32_t>> expected = {
        {121, -2}, {122, -3}, {303, -4}, {604, -5}, {905, -6}, {1206, -7}, {1507, -8}, {1808, 0},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(s.back().nextEnemySlot, 2);
}

TEST_F(HowToPlayLoopTest, TheGoalPageFlowsIntoPhaseZeroWithTheFighterRefilled) {
    EnterPage(-8);
    PlayerShip.hitPoints = 1;
    GameSession.tutorialFlags[2] = 1;  // left over; the step on clears it
    const std::vector<Sample>& s = Play(301, [](int) { return kNone; });
    ASSERT_EQ(s.size(), 301U);
    const Sample& before = s[299];
    EXPECT_EQ(before.phase, -8);
    EXPECT_EQ(before.shipHitPoints, 1);
    EXPECT_EQ(before.goalPitch, -30.0f);

    const Sample& after = s[300];
    EXPECT_EQ(after.phase, 0);
    EXPECT_EQ(after.shipHitPoints, PlayerShip.maxHitPoints);
    EXPECT_EQ(PlayerShip.maxHitPoints, 100);
    EXPECT_EQ(after.flags, (Flags{0, 0, 0, 0}));
    // Phase 0 of the script ran in that same pass: its chase camera and
    // level sky replaced the page's, and its clock has run once.
    EXPECT_EQ(after.goalPitch, -20.0f);
    EXPECT_EQ(after.skyPitch, 0.0f);
    EXPECT_EQ(after.phaseFrames, 1U);
}

// The pages look down on the fighter from above and behind, following it;
// the sky drifts one unit a stage frame from wherever the eye has eased to.
TEST_F(HowToPlayLoopTest, CameraGoalFollowsTheFighterEveryFrame) {
    EnterPage(-6);
    CameraRig.goalYaw = 45;
    CameraRig.skyYaw = 90;
    CameraRig.skyPitch = 10;
    const std::vector<Sample>& s = Play(40, [](int p) { return p < 25 ? kRight | kUp : kLeft; });
    Vec3 eyeBefore = MakeVec3(0, 500, 0);  // as the new game placed it
    for (std::size_t pass = 0; pass < s.size(); ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const Sample& now = s[pass];
        const Vec3 p = now.ship;
        ExpectNear(now.goalEye, MakeVec3(p.x * 2 / 3, p.y * 2 / 3 + 800, -700));
        EXPECT_EQ(now.goalYaw, 0.0f);
        EXPECT_EQ(now.goalPitch, -30.0f);
        EXPECT_EQ(now.skyYaw, 0.0f);
        EXPECT_EQ(now.skyPitch, -30.0f);
        // The stage clock has run once since the page read it.
        ExpectNear(now.skyOffset, AddVec3(MakeVec3(0, 500, static_cast<float>(now.stageFrames - 1)), eyeBefore));
        eyeBefore = now.eye;
    }
    // The fighter did move, right and up, then back left.
    EXPECT_GT(s[24].ship.x, 200.0f);
    EXPECT_GT(s[24].ship.y, 700.0f);
    EXPECT_LT(s.back().ship.x, s[24].ship.x);
}

// The enemies-fire page's target cannot be worn down while the page lasts;
// the firing page's can.
TEST_F(HowToPlayLoopTest, OnlyTheEnemiesFireTargetIsKeptAtTenThousandHitPoints) {
    struct Case {
        std::int32_t phase;
        std::int32_t hitPointsNextPass;
    };
    for (const Case c : {Case{-4, 1}, Case{-5, 10000}}) {
        SCOPED_TRACE(c.phase);
        ResetNewGame();
        EnterPage(c.phase);
        Play(3, [](int) { return kNone; });
        const int slot = 0;  // the new game's first spawn
        ASSERT_EQ(Enemy.nextSlot, 1);
        Enemy.hitPoints[slot] = 1;  // as if shot down to its last point
        Play(1, [](int) { return kNone; });
        EXPECT_EQ(Enemy.hitPoints[slot], c.hitPointsNextPass);
    }
}

// The sequence's step on its own, called as the game update calls it.
class HowToPlayStepTest : public NewGameFixture {
protected:
    void SetUp() override {
        CameraRig = CameraRigTable{};
        NewGameFixture::SetUp();
    }
};

TEST_F(HowToPlayStepTest, FiringPagesSpawnOneTargetOnTheirFirstFrame) {
    struct Case {
        std::int32_t phase;
        std::int32_t attack;
        std::int32_t hitPoints;
        Flags flags;  // after the first frame
    };
    constexpr int kSlot = 42;
    const Case cases[] = {
        {-4, 0, 3, {0, 1, 0, 0}},
        // [0] remembers the target's slot.
        {-5, 1, 10000, {kSlot, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        ResetNewGame();
        EnterPage(c.phase);
        Enemy.nextSlot = kSlot;
        // A previous occupant's programs: the target's must not inherit them.
        for (int i = 0; i < 10; ++i) {
            Enemy.moveProgram[kSlot][i] = 7;
            Enemy.attackProgram[kSlot][i] = 7;
            Enemy.attackLength[kSlot][i] = 7;
        }
        RunHowToPlay();
        EXPECT_EQ(Enemy.nextSlot, kSlot + 1);
        EXPECT_EQ(Enemy.kind[kSlot], 0);
        EXPECT_EQ(Enemy.hitPoints[kSlot], c.hitPoints);
        ExpectNear(Enemy.position[kSlot], MakeVec3(5000, 500, 1500));
        EXPECT_EQ(Row(Enemy.moveProgram[kSlot]), (Program{0, 2, 2, 4}));
        EXPECT_EQ(Row(Enemy.attackProgram[kSlot]), (Program{c.attack}));
        EXPECT_EQ(Row(Enemy.attackLength[kSlot]), (Program{60}));
        EXPECT_EQ(TutorialFlags(), c.flags);
        for (int frame = 1; frame < 100; ++frame) {
            GameSession.phaseFrames += 1;
            RunHowToPlay();
        }
        EXPECT_EQ(Enemy.nextSlot, kSlot + 1) << "spawned again";
        EXPECT_EQ(GameSession.phase, c.phase);
    }
}

// Phases the sequence has no page for: it leaves everything alone.
TEST_F(HowToPlayStepTest, DoesNothingOutsideItsPages) {
    for (const std::int32_t phase : {-9, -1000, std::numeric_limits<std::int32_t>::min(), 0, 5}) {
        SCOPED_TRACE(phase);
        EnterPage(phase);
        GameSession.phaseFrames = 5000;
        GameSession.tutorialFlags[0] = 1;
        CameraRig.goalPitch = 12;
        CameraRig.skyPitch = 34;
        RunHowToPlay();
        EXPECT_EQ(GameSession.phase, phase);
        EXPECT_EQ(GameSession.phaseFrames, 5000U);
        EXPECT_EQ(TutorialFlags(), (Flags{1, 0, 0, 0}));
        EXPECT_EQ(CameraRig.goalPitch, 12.0f);
        EXPECT_EQ(CameraRig.skyPitch, 34.0f);
        EXPECT_EQ(Enemy.nextSlot, 0);
    }
}

}  // namespace
