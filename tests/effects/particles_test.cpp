#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "../render/draw_trace.h"
#include "effects/particles.h"
#include "platform/kit_test.h"
#include "state/asset_handles.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/view_options.h"

namespace {

// Image handles as this test names them; the headless kit records them.
constexpr int kGlow = 10;       // circle_g
constexpr int kSmallGlow = 11;  // circle_g_s
constexpr int kFlare = 12;      // circle_g2

constexpr double kPi = 3.14159;

struct Rgb {
    int r;
    int g;
    int b;
};

void ExpectVecNear(Vec3 actual, Vec3 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        ClearGroups();
        saved_[0] = circleGImage;
        saved_[1] = circleGSImage;
        saved_[2] = circleG2Image;
        circleGImage = kGlow;
        circleGSImage = kSmallGlow;
        circleG2Image = kFlare;
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        KitTestRecord(true);
    }
    void TearDown() override {
        KitTestRecord(false);
        KitTestClearOps();
        KitShutdown();
        circleGImage = saved_[0];
        circleGSImage = saved_[1];
        circleG2Image = saved_[2];
    }

    static void ClearGroups() {
        for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
            ParticleGroups.nextSlot[group] = 0;
            for (int& life : ParticleGroups.life[group]) {
                life = 0;
            }
        }
    }

    // The draws of one call, with any state set since the last, valid for
    // the rest of the test.
    std::vector<TracedDraw> Frame() {
        UpdateAndDrawParticles();
        frames_.push_back(KitTestOps());
        KitTestClearOps();
        return TraceDraws(frames_.back());
    }

    static std::vector<TracedDraw> Billboards(const std::vector<TracedDraw>& draws) {
        return DrawsNamed(draws, "KitDrawBillboard");
    }

    static Vec3 At(const TracedDraw& d) {
        return MakeVec3(static_cast<float>(d.op->args[kBbX]), static_cast<float>(d.op->args[kBbY]),
                        static_cast<float>(d.op->args[kBbZ]));
    }

private:
    int saved_[3] = {-1, -1, -1};
    std::deque<std::vector<KitOp>> frames_;
};

TEST_F(ParticlesTest, LifeOneIsDrawnOnceAndGoneTheNextFrame) {
    for (int group = 0; group < 10; ++group) {
        SCOPED_TRACE(group);
        ClearGroups();
        SpawnParticle(group, MakeVec3(0, 0, 1000), 1);
        EXPECT_FALSE(Frame().empty());
        EXPECT_EQ(ParticleGroups.life[group][0], 0);
        EXPECT_TRUE(Frame().empty());
    }
}

// Slots are visited in runs; a particle at either end of a run, or alone in
// the last one, is drawn and aged like any other, once, in slot order.
TEST_F(ParticlesTest, EverySlotIsDrawnOnceInOrderWhereverItLies) {
    const std::vector<int> slots = {0, 19, 20, 21, 39, 480, 499};
    for (const int slot : slots) {
        ParticleGroups.nextSlot[2] = slot;
        SpawnParticle(2, MakeVec3(static_cast<float>(slot), 0, 1000), 3);
    }
    const std::vector<TracedDraw> billboards = Billboards(Frame());
    ASSERT_EQ(billboards.size(), slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(At(billboards[i]).x, static_cast<float>(slots[i]));
        EXPECT_EQ(ParticleGroups.life[2][slots[i]], 2) << slots[i];
    }
}

TEST_F(ParticlesTest, GroupsTenToFourteenAreNeitherDrawnNorAged) {
    SpawnParticle(12, MakeVec3(0, 0, 1000), 5);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(ParticleGroups.life[12][0], 5);
}

TEST_F(ParticlesTest, The501stSpawnReplacesSlotZero) {
    for (int i = 0; i < ParticleGroupsTable::kSlots; ++i) {
        ASSERT_EQ(SpawnParticle(3, MakeVec3(static_cast<float>(i), 0, 0), 60), i);
    }
    ParticleGroups.velocity[3][0] = MakeVec3(5, 5, 5);
    EXPECT_EQ(SpawnParticle(3, MakeVec3(-1, -2, -3), 7), 0);
    EXPECT_EQ(ParticleGroups.life[3][0], 7);
    EXPECT_EQ(ParticleGroups.position[3][0].z, -3.0f);
    EXPECT_EQ(ParticleGroups.velocity[3][0].x, 0.0f);
    EXPECT_EQ(ParticleGroups.life[3][1], 60);
    EXPECT_EQ(SpawnParticle(3, MakeVec3(0, 0, 0), 7), 1);
}

// One particle of each billboard group at its life at spawn: the first
// billboard's image, size, angle, blend and tint, and how many it draws.
TEST_F(ParticlesTest, EachGroupHasItsOwnLook) {
    struct Look {
        int group;
        int life;
        int image;
        double size;
        int blend;
        Rgb tint;
        std::size_t billboards;
        bool spins;
    };
    const Look looks[] = {
        {0, 20, kSmallGlow, 10, 255, {255, 255, 0}, 6, false},
        {1, 120, kGlow, 100, 255, {255, 128, 64}, 30, false},
        {2, 10, kFlare, 24, 255, {255, 255, 255}, 1, false},
        // The flare first, in the tint in force: the white group 2 sets.
        {3, 50, kFlare, 150 * std::sin(kPi / 4), 127, {255, 255, 255}, 4, false},
        {4, 4, kSmallGlow, 24, 255, {255, 50, 50}, 1, true},
        {5, 20, kSmallGlow, 40, 255, {200, 40, 0}, 1, true},
        {6, 15, kSmallGlow, 30, 255, {50, 50, 255}, 1, true},
        {7, 20, kSmallGlow, 20, 255, {0, 0, 255}, 36, false},
        {9, 10, kSmallGlow, 77, 255, {255, 50, 50}, 1, true},
    };
    GameSession.frameCounter = 100;  // spinning groups turn 500 degrees
    for (const Look& look : looks) {
        SCOPED_TRACE(look.group);
        ClearGroups();
        const int slot = SpawnParticle(look.group, MakeVec3(0, 0, 1000), look.life);
        ParticleGroups.size[look.group][slot] = 77;
        const std::vector<TracedDraw> billboards = Billboards(Frame());
        ASSERT_EQ(billboards.size(), look.billboards);
        const TracedDraw& first = billboards[0];
        EXPECT_EQ(first.op->args[kBbImage], look.image);
        EXPECT_NEAR(first.op->args[kBbSize], look.size, 1e-3);
        EXPECT_NEAR(first.op->args[kBbAngle], look.spins ? 500 * kPi / 180 : 0.0, 1e-5);
        EXPECT_EQ(first.blendMode, 2);
        EXPECT_EQ(first.blendAmount, look.blend);
        EXPECT_TRUE(TintIs(first, look.tint.r, look.tint.g, look.tint.b))
            << first.tint[0] << " " << first.tint[1] << " " << first.tint[2];
    }
}

// With fewer flashes chosen, the groups that light up at full strength when
// spawned (sparks, explosions, muzzle flashes, blasts) draw the same
// billboards more faintly; the trails and the laser beam, which glow steadily
// and warn of danger, are drawn as they were.
TEST_F(ParticlesTest, FewerFlashesDimsOnlyTheBurstsThatFlareUp) {
    struct Case {
        int group;
        int life;
        bool dimmed;
    };
    const Case cases[] = {
        {0, 20, true},  {1, 120, true}, {2, 10, true}, {3, 60, true},  {4, 15, false},
        {5, 20, false}, {6, 15, false}, {7, 20, true}, {9, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        std::vector<TracedDraw> drawn[2];
        for (const bool fewer : {false, true}) {
            ClearGroups();
            ViewOptions.reduceFlashes = fewer;
            const int slot = SpawnParticle(c.group, MakeVec3(0, 0, 1000), c.life);
            ParticleGroups.size[c.group][slot] = 50;
            drawn[fewer ? 1 : 0] = Billboards(Frame());
        }
        ViewOptions = ViewOptionsTable{};
        const std::vector<TracedDraw>& standard = drawn[0];
        const std::vector<TracedDraw>& fewer = drawn[1];
        ASSERT_FALSE(standard.empty());
        ASSERT_EQ(fewer.size(), standard.size());
        for (std::size_t i = 0; i < standard.size(); ++i) {
            EXPECT_EQ(fewer[i].op->args, standard[i].op->args) << i;
            EXPECT_EQ(fewer[i].blendMode, standard[i].blendMode) << i;
            if (c.dimmed) {
                EXPECT_LT(fewer[i].blendAmount, standard[i].blendAmount / 2) << i;
            } else {
                EXPECT_EQ(fewer[i].blendAmount, standard[i].blendAmount) << i;
            }
        }
    }
}

TEST_F(ParticlesTest, BurstTintsFollowTheBlobIndex) {
    const Rgb yellow{255, 255, 0}, amber{255, 192, 32}, white{255, 255, 255};
    const Rgb blue{0, 0, 255}, sky{32, 192, 255};
    struct Case {
        int group;
        int life;
        // Tint of every billboard, in drawing order.
        std::vector<Rgb> tints;
    };
    std::vector<Rgb> chargeSparks;
    for (int blob = 0; blob < 18; ++blob) {
        const Rgb c = blob % 3 == 0 ? blue : blob % 3 == 1 ? sky : white;
        chargeSparks.insert(chargeSparks.end(), {c, c});
    }
    // An explosion halfway through its life: three runs of ten blobs, each
    // colour at half strength.
    std::vector<Rgb> explosion(10, Rgb{127, 64, 32});
    explosion.insert(explosion.end(), 10, Rgb{127, 96, 16});
    explosion.insert(explosion.end(), 10, Rgb{127, 0, 0});
    const Case cases[] = {
        {0, 20, {yellow, yellow, amber, amber, white, white}},
        {7, 20, chargeSparks},
        {1, 60, explosion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ClearGroups();
        SpawnParticle(c.group, MakeVec3(0, 0, 1000), c.life);
        const std::vector<TracedDraw> billboards = Billboards(Frame());
        ASSERT_EQ(billboards.size(), c.tints.size());
        for (std::size_t i = 0; i < billboards.size(); ++i) {
            EXPECT_TRUE(TintIs(billboards[i], c.tints[i].r, c.tints[i].g, c.tints[i].b)) << "billboard " << i;
        }
    }
}

TEST_F(ParticlesTest, BlastFlareTakesTheRedThePreviousBlastLeft) {
    SpawnParticle(3, MakeVec3(0, 0, 1000), 50);
    SpawnParticle(3, MakeVec3(0, 0, 2000), 50);
    const std::vector<TracedDraw> billboards = Billboards(Frame());
    ASSERT_EQ(billboards.size(), 8U);
    // Flare, three blobs at L * 255 / 60, then the second particle's flare.
    EXPECT_EQ(billboards[1].blendAmount, 212);
    EXPECT_TRUE(TintIs(billboards[3], 255, 0, 0));
    EXPECT_EQ(billboards[4].op->args[kBbImage], kFlare);
    EXPECT_TRUE(TintIs(billboards[4], 255, 0, 0));
}

TEST_F(ParticlesTest, SameSlotAtTheSameAgeDrawsTheSameBurst) {
    struct Group {
        int group;
        int life;
    };
    const Vec3 here = MakeVec3(100, 200, 3000);
    const Vec3 there = MakeVec3(-500, 40, 8000);
    for (const Group g : {Group{0, 20}, Group{1, 120}, Group{3, 60}, Group{7, 20}}) {
        SCOPED_TRACE(g.group);
        // Billboard offsets from the spawn point at the age of 5 frames.
        const auto burst = [&](int slot, Vec3 origin, int randomDraws) {
            ClearGroups();
            ParticleGroups.nextSlot[g.group] = slot;
            SpawnParticle(g.group, origin, g.life);
            // Whatever the game drew from the generator before must not
            // matter.
            for (int i = 0; i < randomDraws; ++i) {
                KitRandom(1000);
            }
            std::vector<TracedDraw> billboards;
            for (int age = 0; age <= 5; ++age) {
                billboards = Billboards(Frame());
            }
            std::vector<Vec3> offsets;
            for (const TracedDraw& b : billboards) {
                offsets.push_back(SubVec3(At(b), origin));
            }
            return offsets;
        };
        const std::vector<Vec3> first = burst(7, here, 0);
        const std::vector<Vec3> again = burst(7, there, 13);
        const std::vector<Vec3> otherSlot = burst(8, here, 0);
        ASSERT_EQ(first.size(), again.size());
        ASSERT_EQ(first.size(), otherSlot.size());
        float largestDifference = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_NEAR(first[i].x, again[i].x, 0.01);
            EXPECT_NEAR(first[i].y, again[i].y, 0.01);
            EXPECT_NEAR(first[i].z, again[i].z, 0.01);
            largestDifference = std::max(largestDifference, KitLength(SubVec3(first[i], otherSlot[i])));
        }
        EXPECT_GT(largestDifference, 1.0f) << "another slot takes other directions";
    }
}

// Each blob takes a distance factor, a polar angle, then a heading from the
// generator seeded with the slot; both copies of a spark sit together.
TEST_F(ParticlesTest, BlobsTakeDistanceThenPolarAngleThenHeading) {
    ParticleGroups.nextSlot[7] = 3;
    const Vec3 origin = MakeVec3(0, 0, 1000);
    SpawnParticle(7, origin, 10);
    const std::vector<TracedDraw> billboards = Billboards(Frame());
    ASSERT_EQ(billboards.size(), 36U);
    // Ten frames into twenty the burst has reached sin(0.2 pi) of its spread.
    const double reach = 0.587785;
    // Seeded with 3, the generator draws 211, 248, 126, 291, 56, 46, 255,
    // 192, 266 for the first three blobs: 261 units at 248 degrees from
    // straight up, heading 126 degrees from +z toward +x; then 341 at 56 and
    // 46; then 305 at 192 and 266.
    const Vec3 first[] = {{-115.075f, -57.469f, 1083.607f}, {119.531f, 112.082f, 1115.430f},
                          {37.182f, -175.357f, 1002.600f}};
    for (std::size_t blob = 0; blob < 18; ++blob) {
        SCOPED_TRACE(blob);
        const Vec3 at = At(billboards[2 * blob]);
        ExpectVecNear(At(billboards[2 * blob + 1]), at, 1e-3);
        if (blob < std::size(first)) {
            ExpectVecNear(at, first[blob], 0.01);
        }
        // 50 to 350 units of spread, scaled by the reach.
        const double distance = KitLength(SubVec3(at, origin));
        EXPECT_GE(distance, 50 * reach - 1e-3);
        EXPECT_LE(distance, 350 * reach + 1e-3);
    }
}

TEST_F(ParticlesTest, TrailGroupsMoveAfterDrawingAndOthersStay) {
    const Vec3 start = MakeVec3(10, 20, 1000);
    const Vec3 velocity = MakeVec3(3, -4, 5);
    struct Case {
        int group;
        bool moves;
    };
    for (const Case c : {Case{4, true}, Case{5, true}, Case{6, true}, Case{9, true}, Case{2, false}}) {
        SCOPED_TRACE(c.group);
        ClearGroups();
        const int slot = SpawnParticle(c.group, start, 8);
        ParticleGroups.velocity[c.group][slot] = velocity;
        const std::vector<TracedDraw> first = Billboards(Frame());
        const std::vector<TracedDraw> second = Billboards(Frame());
        ASSERT_EQ(first.size(), 1U);
        ASSERT_EQ(second.size(), 1U);
        EXPECT_EQ(At(first[0]).x, start.x);
        EXPECT_EQ(At(second[0]).x, c.moves ? start.x + velocity.x : start.x);
        EXPECT_EQ(At(second[0]).y, c.moves ? start.y + velocity.y : start.y);
        EXPECT_EQ(At(second[0]).z, c.moves ? start.z + velocity.z : start.z);
    }
}

// Groups 0 to 3 draw with the depth test and sampling the caller left;
// group 4 sets its trail state even when it has nothing to draw, and the
// groups after it keep it.
TEST_F(ParticlesTest, TrailStateIsSetBeforeGroupFourAndKept) {
    KitSetDepthTest(0);
    KitSetSampling(1);
    KitSetBlend(kKitBlendAlpha, 9);
    SpawnParticle(2, MakeVec3(0, 0, 1000), 10);
    SpawnParticle(5, MakeVec3(0, 0, 1000), 20);
    const std::vector<TracedDraw> billboards = Billboards(Frame());
    ASSERT_EQ(billboards.size(), 2U);
    EXPECT_EQ(billboards[0].depthTest, 0);
    EXPECT_EQ(billboards[0].sampling, 1);
    EXPECT_EQ(billboards[1].depthTest, 1);
    EXPECT_EQ(billboards[1].sampling, 0);
    EXPECT_EQ(billboards[1].blendMode, 2);
    EXPECT_EQ(billboards[1].blendAmount, 255);
}

// A laser's target mark, spawned with life 70 where the default camera
// (at the origin, looking along +z) puts it at the screen centre.
TEST_F(ParticlesTest, TargetMarkReddensAndItsCrossTurnsThenStands) {
    SpawnParticle(8, MakeVec3(0, 0, 1000), 70);
    const int x = 320;
    const int y = 240;
    int lastRed = 0;
    int lastGreen = 255;
    for (int frame = 0; frame < 70; ++frame) {
        const int life = 70 - frame;
        SCOPED_TRACE(life);
        const std::vector<TracedDraw> draws = Frame();
        const std::vector<TracedDraw> circles = DrawsNamed(draws, "KitDrawCircle");
        const std::vector<TracedDraw> lines = DrawsNamed(draws, "KitDrawLine");
        ASSERT_EQ(circles.size(), 3U);
        ASSERT_EQ(lines.size(), 2U);
        for (int ring = 0; ring < 3; ++ring) {
            const std::vector<double>& args = circles[static_cast<std::size_t>(ring)].op->args;
            EXPECT_EQ(args, (std::vector<double>{x, y, 20.0 - 2 * ring, 0xFFFFFF, 0}));
        }
        EXPECT_EQ(circles[0].blendMode, 0);
        EXPECT_EQ(circles[0].blendAmount, 255);

        const int red = circles[0].tint[0];
        const int green = circles[0].tint[1];
        EXPECT_EQ(circles[0].tint[2], 0);
        if (frame < 10) {
            EXPECT_EQ(red, 0);
            EXPECT_EQ(green, 255);
        } else if (life < 60) {
            EXPECT_GT(red, lastRed);
            EXPECT_LT(green, lastGreen);
            EXPECT_GE(red + green, 254);
        }
        lastRed = red;
        lastGreen = green;

        const std::vector<double>& a = lines[0].op->args;
        const std::vector<double>& b = lines[1].op->args;
        if (life > 30) {
            // Ends truncated to whole pixels: within 3 degrees of the turn.
            const double turn = ((life - 30) % 90) * 6.0;
            const auto angleOf = [](const std::vector<double>& line) {
                return std::atan2(line[1] - line[3], line[0] - line[2]) * 180 / kPi;
            };
            const auto off = [](double angle, double expected) {
                return std::abs(std::remainder(angle - expected, 360.0));
            };
            EXPECT_LT(off(angleOf(a), turn), 3.0) << angleOf(a);
            EXPECT_LT(off(angleOf(b), turn + 90), 3.0) << angleOf(b);
            EXPECT_NEAR(std::hypot(a[0] - a[2], a[1] - a[3]), 50, 2);
            EXPECT_NEAR((a[0] + a[2]) / 2, x, 1);
            EXPECT_NEAR((b[1] + b[3]) / 2, y, 1);
        } else {
            EXPECT_EQ(a, (std::vector<double>{x, y - 25, x, y + 25, 0xFFFFFF, 1}));
            EXPECT_EQ(b, (std::vector<double>{x - 25, y, x + 25, y, 0xFFFFFF, 1}));
        }
    }
    EXPECT_EQ(lastRed, 250);
    EXPECT_TRUE(Frame().empty());
}

}  // namespace
