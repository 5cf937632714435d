#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "enemies/enemy_attack.h"
#include "math/trig.h"
#include "platform/kit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "tests/app/new_game_fixture.h"

namespace {

constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr int kHard = 2;

constexpr std::int16_t kRed = 0;
constexpr std::int16_t kBlue = 1;
constexpr std::int16_t kGreen = 2;

constexpr int kFlashGroup = 2;
// Longer than any run here, so a step ends only where a test wants it to.
constexpr int kLongStep = 10000;
// Directions computed along the same float path as the game's.
constexpr float kDirectionTolerance = 1e-6f;
// Positions near 3000 summed in another order than the game's.
constexpr float kPositionTolerance = 0.01f;

// Off every axis, so that a bullet fired from or at the wrong point shows.
const Vec3 kShip = {100, 400, 0};
const Vec3 kEnemyAt = {-300, 600, 3000};
constexpr int kSlot = 3;
// Times kSlot, this wraps past 2^32: the seed is an unsigned product.
constexpr std::uint32_t kFrame = 0x90000001u;

const Vec3 kStraightAhead = {0, 0, -1};

// The point on the plane z = 0 that a bullet from `from` along `direction`
// is aimed at.
Vec3 TargetOnPlane(Vec3 from, Vec3 direction) {
    return AddVec3(from, ScaleVec3(direction, -from.z / direction.z));
}

// The ship's centre moved in x and y by the jitter the seed gives: whole
// degrees from the two draws, polar first.
Vec3 JitteredTarget(std::uint32_t seed, float radius) {
    KitSeedRandom(seed);
    const int polarTenths = KitRandom(3599);
    const int yawTenths = KitRandom(3599);
    const Vec3 jitter =
        VecFromAngles(static_cast<float>(yawTenths / 10), static_cast<float>(polarTenths / 10), radius);
    return MakeVec3(kShip.x + jitter.x, kShip.y + jitter.y, kShip.z);
}

float SinDegrees(int degrees) { return static_cast<float>(Sine(degrees * kGamePi / 180)); }
float CosDegrees(int degrees) { return static_cast<float>(Cosine(degrees * kGamePi / 180)); }

// A stage on Normal with the ship at kShip and no enemy armed.
class EnemyAttackTest : public NewGameFixture {
protected:
    void SetUp() override {
        NewGameFixture::SetUp();
        Reset();
    }

    // Back to the state SetUp leaves, for each case of a table.
    void Reset() {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        Enemy = EnemyTable{};
        ResetNewGame();
        PlayerShip.position = kShip;
        GameSession.frameCounter = kFrame;
        seen_ = 0;
    }

    // A live enemy at `at`, nose turned 20 degrees off -z so that the flash
    // and the string's muzzle sit off the depth axis, at step 0 with
    // attackFrames 0. The rest of its ten entries are 0.
    static void Arm(int slot, std::initializer_list<int> program, std::initializer_list<int> lengths,
                    Vec3 at = kEnemyAt) {
        Enemy.hitPoints[slot] = 3;
        Enemy.position[slot] = at;
        Enemy.forward[slot] = VecFromAngles(20 + 180, 90, 1);
        Enemy.up[slot] = MakeVec3(0, 1, 0);
        int step = 0;
        for (const int pattern : program) {
            Enemy.attackProgram[slot][step++] = pattern;
        }
        step = 0;
        for (const int length : lengths) {
            Enemy.attackLength[slot][step++] = length;
        }
        Enemy.attackStep[slot] = 0;
        Enemy.attackFrames[slot] = 0;
    }

    // One game frame for the given slots as the game update runs it: the
    // attack, then attackFrames + 1; then the main loop's frame count.
    static void Frame(std::initializer_list<int> slots) {
        for (const int slot : slots) {
            UpdateEnemyAttack(slot);
            Enemy.attackFrames[slot] += 1;
        }
        GameSession.frameCounter += 1;
    }

    // Bullet slots spawned since the last call, in firing order.
    std::vector<int> NewBullets() {
        std::vector<int> slots;
        for (; seen_ < EnemyBullet.nextSlot; ++seen_) {
            slots.push_back(seen_);
        }
        return slots;
    }

private:
    int seen_ = 0;
};

enum class Aim {
    Straight,   // (0, 0, -1)
    AtShip,     // normalised toward the ship's centre
    Jittered,   // toward a jittered point; seed frame counter times slot
    String,     // jittered, seed the frame counter alone; from the muzzle
    Ring,       // normalise(sin a, cos a, -param) for a = 0, spacing, ...
    AimedRing,  // aim at the ship + (sin a, cos a, 0) / param
};

struct VolleyCase {
    const char* name;
    int difficulty;
    int pattern;
    int period;  // frames: no volley in the period - 1 frames before f
    int f;       // attackFrames of the volley
    std::int16_t kind;
    int bullets;
    float speed;      // of the first bullet
    float speedDrop;  // from each bullet to the next
    Aim aim;
    float param;  // jitter radius, ring depth or ring divisor
    int spacing;  // degrees between ring bullets
    bool flash;
};

TEST_F(EnemyAttackTest, EachPatternFiresItsVolleyOnEachDifficulty) {
    // clang-format off
    const VolleyCase cases[] = {
        {"aimed, Easy",            kEasy,   1, 60,  60,  kRed,   1,  30, 0, Aim::AtShip,    0,   0,  true},
        {"aimed, Normal",          kNormal, 1, 20,  20,  kRed,   1,  40, 0, Aim::AtShip,    0,   0,  true},
        {"aimed, Hard",            kHard,   1, 10,  10,  kRed,   1,  50, 0, Aim::AtShip,    0,   0,  true},
        {"string, Easy",           kEasy,   2, 120, 120, kBlue,  10, 30, 2, Aim::String,    100, 0,  true},
        {"string, Normal",         kNormal, 2, 60,  60,  kBlue,  10, 30, 2, Aim::String,    100, 0,  true},
        {"string, Hard",           kHard,   2, 60,  60,  kBlue,  20, 50, 2, Aim::String,    100, 0,  true},
        {"stream, Easy",           kEasy,   3, 10,  10,  kRed,   1,  30, 0, Aim::Straight,  0,   0,  false},
        {"stream, Normal",         kNormal, 3, 6,   6,   kRed,   1,  30, 0, Aim::Straight,  0,   0,  false},
        {"stream, Hard",           kHard,   3, 3,   3,   kRed,   1,  30, 0, Aim::Straight,  0,   0,  false},
        {"stream aimed, Easy",     kEasy,   3, 10,  60,  kRed,   1,  35, 0, Aim::Jittered,  50,  0,  true},
        {"stream aimed, Normal",   kNormal, 3, 6,   60,  kRed,   1,  35, 0, Aim::Jittered,  50,  0,  true},
        {"stream aimed, Hard",     kHard,   3, 3,   60,  kRed,   1,  60, 0, Aim::Jittered,  50,  0,  true},
        {"ring ahead, Easy",       kEasy,   4, 30,  30,  kGreen, 10, 20, 0, Aim::Ring,      80,  36, true},
        {"ring ahead, Normal",     kNormal, 4, 20,  20,  kGreen, 10, 20, 0, Aim::Ring,      80,  36, true},
        {"ring ahead, Hard",       kHard,   4, 30,  30,  kGreen, 5,  30, 0, Aim::Ring,      40,  72, true},
        {"aimed ring, Easy",       kEasy,   5, 60,  60,  kGreen, 10, 20, 0, Aim::AimedRing, 80,  36, true},
        {"aimed ring, Normal",     kNormal, 5, 30,  30,  kGreen, 10, 20, 0, Aim::AimedRing, 80,  36, true},
        {"aimed ring, Hard",       kHard,   5, 20,  20,  kGreen, 5,  20, 0, Aim::AimedRing, 40,  72, true},
        {"straight, Easy",         kEasy,   6, 30,  30,  kRed,   1,  50, 0, Aim::Straight,  0,   0,  true},
        {"straight, Normal",       kNormal, 6, 20,  20,  kRed,   1,  50, 0, Aim::Straight,  0,   0,  true},
        {"straight, Hard",         kHard,   6, 10,  10,  kRed,   1,  50, 0, Aim::Straight,  0,   0,  true},
        {"jittered, Easy",         kEasy,   7, 60,  60,  kRed,   1,  60, 0, Aim::Jittered,  50,  0,  true},
        {"jittered, Normal",       kNormal, 7, 20,  20,  kRed,   1,  60, 0, Aim::Jittered,  50,  0,  true},
        {"jittered, Hard",         kHard,   7, 10,  10,  kRed,   1,  60, 0, Aim::Jittered,  50,  0,  true},
    };
    // clang-format on
    const Vec3 fwd = VecFromAngles(20 + 180, 90, 1);
    // Up 25, ahead 100 and 45 along fwd with x and z swapped.
    const Vec3 muzzle = {kEnemyAt.x + 100 * fwd.x + 45 * fwd.z, kEnemyAt.y + 25 + 100 * fwd.y + 45 * fwd.y,
                         kEnemyAt.z + 100 * fwd.z + 45 * fwd.x};
    const Vec3 atShip = KitNormalize(SubVec3(kShip, kEnemyAt));
    for (const VolleyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GameSession.difficulty = static_cast<std::uint16_t>(c.difficulty);
        Arm(kSlot, {c.pattern}, {kLongStep});
        Enemy.attackFrames[kSlot] = c.f - c.period + 1;
        for (int frame = 1; frame < c.period; ++frame) {
            Frame({kSlot});
        }
        ASSERT_EQ(EnemyBullet.nextSlot, 0);
        ASSERT_EQ(LiveParticles(kFlashGroup), 0);
        GameSession.frameCounter = kFrame;
        UpdateEnemyAttack(kSlot);

        const std::vector<int> bullets = NewBullets();
        ASSERT_EQ(static_cast<int>(bullets.size()), c.bullets);
        const Vec3 stringTarget = JitteredTarget(kFrame, c.param);
        const Vec3 slotTarget = JitteredTarget(kFrame * kSlot, c.param);
        for (int k = 0; k < c.bullets; ++k) {
            SCOPED_TRACE(k);
            const int b = bullets[static_cast<std::size_t>(k)];
            const int a = k * c.spacing;
            Vec3 direction;
            Vec3 origin = kEnemyAt;
            switch (c.aim) {
            case Aim::Straight:
                direction = kStraightAhead;
                break;
            case Aim::AtShip:
                direction = atShip;
                break;
            case Aim::Jittered:
                direction = KitNormalize(SubVec3(slotTarget, kEnemyAt));
                break;
            case Aim::String:
                direction = KitNormalize(SubVec3(stringTarget, kEnemyAt));
                origin = AddVec3(muzzle, ScaleVec3(direction, 240));
                break;
            case Aim::Ring:
                direction = KitNormalize(MakeVec3(SinDegrees(a), CosDegrees(a), -c.param));
                break;
            case Aim::AimedRing:
                direction = AddVec3(atShip, MakeVec3(SinDegrees(a) / c.param, CosDegrees(a) / c.param, 0));
                break;
            }
            EXPECT_EQ(EnemyBullet.kind[b], c.kind);
            ExpectNear(EnemyBullet.position[b], origin, kPositionTolerance);
            ExpectNear(EnemyBullet.direction[b], direction, kDirectionTolerance);
            EXPECT_FLOAT_EQ(EnemyBullet.speed[b], c.speed - c.speedDrop * static_cast<float>(k));
            EXPECT_EQ(EnemyBullet.size[b], 20);
            EXPECT_EQ(EnemyBullet.alive[b], 1);
        }
        if (c.flash) {
            ASSERT_EQ(LiveParticles(kFlashGroup), 1);
            const Vec3 expected = c.aim == Aim::String ? muzzle : AddVec3(kEnemyAt, ScaleVec3(fwd, 130));
            ExpectNear(ParticleGroups.position[kFlashGroup][0], expected, kPositionTolerance);
            EXPECT_EQ(ParticleGroups.life[kFlashGroup][0], 10);
        } else {
            EXPECT_EQ(LiveParticles(kFlashGroup), 0);
        }
        EXPECT_EQ(Enemy.attackStep[kSlot], 0);
    }
}

TEST_F(EnemyAttackTest, AStringStepEndsOnlyOnNormal) {
    struct Case {
        const char* name;
        int difficulty;
        std::vector<int> volleyFrames;  // frames since the program began
        bool leavesTheStep;
    };
    const Case cases[] = {
        {"Easy", kEasy, {0, 120}, false},
        // The volley at f = 60 ends the step; the 0 after it restarts the
        // program one frame later, and the next step sees f = 2.
        {"Normal", kNormal, {0, 60, 120, 180}, true},
        {"Hard", kHard, {0, 60, 120, 180}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GameSession.difficulty = static_cast<std::uint16_t>(c.difficulty);
        Arm(kSlot, {2, 0}, {60});
        std::vector<int> volleyFrames;
        std::vector<int> stepsSeen;
        for (int frame = 0; frame < 200; ++frame) {
            Frame({kSlot});
            if (!NewBullets().empty()) {
                volleyFrames.push_back(frame);
            }
            if (stepsSeen.empty() || stepsSeen.back() != Enemy.attackStep[kSlot]) {
                stepsSeen.push_back(Enemy.attackStep[kSlot]);
            }
        }
        EXPECT_EQ(volleyFrames, c.volleyFrames);
        if (c.leavesTheStep) {
            EXPECT_EQ(stepsSeen, (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
            EXPECT_EQ(Enemy.attackFrames[kSlot], 20);
        } else {
            EXPECT_EQ(stepsSeen, std::vector<int>{0});
            EXPECT_EQ(Enemy.attackFrames[kSlot], 200);
        }
    }
}

// Both enemies at one place, so only the seed tells their aims apart.
TEST_F(EnemyAttackTest, JitteredShotsOfSlotZeroRepeatWhileOtherSlotsVary) {
    Arm(0, {7}, {kLongStep});
    Arm(5, {7}, {kLongStep});
    std::vector<Vec3> slot0Targets;
    std::vector<Vec3> slot5Targets;
    for (int frame = 0; frame < 61; ++frame) {
        Frame({0, 5});
        const std::vector<int> bullets = NewBullets();
        if (bullets.empty()) {
            continue;
        }
        ASSERT_EQ(bullets.size(), 2u);
        slot0Targets.push_back(TargetOnPlane(kEnemyAt, EnemyBullet.direction[bullets[0]]));
        slot5Targets.push_back(TargetOnPlane(kEnemyAt, EnemyBullet.direction[bullets[1]]));
    }
    // Normal: a volley every 20 frames from f = 0.
    ASSERT_EQ(slot0Targets.size(), 4u);
    // Seed 0 whatever the frame.
    const Vec3 slot0Target = JitteredTarget(0, 50);
    for (std::size_t v = 0; v < slot0Targets.size(); ++v) {
        SCOPED_TRACE(v);
        ExpectNear(slot0Targets[v], slot0Target, kPositionTolerance);
        EXPECT_GT(std::hypot(slot5Targets[v].x - slot0Target.x, slot5Targets[v].y - slot0Target.y), 1);
        EXPECT_LE(std::hypot(slot5Targets[v].x - kShip.x, slot5Targets[v].y - kShip.y), 50.01f);
        if (v > 0) {
            EXPECT_GT(std::hypot(slot5Targets[v].x - slot5Targets[v - 1].x,
                                 slot5Targets[v].y - slot5Targets[v - 1].y),
                      1);
        }
    }
}

// Enemies at different places and clocks, in different slots: the strings
// of one frame still aim at one jittered point, which moves from frame to
// frame.
TEST_F(EnemyAttackTest, AllStringsOfOneFrameShareOneJitter) {
    const Vec3 otherAt = {900, 200, 4000};
    Arm(2, {2}, {kLongStep});
    Arm(7, {2}, {kLongStep}, otherAt);
    Enemy.attackFrames[7] = 60;
    std::vector<Vec3> targets;
    for (int frame = 0; frame < 61; ++frame) {
        const std::uint32_t counter = GameSession.frameCounter;
        Frame({2, 7});
        const std::vector<int> bullets = NewBullets();
        if (bullets.empty()) {
            continue;
        }
        SCOPED_TRACE(frame);
        // Ten from slot 2, then ten from slot 7.
        ASSERT_EQ(bullets.size(), 20u);
        const Vec3 target = JitteredTarget(counter, 100);
        ExpectNear(TargetOnPlane(kEnemyAt, EnemyBullet.direction[bullets.front()]), target, kPositionTolerance);
        ExpectNear(TargetOnPlane(otherAt, EnemyBullet.direction[bullets.back()]), target, kPositionTolerance);
        targets.push_back(target);
    }
    // Normal: frames 0 and 60.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_GT(std::hypot(targets[1].x - targets[0].x, targets[1].y - targets[0].y), 1);
}

TEST_F(EnemyAttackTest, AStreamOnEasyFiresFiveStraightAndOneAimedShotPerSixtyFrames) {
    GameSession.difficulty = kEasy;
    Arm(kSlot, {3}, {kLongStep});
    Enemy.attackFrames[kSlot] = 1;
    for (int window = 0; window < 3; ++window) {
        SCOPED_TRACE(window);
        int straight = 0;
        int aimed = 0;
        for (int frame = 0; frame < 60; ++frame) {
            Frame({kSlot});
            for (const int b : NewBullets()) {
                const bool ahead = EnemyBullet.direction[b].x == 0 && EnemyBullet.direction[b].y == 0;
                (ahead ? straight : aimed) += 1;
            }
        }
        EXPECT_EQ(straight, 5);
        EXPECT_EQ(aimed, 1);
    }
    EXPECT_EQ(LiveParticles(kFlashGroup), 3);
}

TEST_F(EnemyAttackTest, ProgramsThatHoldNeverFire) {
    struct Case {
        const char* name;
        std::vector<int> program;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"first entry 0", {0, 6, 1}, {0, 0, 0}},
        {"pattern 8", {8, 6}, {0, 0}},
        {"a number above 9", {10, 6}, {0, 0}},
        {"a negative number", {-1, 6}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Arm(kSlot, {}, {});
        for (std::size_t s = 0; s < c.program.size(); ++s) {
            Enemy.attackProgram[kSlot][s] = c.program[s];
            Enemy.attackLength[kSlot][s] = c.lengths[s];
        }
        for (int frame = 0; frame < 300; ++frame) {
            Frame({kSlot});
        }
        EXPECT_EQ(EnemyBullet.nextSlot, 0);
        EXPECT_EQ(LiveParticles(kFlashGroup), 0);
        EXPECT_EQ(Enemy.attackStep[kSlot], 0);
        EXPECT_EQ(Enemy.attackFrames[kSlot], 300);
    }
}

TEST_F(EnemyAttackTest, AStepAlreadyPastItsLengthEndsOnTheFirstCall) {
    struct Case {
        const char* name;
        int attackFrames;  // on entering the box
        int volleys;       // of the straight shot, before the step ends
    };
    const Case cases[] = {
        {"between volleys", 45, 0},
        {"on a volley", 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Arm(kSlot, {6, 1, 0}, {30, kLongStep});
        Enemy.attackFrames[kSlot] = c.attackFrames;
        Frame({kSlot});
        EXPECT_EQ(static_cast<int>(NewBullets().size()), c.volleys);
        EXPECT_EQ(Enemy.attackStep[kSlot], 1);
        EXPECT_EQ(Enemy.attackFrames[kSlot], 1);
        // The aimed step's first volley comes at its period, 20 on Normal.
        for (int frame = 1; frame < 20; ++frame) {
            Frame({kSlot});
        }
        EXPECT_TRUE(NewBullets().empty());
        Frame({kSlot});
        const std::vector<int> bullets = NewBullets();
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_EQ(EnemyBullet.speed[bullets[0]], 40);
    }
}

TEST_F(EnemyAttackTest, WaitStepsOnlyCountTheirLength) {
    Arm(kSlot, {9, 6, 0}, {45, 30});
    // 46 frames of waiting (f = 0..45), then the straight shot at f = 20
    // of its own step.
    for (int frame = 0; frame < 46 + 19; ++frame) {
        Frame({kSlot});
    }
    EXPECT_EQ(Enemy.attackStep[kSlot], 1);
    EXPECT_TRUE(NewBullets().empty());
    Frame({kSlot});
    const std::vector<int> bullets = NewBullets();
    ASSERT_EQ(bullets.size(), 1u);
    ExpectNear(EnemyBullet.direction[bullets[0]], kStraightAhead, 0);
}

TEST_F(EnemyAttackTest, AProgramSteppedPastItsTenthEntryHolds) {
    // Ten wait steps of length 0: each ends on its first call.
    Arm(kSlot, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, {});
    // The entries just beyond the program in memory: a read past its end
    // would fire straight shots.
    Arm(kSlot + 1, {6}, {kLongStep});
    for (int frame = 0; frame < 10; ++frame) {
        Frame({kSlot});
    }
    ASSERT_EQ(Enemy.attackStep[kSlot], EnemyTable::kProgramSteps);
    for (int frame = 0; frame < 100; ++frame) {
        Frame({kSlot});
    }
    EXPECT_EQ(Enemy.attackStep[kSlot], EnemyTable::kProgramSteps);
    EXPECT_EQ(Enemy.attackFrames[kSlot], 101);
    EXPECT_EQ(EnemyBullet.nextSlot, 0);
    EXPECT_EQ(LiveParticles(kFlashGroup), 0);
}

}  // namespace
