// The HUD drawn through real OpenGL offscreen and read back: the bars at
// their rows in their colours, and the reticle where the aim point projects.

#include <optional>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/hud.h"
#include "platform/kit_test.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "tests/platform/render_frame.h"

namespace {

using render_frame::Frame;
using render_frame::Near;
using render_frame::Rgb;

class HudRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        CameraRig = CameraRigTable{};
        PlayerShip = PlayerShipTable{};
        BossUnit = BossUnitTable{};
        ResultTally = ResultTallyTable{};
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);

        PlayerShip.position = MakeVec3(0, 500, 0);
        PlayerShip.forward = MakeVec3(0, 0, 1);
        PlayerShip.hitPoints = 50;
        PlayerShip.maxHitPoints = 100;
        PlayerShip.chargeGauge = 350;
        GameSession.hpBarWidth = 600;
        BossUnit.state[0] = 1;
        BossUnit.hitPoints[0] = 250;
        BossUnit.maxHitPoints[0] = 1000;
        BossUnit.barWidth[0] = 400;
        // Every highlight band lies off its bar in this frame.
        GameSession.frameCounter = 30;
    }
    void TearDown() override { KitShutdown(); }

    // The HUD over a black frame, seen from the chase view.
    void Draw() {
        KitClearScreen();
        const Vec3 eye = MakeVec3(0, 800, -700);
        KitSetCamera(eye, AddVec3(eye, VecFromAngles(0, 110, 1)), VecFromAngles(0, 20, 1));
        DrawHud();
        frame_.emplace();
        ASSERT_EQ(frame_->Pixels().size(), 640U * 480U * 3U);
    }

    void ExpectColour(int x, int y, Rgb expected) const {
        EXPECT_TRUE(Near(frame_->At(x, y), expected)) << "at " << x << ", " << y;
    }

    std::optional<Frame> frame_;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

TEST_F(HudRenderTest, BarsSitOnTheirRowsInTheirColours) {
    Draw();
    // Player: frame rows 450..469, blue body to 318 (half the hit points),
    // the lagging white segment from there to 620, light top and bottom
    // edges.
    for (const int x : {150, 300, 500}) {
        ExpectColour(x, 449, kBlack);
        ExpectColour(x, 450, kWhite);
        ExpectColour(x, 469, kWhite);
        ExpectColour(x, 470, kBlack);
    }
    ExpectColour(150, 460, {0, 0, 255});
    ExpectColour(150, 452, {150, 150, 255});
    ExpectColour(150, 467, {150, 150, 255});
    ExpectColour(400, 460, kWhite);

    // Gauge, rows 430..444: three bright segments to 80, the dark part of
    // the fourth to 90, grey separators every 20 pixels, empty beyond.
    ExpectColour(50, 437, {50, 50, 255});
    ExpectColour(85, 437, {0, 0, 150});
    ExpectColour(160, 437, {155, 155, 155});
    ExpectColour(150, 437, kBlack);
    ExpectColour(150, 430, kWhite);
    ExpectColour(150, 444, kWhite);
    ExpectColour(150, 445, kBlack);
    ExpectColour(150, 429, kBlack);

    // Boss, rows 20..39: red body to 168 (a quarter), its lagging white
    // segment to 420.
    ExpectColour(100, 30, {255, 0, 0});
    ExpectColour(300, 30, kWhite);
    ExpectColour(500, 30, kBlack);
    ExpectColour(500, 20, kWhite);
    ExpectColour(500, 39, kWhite);
    ExpectColour(500, 19, kBlack);
    ExpectColour(500, 40, kBlack);
}

TEST_F(HudRenderTest, LaggingSegmentShrinksTowardTheBar) {
    Draw();
    Draw();
    // 600, then 500: the white segment now ends at 520.
    ExpectColour(510, 460, kWhite);
    ExpectColour(530, 460, kBlack);
}

TEST_F(HudRenderTest, ReticleCrossIsGreenWhereTheAimPointProjects) {
    Draw();
    const Vec3 aim = KitWorldToScreen(MakeVec3(0, 500, 1500));
    const int cx = static_cast<int>(aim.x);
    const int cy = static_cast<int>(aim.y);
    const Rgb green{0, 255, 0};
    ExpectColour(cx - 15, cy, green);
    ExpectColour(cx + 15, cy, green);
    ExpectColour(cx, cy - 15, green);
    ExpectColour(cx, cy + 15, green);
    // A gap in the middle, and no brackets without a lock.
    ExpectColour(cx, cy, kBlack);
    ExpectColour(cx - 20, cy - 20, kBlack);

    KitTestSetKeyScript({KitKeyBit(KitKey::X)});
    KitPumpMessages();
    Draw();
    ExpectColour(cx - 20, cy - 20, green);
    ExpectColour(cx + 20, cy + 5, green);
}

}  // namespace
