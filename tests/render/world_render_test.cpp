// The world drawn through real OpenGL offscreen and read back: the fighter
// and its exhaust from the chase camera, gun-shot glows and muzzle flashes.

#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/hud.h"
#include "platform/kit_test.h"
#include "render/world.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "tests/platform/render_frame.h"
#include "tests/render/world_media.h"

namespace {

using render_frame::Frame;
using render_frame::Rgb;

class WorldRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        CameraRig = CameraRigTable{};
        PlayerShip = PlayerShipTable{};
        PlayerShot = PlayerShotTable{};
        Enemy = EnemyTable{};
        EnemyBullet = EnemyBulletTable{};
        BossUnit = BossUnitTable{};
        for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
            for (int& life : ParticleGroups.life[group]) {
                life = 0;
            }
        }
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);
        ASSERT_NO_FATAL_FAILURE(LoadWorldMedia());

        // The fighter as a game starts it, its guns quiet.
        PlayerShip.position = MakeVec3(0, 500, 0);
        PlayerShip.forward = MakeVec3(0, 0, 1);
        PlayerShip.up = MakeVec3(0, 1, 0);
        PlayerShip.gunMuzzles[0] = MakeVec3(-20, 500, 100);
        PlayerShip.gunMuzzles[1] = MakeVec3(20, 500, 100);
        PlayerShip.muzzleFlash[0] = 10;
        PlayerShip.muzzleFlash[1] = 10;
        PlayerShip.hitPoints = 100;
        PlayerShip.maxHitPoints = 100;
        PlayerShot.speedByType[0] = 170;
        GameSession.hpBarWidth = 600;
    }
    void TearDown() override {
        KitShutdown();
        fighterModel = -1;
    }

    // One frame from the chase view the stage settles into: 700 units
    // behind and 300 above the ship, looking 20 degrees down.
    void Draw() {
        KitClearScreen();
        const Vec3 eye = MakeVec3(0, 800, -700);
        KitSetCamera(eye, AddVec3(eye, VecFromAngles(0, 110, 1)), VecFromAngles(0, 20, 1));
        DrawWorld();
        DrawHud();
        frame_.emplace();
        ASSERT_EQ(frame_->Pixels().size(), 640U * 480U * 3U);
    }

    Rgb At(int x, int y) const { return frame_->At(x, y); }

    // The brightest pixel (by channel sum) within `radius` of p's projection.
    Rgb BrightestNear(Vec3 p, int radius) const {
        const Vec3 s = KitWorldToScreen(p);
        Rgb best{0, 0, 0};
        for (int y = static_cast<int>(s.y) - radius; y <= static_cast<int>(s.y) + radius; ++y) {
            for (int x = static_cast<int>(s.x) - radius; x <= static_cast<int>(s.x) + radius; ++x) {
                if (x >= 0 && x < 640 && y >= 0 && y < 480) {
                    const Rgb c = At(x, y);
                    if (c.r + c.g + c.b > best.r + best.g + best.b) {
                        best = c;
                    }
                }
            }
        }
        return best;
    }

    template <typename Predicate>
    bool AnyNear(Vec3 p, int radius, Predicate predicate) const {
        const Vec3 s = KitWorldToScreen(p);
        for (int y = static_cast<int>(s.y) - radius; y <= static_cast<int>(s.y) + radius; ++y) {
            for (int x = static_cast<int>(s.x) - radius; x <= static_cast<int>(s.x) + radius; ++x) {
                if (x >= 0 && x < 640 && y >= 0 && y < 480 && predicate(At(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }

    static int Sum(Rgb c) { return c.r + c.g + c.b; }

    std::optional<Frame> frame_;
};

TEST_F(WorldRenderTest, FighterSitsWhereTheCameraPutsItWithItsExhaustBehind) {
    Draw();
    const Vec3 centre = KitWorldToScreen(PlayerShip.position);
    // About 180 units of wingspan 760 units away: some 100 pixels across,
    // centred on the ship's projection.
    int left = 640;
    int right = -1;
    for (int y = static_cast<int>(centre.y) - 15; y <= static_cast<int>(centre.y) + 15; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (Sum(At(x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, centre.x, 6);
    EXPECT_GT(right - left, 70);
    EXPECT_LT(right - left, 140);
    EXPECT_GT(Sum(BrightestNear(PlayerShip.position, 4)), 150);

    // The flames leave both engines, 65 units to either side: white hot
    // where the puffs pile up, blue at the edges.
    for (const float side : {-65.0f, 65.0f}) {
        const Vec3 flame = MakeVec3(side, 500, -120);
        EXPECT_GT(Sum(BrightestNear(flame, 4)), 600) << side;
        EXPECT_TRUE(AnyNear(flame, 10, [](Rgb c) { return c.b > c.r + 40 && c.b > 150; })) << side;
    }
    // Nothing beyond the wing tips.
    EXPECT_EQ(Sum(BrightestNear(MakeVec3(200, 500, 0), 4)), 0);
}

TEST_F(WorldRenderTest, LostFighterVanishesWithItsExhaustButItsGunsStillFlash) {
    PlayerShip.hitPoints = 0;
    Draw();
    EXPECT_EQ(Sum(BrightestNear(PlayerShip.position, 40)), 0);
    EXPECT_EQ(Sum(BrightestNear(MakeVec3(65, 500, -120), 10)), 0);

    // Two frames after the guns fired: flashes of 25 units at 175 / 255.
    PlayerShip.muzzleFlash[0] = 2;
    PlayerShip.muzzleFlash[1] = 2;
    Draw();
    for (int m = 0; m < 2; ++m) {
        EXPECT_GT(Sum(BrightestNear(PlayerShip.gunMuzzles[m], 3)), 200) << m;
    }
    EXPECT_EQ(Sum(BrightestNear(PlayerShip.position, 4)), 0);
}

TEST_F(WorldRenderTest, GunShotGlowsTrailBehindTheShot) {
    PlayerShot.life[0] = 10;
    PlayerShot.type[0] = 0;
    PlayerShot.position[0] = MakeVec3(300, 500, 1200);
    PlayerShot.direction[0] = MakeVec3(0, 0, 1);
    Draw();
    // Yellow white along the 68 units behind the shot, nothing ahead of it.
    for (const float z : {1183.0f, 1149.0f, 1132.0f}) {
        const Rgb glow = BrightestNear(MakeVec3(300, 500, z), 1);
        EXPECT_GT(glow.r, 120) << z;
        EXPECT_GT(glow.g, 120) << z;
        EXPECT_LT(glow.b, glow.r) << z;
    }
    EXPECT_EQ(Sum(BrightestNear(MakeVec3(300, 500, 1400), 3)), 0);
}

}  // namespace
