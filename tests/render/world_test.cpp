#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "draw_trace.h"
#include "effects/particles.h"
#include "platform/kit_test.h"
#include "render/world.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/view_options.h"

namespace {

// Handles as this test names them; the headless kit records them.
constexpr int kGlow = 10;       // circle_g
constexpr int kSmallGlow = 11;  // circle_g_s
constexpr int kFlare = 12;      // circle_g2
constexpr int kFighter = 20;
constexpr int kEnemyModels[3] = {21, 22, 23};
constexpr int kBoss = 24;

constexpr double kPi = 3.14159;

void ExpectAt(const TracedDraw& billboard, Vec3 expected, double tolerance = 1e-3) {
    EXPECT_NEAR(billboard.op->args[kBbX], expected.x, tolerance);
    EXPECT_NEAR(billboard.op->args[kBbY], expected.y, tolerance);
    EXPECT_NEAR(billboard.op->args[kBbZ], expected.z, tolerance);
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        PlayerShip = PlayerShipTable{};
        PlayerShot = PlayerShotTable{};
        Enemy = EnemyTable{};
        EnemyBullet = EnemyBulletTable{};
        BossUnit = BossUnitTable{};
        for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
            ParticleGroups.nextSlot[group] = 0;
            for (int& life : ParticleGroups.life[group]) {
                life = 0;
            }
        }
        SwapHandles();
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        KitTestRecord(true);

        // The fighter as a game starts it, flying level along +z.
        PlayerShip.hitPoints = 100;
        PlayerShip.maxHitPoints = 100;
        PlayerShip.position = MakeVec3(0, 500, 0);
        PlayerShip.forward = MakeVec3(0, 0, 1);
        PlayerShip.up = MakeVec3(0, 1, 0);
        PlayerShip.gunMuzzles[0] = MakeVec3(-20, 500, 100);
        PlayerShip.gunMuzzles[1] = MakeVec3(20, 500, 100);
        PlayerShip.muzzleFlash[0] = 10;
        PlayerShip.muzzleFlash[1] = 10;
        PlayerShot.speedByType[0] = 170;
        PlayerShot.lifetimeByType[3] = 150;
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
        SwapHandles();
    }

    // The draws of one DrawWorld, with any state set since the last, valid
    // for the rest of the test.
    std::vector<TracedDraw> Frame() {
        DrawWorld();
        frames_.push_back(KitTestOps());
        KitTestClearOps();
        return TraceDraws(frames_.back());
    }

    const std::vector<KitOp>& LastFrameOps() const { return frames_.back(); }

    static std::vector<TracedDraw> WithImage(const std::vector<TracedDraw>& draws, int image) {
        std::vector<TracedDraw> found;
        for (const TracedDraw& d : DrawsNamed(draws, "KitDrawBillboard")) {
            if (d.op->args[kBbImage] == image) {
                found.push_back(d);
            }
        }
        return found;
    }

    static bool Drew(const std::vector<TracedDraw>& draws, const std::string& name, double firstArg) {
        for (const TracedDraw& d : DrawsNamed(draws, name)) {
            if (d.op->args[0] == firstArg) {
                return true;
            }
        }
        return false;
    }

private:
    // Exchanges the game's handles with the test's, and back.
    void SwapHandles() {
        std::swap(circleGImage, images_[0]);
        std::swap(circleGSImage, images_[1]);
        std::swap(circleG2Image, images_[2]);
        std::swap(fighterModel, models_[0]);
        for (int kind = 0; kind < 3; ++kind) {
            std::swap(enemyModels[kind], models_[1 + kind]);
        }
        std::swap(bossModels[0], models_[4]);
    }

    int images_[3] = {kGlow, kSmallGlow, kFlare};
    int models_[5] = {kFighter, kEnemyModels[0], kEnemyModels[1], kEnemyModels[2], kBoss};
    std::deque<std::vector<KitOp>> frames_;
};

// ---- sky --------------------------------------------------------------------

TEST_F(WorldTest, SkyOutsideStageOneDrawsNothingAndLeavesStateAndRandomAlone) {
    for (const int stage : {0, 2}) {
        GameSession.stage = static_cast<std::uint16_t>(stage);
        KitSeedRandom(77);
        KitTestClearOps();
        DrawSky();
        EXPECT_TRUE(KitTestOps().empty()) << "stage " << stage;
        const int after = KitRandom(1 << 30);
        KitSeedRandom(77);
        EXPECT_EQ(after, KitRandom(1 << 30));
    }
}

// The stars, as the sky's fixed pattern places them: a polar angle, then a
// heading, from the generator seeded with 0, on a sphere of 30000 round
// (0, 10000, 0).
std::vector<Vec3> StarPositions() {
    std::vector<Vec3> stars;
    KitSeedRandom(0);
    for (int i = 0; i < 500; ++i) {
        const auto polar = static_cast<float>(KitRandom(32768));
        const auto heading = static_cast<float>(KitRandom(32768));
        stars.push_back(AddVec3(VecFromAngles(heading, polar, 30000), MakeVec3(0, 10000, 0)));
    }
    return stars;
}

TEST_F(WorldTest, SkySetsItsStateAndDrawsTheSamePointsEveryFrame) {
    KitTestClearOps();
    DrawSky();
    const std::vector<KitOp> first = KitTestOps();
    ASSERT_GE(first.size(), 6U);
    const auto op = [](const std::string& name, std::vector<double> args) { return KitOp{name, std::move(args), ""}; };
    const std::vector<KitOp> opening = {op("KitSetDepthTest", {1}), op("KitSetBlend", {2, 255}),
                                        op("KitSetSampling", {0}), op("KitSetTint", {255, 255, 200})};
    for (std::size_t i = 0; i < opening.size(); ++i) {
        EXPECT_EQ(first[i].name, opening[i].name);
        EXPECT_EQ(first[i].args, opening[i].args);
    }
    EXPECT_EQ(first.back().name, "KitSetBlend");
    EXPECT_EQ(first.back().args, (std::vector<double>{0, 255}));
    std::size_t stars = 0;
    for (const KitOp& o : first) {
        if (o.name == "KitDrawPixel") {
            EXPECT_EQ(o.args[2], 0xFFFFC8);
            ++stars;
        }
    }
    EXPECT_GT(stars, 100U);

    KitRandom(5);
    KitTestClearOps();
    DrawSky();
    const std::vector<KitOp>& second = KitTestOps();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].args, first[i].args);
    }
}

// The stars are placed once, but the generator is left where placing them
// afresh from seed 0 leaves it, whatever it held before, in every frame.
TEST_F(WorldTest, SkyLeavesTheGeneratorAsIfItPlacedTheStarsAfresh) {
    StarPositions();
    const int expected = KitRandom(1 << 30);
    for (const std::uint32_t seed : {1U, 77U}) {
        KitSeedRandom(seed);
        DrawSky();
        EXPECT_EQ(KitRandom(1 << 30), expected) << seed;
    }
}

// Only stars whose projected depth lies strictly between 0 and 1 are drawn:
// not those behind the eye, nearer than the near plane, beyond the far
// plane, nor one exactly on it.
TEST_F(WorldTest, StarsOutsideTheDepthRangeAreNotDrawn) {
    const std::vector<Vec3> stars = StarPositions();
    struct Camera {
        Vec3 eye;
        Vec3 direction;
    };
    std::vector<Camera> cameras = {
        {MakeVec3(0, 10000, 0), MakeVec3(0, 0, 1)},       // in the middle: the near cap and the back are out
        {MakeVec3(0, 10000, -40000), MakeVec3(0, 0, 1)},  // the far half is beyond the far plane
        {MakeVec3(0, 10000, 29900), MakeVec3(0, 0, 1)},   // all behind or too near
    };
    // A camera 30000 units straight behind star 0, nudged until that star's
    // depth is exactly 1.
    const Vec3 star = stars[0];
    bool onFarPlane = false;
    for (int step = -64; step <= 64 && !onFarPlane; ++step) {
        const Vec3 eye = MakeVec3(star.x, star.y, star.z - 30000 + static_cast<float>(step) / 64);
        KitSetCamera(eye, AddVec3(eye, MakeVec3(0, 0, 1)), MakeVec3(0, 1, 0));
        if (KitWorldToScreen(star).z == 1.0f) {
            cameras.push_back({eye, MakeVec3(0, 0, 1)});
            onFarPlane = true;
        }
    }
    ASSERT_TRUE(onFarPlane);

    for (const Camera& camera : cameras) {
        SCOPED_TRACE(camera.eye.z);
        KitSetCamera(camera.eye, AddVec3(camera.eye, camera.direction), MakeVec3(0, 1, 0));
        std::vector<double> expected;
        for (const Vec3 p : stars) {
            const Vec3 s = KitWorldToScreen(p);
            if (s.z > 0 && s.z < 1) {
                expected.insert(expected.end(), {std::trunc(s.x), std::trunc(s.y)});
            }
        }
        KitTestClearOps();
        DrawSky();
        std::vector<double> drawn;
        for (const TracedDraw& d : DrawsNamed(TraceDraws(KitTestOps()), "KitDrawPixel")) {
            drawn.insert(drawn.end(), {d.op->args[0], d.op->args[1]});
        }
        EXPECT_EQ(drawn, expected);
    }
}

// ---- world ------------------------------------------------------------------

// A scene with one of everything DrawWorld draws, entered in a state no step
// sets, so that inheriting shows.
class WorldSceneTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        PlayerShip.roll = 30;
        PlayerShip.muzzleFlash[0] = 0;
        PlayerShip.muzzleFlash[1] = 3;
        const struct {
            int kind;
            int hitPoints;
        } enemies[] = {{0, 3}, {1, 15}, {2, 15}, {5, 1}, {0, 0}};
        for (int slot = 0; slot < 5; ++slot) {
            Enemy.kind[slot] = enemies[slot].kind;
            Enemy.hitPoints[slot] = enemies[slot].hitPoints;
            Enemy.position[slot] = MakeVec3(100.0f * static_cast<float>(slot), 200, 3000);
            Enemy.forward[slot] = MakeVec3(0, 0, -1);
            Enemy.up[slot] = MakeVec3(0, 1, 0);
        }
        BossUnit.state[0] = 1;
        BossUnit.position[0] = MakeVec3(0, 800, 6000);
        BossUnit.forward[0] = MakeVec3(0, 0, 1);
        PlayerShot.life[0] = 5;
        PlayerShot.type[0] = 0;
        PlayerShot.position[0] = MakeVec3(0, 500, 1000);
        PlayerShot.direction[0] = MakeVec3(0, 0, 1);
        PlayerShot.life[1] = 155;
        PlayerShot.type[1] = 2;
        PlayerShot.target[1] = 100;
        SpawnParticle(1, MakeVec3(0, 0, 5000), 120);
        EnemyBullet.alive[0] = 1;
        EnemyBullet.kind[0] = 0;
        EnemyBullet.size[0] = 40;
        EnemyBullet.alive[1] = 1;
        EnemyBullet.kind[1] = 3;
        EnemyBullet.size[1] = 40;

        KitSetDepthTest(0);
        KitSetBlend(kKitBlendAlpha, 9);
        KitSetTint(1, 2, 3);
        KitSetSampling(1);
        draws_ = Frame();
    }

    std::vector<TracedDraw> draws_;
};

TEST_F(WorldSceneTest, DrawsItsStepsInOrder) {
    // Runs of draws: operation and the model or image handle.
    struct Run {
        std::string name;
        double handle;
        int count;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    for (const TracedDraw& d : draws_) {
        const double handle = d.op->name == "KitDrawModel"       ? d.op->args[0]
                              : d.op->name == "KitDrawBillboard" ? d.op->args[kBbImage]
                                                                 : -1;
        if (!runs.empty() && runs.back().name == d.op->name && runs.back().handle == handle) {
            ++runs.back().count;
        } else {
            runs.push_back({d.op->name, handle, 1});
        }
    }
    const std::vector<Run> expected = {
        {"KitDrawModel", kFighter, 1},
        {"KitDrawModel", kEnemyModels[0], 1},
        {"KitDrawModel", kEnemyModels[1], 1},
        {"KitDrawBillboard", kGlow, 2},  // the kind-1 enemy's engines
        {"KitDrawModel", kEnemyModels[2], 1},
        {"KitDrawModel", kBoss, 1},
        {"KitDrawBillboard", kSmallGlow, 4},  // the gun shot
        {"KitDrawRect", -1, 1},               // the charge shot's target frame
        {"KitDrawBillboard", kFlare, 2},      // muzzle flashes
        {"KitDrawBillboard", kGlow, 30},      // the explosion particle
        // Exhaust, 2 engines x 15 puffs x 3, then the bullets: 3 + 1 + 5.
        {"KitDrawBillboard", kSmallGlow, 90 + 3 + 6},
    };
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i], expected[i]) << "run " << i << ": " << runs[i].name << " " << runs[i].handle << " x"
                                        << runs[i].count;
    }
}

TEST_F(WorldSceneTest, ModelsDrawOpaqueWithTheWarmTint) {
    const std::vector<TracedDraw> models = DrawsNamed(draws_, "KitDrawModel");
    ASSERT_EQ(models.size(), 5U);
    // The fighter draws in what the caller left (DrawSky's opaque warm white
    // in a real frame), with depth test on.
    EXPECT_EQ(models[0].depthTest, 1);
    EXPECT_EQ(models[0].blendMode, 1);
    EXPECT_EQ(models[0].blendAmount, 9);
    EXPECT_TRUE(TintIs(models[0], 1, 2, 3));
    // Enemies and the boss set it themselves, also after the kind-1 enemy's
    // additive engine glows.
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(models[i].depthTest, 1);
        EXPECT_EQ(models[i].blendMode, 0);
        EXPECT_EQ(models[i].blendAmount, 255);
        EXPECT_TRUE(TintIs(models[i], 255, 255, 200));
    }
    // The fighter's twist is its roll in radians.
    for (const KitOp& op : LastFrameOps()) {
        if (op.name == "KitSetModelRotation" && op.args[0] == kFighter) {
            EXPECT_NEAR(op.args[7], 30 * kPi / 180, 1e-6);
        }
    }
}

TEST_F(WorldSceneTest, EngineGlowsSitOnTheKindOnePods) {
    const std::vector<TracedDraw> glows = WithImage(draws_, kGlow);
    ASSERT_GE(glows.size(), 2U);
    // Enemy 1 at (100, 200, 3000) facing -z: 25 up, 90 ahead, and 45 to
    // either side along (forward.z, forward.y, forward.x) = (-1, 0, 0).
    ExpectAt(glows[0], MakeVec3(55, 225, 2910));
    ExpectAt(glows[1], MakeVec3(145, 225, 2910));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(glows[i].op->args[kBbSize], 30);
        EXPECT_EQ(glows[i].blendAmount, 255);
        EXPECT_TRUE(TintIs(glows[i], 255, 255, 255));
    }
}

TEST_F(WorldSceneTest, GunShotTrailsFourGlowsByTenthsOfItsFlight) {
    const std::vector<TracedDraw> glows = WithImage(draws_, kSmallGlow);
    ASSERT_GE(glows.size(), 4U);
    // As passed: the kit clamps the first two to (255, 255, 100) and
    // (255, 255, 75).
    const int tints[4][3] = {{320, 319, 100}, {257, 256, 75}, {193, 192, 50}, {129, 128, 25}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectAt(glows[k], MakeVec3(0, 500, 1000 - 17.0f * static_cast<float>(k + 1)));
        EXPECT_EQ(glows[k].op->args[kBbSize], 24);
        EXPECT_TRUE(TintIs(glows[k], tints[k][0], tints[k][1], tints[k][2]));
        EXPECT_EQ(glows[k].blendMode, 2);
        EXPECT_EQ(glows[k].blendAmount, 255);
        EXPECT_EQ(glows[k].depthTest, 1);
        EXPECT_EQ(glows[k].sampling, 0);
        const double angle = glows[k].op->args[kBbAngle];
        EXPECT_EQ(angle, std::trunc(angle));
        EXPECT_LE(angle, 32768);
    }
}

TEST_F(WorldSceneTest, MuzzleFlashesExhaustAndBulletsSetTheirOwnSampling) {
    const std::vector<TracedDraw> flashes = WithImage(draws_, kFlare);
    ASSERT_EQ(flashes.size(), 2U);
    EXPECT_EQ(flashes[0].sampling, 1);
    EXPECT_TRUE(TintIs(flashes[0], 255, 255, 255));
    const std::vector<TracedDraw> small = WithImage(draws_, kSmallGlow);
    ASSERT_EQ(small.size(), 4U + 90U + 9U);
    for (std::size_t i = 4; i < small.size(); ++i) {
        EXPECT_EQ(small[i].sampling, 0) << i;
        EXPECT_EQ(small[i].depthTest, 1) << i;
    }
}

// ---- charge-shot target frames ---------------------------------------------

TEST_F(WorldTest, ChargeShotTargetFrames) {
    Enemy.position[4] = MakeVec3(300, 600, 4000);
    BossUnit.position[2] = MakeVec3(-500, 900, 8000);
    struct Case {
        const char* what;
        int target;
        int enemyHitPoints;
        int type;
        int life;
        int blend;  // -1: no frame
        int half;   // pixels from the target's projection
    };
    const Case cases[] = {
        {"live enemy, just created", 4, 3, 2, 159, 200, 65},
        {"live enemy, held", 4, 3, 2, 150, 200, 20},
        {"in flight", 4, 3, 3, 90, 200, 20},
        {"destroyed enemy", 4, 0, 3, 90, 0, 20},
        {"boss unit, even one that is absent", 102, 0, 3, 151, 200, 25},
        {"no target", -1, 3, 2, 155, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy.hitPoints[4] = c.enemyHitPoints;
        PlayerShot.life[7] = c.life;
        PlayerShot.type[7] = c.type;
        PlayerShot.target[7] = c.target;
        const std::vector<TracedDraw> rects = DrawsNamed(Frame(), "KitDrawRect");
        if (c.blend < 0) {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        ASSERT_EQ(rects.size(), 1U);
        const Vec3 p = KitWorldToScreen(c.target < 100 ? Enemy.position[c.target] : BossUnit.position[c.target - 100]);
        const std::vector<double> expected = {std::trunc(p.x - static_cast<float>(c.half)),
                                              std::trunc(p.y - static_cast<float>(c.half)),
                                              std::trunc(p.x + static_cast<float>(c.half)),
                                              std::trunc(p.y + static_cast<float>(c.half)),
                                              0x00FF00,
                                              0};
        EXPECT_EQ(rects[0].op->args, expected);
        EXPECT_EQ(rects[0].blendMode, 2);
        EXPECT_EQ(rects[0].blendAmount, c.blend);
        EXPECT_TRUE(TintIs(rects[0], 255, 255, 255));
    }
}

// ---- muzzle flashes and a lost fighter --------------------------------------

TEST_F(WorldTest, MuzzleFlashFadesAndStopsAtTenFrames) {
    struct Case {
        int frames;  // since the muzzle fired
        bool drawn;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{6, true}, Case{7, true}, Case{9, true}, Case{10, false}}) {
        SCOPED_TRACE(c.frames);
        PlayerShip.muzzleFlash[0] = static_cast<std::int16_t>(c.frames);
        const std::vector<TracedDraw> flashes = WithImage(Frame(), kFlare);
        ASSERT_EQ(flashes.size(), c.drawn ? 1U : 0U);
        if (c.drawn) {
            ExpectAt(flashes[0], PlayerShip.gunMuzzles[0]);
            EXPECT_EQ(flashes[0].op->args[kBbSize], 10 * c.frames + 5);
            // Raw: the kit clamps 255 - 40 x 7 and beyond to 0.
            EXPECT_EQ(flashes[0].blendAmount, 255 - 40 * c.frames);
            EXPECT_EQ(flashes[0].blendMode, 2);
        }
    }
}

// With fewer flashes chosen, the flash lights up faintly as the gun fires;
// once it has faded below that it fades on as before.
TEST_F(WorldTest, FewerFlashesDimsTheMuzzleFlashAsTheGunFires) {
    struct Case {
        int frames;  // since the muzzle fired
        bool dimmed;
    };
    for (const Case c : {Case{0, true}, Case{6, false}}) {
        SCOPED_TRACE(c.frames);
        PlayerShip.muzzleFlash[0] = static_cast<std::int16_t>(c.frames);
        const std::vector<TracedDraw> standard = WithImage(Frame(), kFlare);
        ViewOptions.reduceFlashes = true;
        const std::vector<TracedDraw> fewer = WithImage(Frame(), kFlare);
        ViewOptions = ViewOptionsTable{};
        ASSERT_EQ(standard.size(), 1U);
        ASSERT_EQ(fewer.size(), 1U);
        EXPECT_EQ(fewer[0].op->args, standard[0].op->args);
        if (c.dimmed) {
            EXPECT_LT(fewer[0].blendAmount, standard[0].blendAmount / 2);
        } else {
            EXPECT_EQ(fewer[0].blendAmount, standard[0].blendAmount);
        }
    }
}

TEST_F(WorldTest, LostFighterHasNoModelNorExhaustButItsGunsStillFlash) {
    PlayerShip.muzzleFlash[0] = 2;
    PlayerShip.muzzleFlash[1] = 3;
    struct Case {
        int hitPoints;
        bool flying;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.hitPoints);
        PlayerShip.hitPoints = c.hitPoints;
        const std::vector<TracedDraw> draws = Frame();
        EXPECT_EQ(Drew(draws, "KitDrawModel", kFighter), c.flying);
        EXPECT_EQ(WithImage(draws, kSmallGlow).size(), c.flying ? 90U : 0U);
        EXPECT_EQ(WithImage(draws, kFlare).size(), 2U);
    }
}

// ---- exhaust ------------------------------------------------------------------

TEST_F(WorldTest, ExhaustDependsOnlyOnTheFrameAndThePose) {
    GameSession.frameCounter = 0;
    const std::vector<TracedDraw> puffs = WithImage(Frame(), kSmallGlow);
    ASSERT_EQ(puffs.size(), 90U);
    // The first puff of the first engine starts its cycle (t = 0) 50 units
    // behind the engine, 65 units beside the tail 45 units behind the ship:
    // a bright flame of 30, a dim glow of 40 and no smoke yet.
    const Vec3 start = MakeVec3(65, 500, -95);
    struct Part {
        int blend;
        int tint[3];
        float size;
    };
    const Part parts[3] = {{255, {64, 128, 255}, 30}, {48, {255, 192, 32}, 40}, {50, {255, 255, 255}, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        ExpectAt(puffs[i], start, 1e-2);
        EXPECT_EQ(puffs[i].blendAmount, parts[i].blend);
        EXPECT_TRUE(TintIs(puffs[i], parts[i].tint[0], parts[i].tint[1], parts[i].tint[2]));
        EXPECT_EQ(puffs[i].op->args[kBbSize], parts[i].size);
    }
    // The other engine mirrors it across the ship.
    ExpectAt(puffs[45], MakeVec3(-65, 500, -95), 1e-2);

    // The same frame and pose give the same puffs, whatever was drawn from
    // the generator before.
    KitRandom(100);
    const std::vector<TracedDraw> again = WithImage(Frame(), kSmallGlow);
    ASSERT_EQ(again.size(), puffs.size());
    for (std::size_t i = 0; i < puffs.size(); ++i) {
        EXPECT_EQ(again[i].op->args, puffs[i].op->args) << i;
    }
    // Seven frames on, every flame has moved one step along its cycle: the
    // first puff now slides where the second one was.
    GameSession.frameCounter = 7;
    const std::vector<TracedDraw> later = WithImage(Frame(), kSmallGlow);
    ASSERT_EQ(later.size(), 90U);
    bool seeded = false;
    for (const KitOp& op : LastFrameOps()) {
        seeded = seeded || (op.name == "KitSeedRandom" && op.args[0] == 7);
    }
    EXPECT_TRUE(seeded) << "the exhaust's generator is seeded with the frame";
    EXPECT_NEAR(later[0].op->args[kBbZ], puffs[3].op->args[kBbZ], 1e-3);
    EXPECT_EQ(later[0].op->args[kBbSize], puffs[3].op->args[kBbSize]);
    EXPECT_EQ(later[0].blendAmount, puffs[3].blendAmount);
}

// ---- enemy bullets ------------------------------------------------------------

TEST_F(WorldTest, StraightBulletsDrawAHeadAndTwoTrailingGlows) {
    PlayerShip.hitPoints = 0;  // no exhaust
    const int tints[3][3] = {{255, 50, 50}, {100, 100, 255}, {0, 255, 0}};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        EnemyBullet.alive[0] = 1;
        EnemyBullet.kind[0] = static_cast<std::int16_t>(kind);
        EnemyBullet.position[0] = MakeVec3(10, 400, 2000);
        EnemyBullet.direction[0] = MakeVec3(0, 0, -1);
        EnemyBullet.speed[0] = 30;
        EnemyBullet.size[0] = 40;
        const std::vector<TracedDraw> glows = WithImage(Frame(), kSmallGlow);
        ASSERT_EQ(glows.size(), 3U);
        for (std::size_t k = 0; k < 3; ++k) {
            ExpectAt(glows[k], MakeVec3(10, 400, 2000 + 15.0f * static_cast<float>(k)));
            EXPECT_NEAR(glows[k].op->args[kBbSize], 20.0 * static_cast<double>(3 - k), 1e-4);
            EXPECT_TRUE(TintIs(glows[k], tints[kind][0], tints[kind][1], tints[kind][2]));
            EXPECT_EQ(glows[k].blendAmount, 255);
        }
    }
    // Kinds beyond the four known ones draw nothing.
    EnemyBullet.kind[0] = 7;
    EXPECT_TRUE(WithImage(Frame(), kSmallGlow).empty());
}

// Bullets are looked at in runs of slots: one at either end of a run, or in
// the very last slot, is drawn like any other, in slot order.
TEST_F(WorldTest, BulletsInEverySlotAreDrawnInSlotOrder) {
    PlayerShip.hitPoints = 0;
    const std::vector<int> slots = {0, 19, 20, 39, 980, 999};
    for (const int slot : slots) {
        EnemyBullet.alive[slot] = 1;
        EnemyBullet.kind[slot] = 0;
        EnemyBullet.position[slot] = MakeVec3(static_cast<float>(slot), 400, 2000);
        EnemyBullet.direction[slot] = MakeVec3(0, 0, -1);
        EnemyBullet.size[slot] = 40;
    }
    const std::vector<TracedDraw> glows = WithImage(Frame(), kSmallGlow);
    ASSERT_EQ(glows.size(), 3 * slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(glows[3 * i].op->args[kBbX], slots[i]);
    }
}

TEST_F(WorldTest, MissileDrawsASpinningCoreAndFiveSparksNearIt) {
    PlayerShip.hitPoints = 0;
    GameSession.frameCounter = 10;
    EnemyBullet.alive[3] = 1;
    EnemyBullet.kind[3] = 3;
    EnemyBullet.position[3] = MakeVec3(-200, 300, 5000);
    EnemyBullet.size[3] = 60;
    const std::vector<TracedDraw> glows = WithImage(Frame(), kSmallGlow);
    ASSERT_EQ(glows.size(), 6U);
    ExpectAt(glows[0], EnemyBullet.position[3]);
    EXPECT_EQ(glows[0].op->args[kBbSize], 80);
    EXPECT_NEAR(glows[0].op->args[kBbAngle], 50 * kPi / 180, 1e-6);
    EXPECT_TRUE(TintIs(glows[0], 255, 50, 0));
    for (std::size_t i = 1; i < 6; ++i) {
        const Vec3 at =
            MakeVec3(static_cast<float>(glows[i].op->args[kBbX]), static_cast<float>(glows[i].op->args[kBbY]),
                     static_cast<float>(glows[i].op->args[kBbZ]));
        const float distance = KitLength(SubVec3(at, EnemyBullet.position[3]));
        EXPECT_GE(distance, 4.99f);
        EXPECT_LE(distance, 15.01f);
        EXPECT_GE(glows[i].op->args[kBbSize], 10);
        EXPECT_LE(glows[i].op->args[kBbSize], 30);
        EXPECT_TRUE(TintIs(glows[i], 255, 150, 0));
    }
}

}  // namespace
