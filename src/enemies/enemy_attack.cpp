#include "enemies/enemy_attack.h"

#include <cstdint>

#include "cues/cues.h"
#include "effects/particles.h"
#include "enemies/enemy_bullets.h"
#include "math/trig.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/particle_groups.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/player_ship.h"

namespace {

constexpr int kRestart = 0;
constexpr int kString = 2;
constexpr int kLastVolleyPattern = 7;
constexpr int kWait = 9;

// Enemy bullet kinds.
constexpr std::int16_t kRed = 0;
constexpr std::int16_t kBlue = 1;
constexpr std::int16_t kGreen = 2;

// Diameter of every bullet a small enemy fires, world units.
constexpr float kBulletSize = 20;

// The muzzle flash: life in frames, and its distance ahead
// of the enemy's position in world units.
constexpr int kFlashLife = 10;
constexpr float kFlashReach = 130;

// Jitter draws are tenths of a degree, 0..3599, used as whole degrees.
constexpr int kJitterTenths = 3599;

// Speeds in world units per frame; radii in world units around the ship.
constexpr float kStringJitterRadius = 100;
constexpr float kStringLead = 240;      // first bullet's distance along the aim from the muzzle
constexpr int kStringSpeedDrop = 2;     // each bullet of a string is this much slower than the one before
constexpr float kStreamSpeed = 30;
constexpr int kStreamAimedEvery = 60;   // frames of attackFrames
constexpr float kStreamJitterRadius = 50;
constexpr float kAimedRingSpeed = 20;
constexpr float kStraightShotSpeed = 50;
constexpr float kJitteredShotSpeed = 60;
constexpr float kJitteredShotRadius = 50;

// Parallel to the depth axis, toward the player's plane.
constexpr Vec3 kStraightAhead = {0, 0, -1};

// Everything a difficulty changes. Speeds are world units per frame.
struct AttackValues {
    // Frames between volleys of patterns 1..7, at index pattern - 1.
    int period[kLastVolleyPattern];
    float aimedSpeed;  // pattern 1
    // Pattern 2: bullets per string, the first one's speed, and whether its
    // step ever ends (if not, the program holds in it).
    int stringBullets;
    int stringFastest;
    bool stringStepEnds;
    float streamAimedSpeed;  // pattern 3, its aimed shot
    // Pattern 4: degrees between bullets; the z of each unnormalised
    // direction, deeper for a narrower cone; speed.
    int ringSpacing;
    float ringDepth;
    float ringSpeed;
    // Pattern 5: degrees between bullets; the divisor of their offsets from
    // the aim, larger for a tighter ring.
    int aimedRingSpacing;
    float aimedRingDivisor;
};

// Indexed by GameSession.difficulty.
constexpr AttackValues kValuesByDifficulty[3] = {
    // Easy
    {.period = {60, 120, 10, 30, 60, 30, 60},
     .aimedSpeed = 30,
     .stringBullets = 10,
     .stringFastest = 30,
     .stringStepEnds = false,
     .streamAimedSpeed = 35,
     .ringSpacing = 36,
     .ringDepth = 80,
     .ringSpeed = 20,
     .aimedRingSpacing = 36,
     .aimedRingDivisor = 80},
    // Normal
    {.period = {20, 60, 6, 20, 30, 20, 20},
     .aimedSpeed = 40,
     .stringBullets = 10,
     .stringFastest = 30,
     .stringStepEnds = true,
     .streamAimedSpeed = 35,
     .ringSpacing = 36,
     .ringDepth = 80,
     .ringSpeed = 20,
     .aimedRingSpacing = 36,
     .aimedRingDivisor = 80},
    // Hard
    {.period = {10, 60, 3, 30, 20, 10, 10},
     .aimedSpeed = 50,
     .stringBullets = 20,
     .stringFastest = 50,
     .stringStepEnds = false,
     .streamAimedSpeed = 60,
     .ringSpacing = 72,
     .ringDepth = 40,
     .ringSpeed = 30,
     .aimedRingSpacing = 72,
     .aimedRingDivisor = 40},
};

// Of whole degrees, in double, stored as floats.
float SinDegrees(int degrees) { return static_cast<float>(Sine(degrees * kGamePi / 180)); }
float CosDegrees(int degrees) { return static_cast<float>(Cosine(degrees * kGamePi / 180)); }

void Fire(std::int16_t kind, Vec3 origin, Vec3 direction, float speed) {
    SpawnEnemyBullet(kind, origin, direction, speed, kBulletSize);
}

void Flash(Vec3 at) { SpawnParticle(kFlashGroup, at, kFlashLife); }

void FlashAhead(int slot) {
    Flash(AddVec3(Enemy.position[slot], ScaleVec3(Enemy.forward[slot], kFlashReach)));
}

Vec3 Aim(int slot) { return KitNormalize(SubVec3(PlayerShip.position, Enemy.position[slot])); }

// Toward a point up to `radius` from the ship's centre, moved in x and y
// only. The generator is reseeded, so the point is a function of the seed.
Vec3 JitteredAim(int slot, std::uint32_t seed, float radius) {
    KitSeedRandom(seed);
    // Two statements, so the polar draw comes first on every platform.
    const int polarTenths = KitRandom(kJitterTenths);
    const int yawTenths = KitRandom(kJitterTenths);
    // Whole degrees by integer division, as for the homing bullets.
    Vec3 jitter =
        VecFromAngles(static_cast<float>(yawTenths / 10), static_cast<float>(polarTenths / 10), radius);
    jitter.z = 0;
    return KitNormalize(SubVec3(AddVec3(PlayerShip.position, jitter), Enemy.position[slot]));
}

// Differs between slots firing in the same frame; slot 0 always seeds 0, so
// its jitter is the same on every volley. Wraps as unsigned 32-bit.
std::uint32_t SlotSeed(int slot) { return GameSession.frameCounter * static_cast<std::uint32_t>(slot); }

void FireAimedShot(int slot, const AttackValues& v) {
    FlashAhead(slot);
    Fire(kRed, Enemy.position[slot], Aim(slot), v.aimedSpeed);
}

// Every string of the frame shares one jitter: the seed is the frame alone.
// The bullets start together and spread along the aim by their speeds.
void FireString(int slot, const AttackValues& v) {
    const Vec3 fwd = Enemy.forward[slot];
    // fwd with x and z swapped: a sideways offset for a nose pointing along z.
    const Vec3 side = MakeVec3(fwd.z, fwd.y, fwd.x);
    const Vec3 muzzle = AddVec3(AddVec3(AddVec3(Enemy.position[slot], ScaleVec3(Enemy.up[slot], 25)),
                                        ScaleVec3(fwd, 100)),
                                ScaleVec3(side, 45));
    Flash(muzzle);
    const Vec3 aim = JitteredAim(slot, GameSession.frameCounter, kStringJitterRadius);
    const Vec3 origin = AddVec3(muzzle, ScaleVec3(aim, kStringLead));
    for (int k = 0; k < v.stringBullets; ++k) {
        Fire(kBlue, origin, aim, static_cast<float>(v.stringFastest - kStringSpeedDrop * k));
    }
}

void FireStream(int slot, std::int32_t f, const AttackValues& v) {
    if (f % kStreamAimedEvery != 0) {
        Fire(kRed, Enemy.position[slot], kStraightAhead, kStreamSpeed);
        return;
    }
    FlashAhead(slot);
    Fire(kRed, Enemy.position[slot], JitteredAim(slot, SlotSeed(slot), kStreamJitterRadius), v.streamAimedSpeed);
}

void FireRingAhead(int slot, const AttackValues& v) {
    FlashAhead(slot);
    for (int a = 0; a < 360; a += v.ringSpacing) {
        const Vec3 direction = KitNormalize(MakeVec3(SinDegrees(a), CosDegrees(a), -v.ringDepth));
        Fire(kGreen, Enemy.position[slot], direction, v.ringSpeed);
    }
}

// The offsets are not normalised away: the outer bullets fly slightly
// faster than the aim's unit speed.
void FireAimedRing(int slot, const AttackValues& v) {
    FlashAhead(slot);
    const Vec3 aim = Aim(slot);
    for (int a = 0; a < 360; a += v.aimedRingSpacing) {
        const Vec3 offset =
            MakeVec3(SinDegrees(a) / v.aimedRingDivisor, CosDegrees(a) / v.aimedRingDivisor, 0);
        Fire(kGreen, Enemy.position[slot], AddVec3(aim, offset), kAimedRingSpeed);
    }
}

void FireStraightShot(int slot) {
    FlashAhead(slot);
    Fire(kRed, Enemy.position[slot], kStraightAhead, kStraightShotSpeed);
}

void FireJitteredShot(int slot) {
    FlashAhead(slot);
    Fire(kRed, Enemy.position[slot], JitteredAim(slot, SlotSeed(slot), kJitteredShotRadius), kJitteredShotSpeed);
}

void FireVolley(int pattern, int slot, std::int32_t f, const AttackValues& v) {
    switch (pattern) {
    case 1:
        FireAimedShot(slot, v);
        break;
    case 2:
        FireString(slot, v);
        break;
    case 3:
        FireStream(slot, f, v);
        break;
    case 4:
        FireRingAhead(slot, v);
        break;
    case 5:
        FireAimedRing(slot, v);
        break;
    case 6:
        FireStraightShot(slot);
        break;
    case 7:
        FireJitteredShot(slot);
        break;
    default:
        break;
    }
}

// The caller adds 1 to attackFrames later in the frame, so the next step's
// first call sees 1 and its first volley comes at its period.
void EndStepWhenDone(int slot) {
    const int step = Enemy.attackStep[slot];
    if (Enemy.attackFrames[slot] >= Enemy.attackLength[slot][step]) {
        Enemy.attackStep[slot] = step + 1;
        Enemy.attackFrames[slot] = 0;
    }
}

}  // namespace

void UpdateEnemyAttack(int slot) {
    const int step = Enemy.attackStep[slot];
    // A program without a final 0 or a holding pattern can step past its
    // tenth entry; what follows is undefined, so it holds there for good
    // rather than read beyond the program.
    if (step < 0 || step >= EnemyTable::kProgramSteps) {
        return;
    }
    const int pattern = Enemy.attackProgram[slot][step];
    if (pattern == kRestart) {
        Enemy.attackStep[slot] = 0;
        return;
    }
    if (pattern == kWait) {
        EndStepWhenDone(slot);
        return;
    }
    // Pattern 8 holds forever; numbers outside 0..9 do nothing.
    if (pattern < 1 || pattern > kLastVolleyPattern) {
        return;
    }
    const AttackValues& v = kValuesByDifficulty[GameSession.difficulty];
    const std::int32_t f = Enemy.attackFrames[slot];
    if (f % v.period[pattern - 1] == 0) {
        FireVolley(pattern, slot, f, v);
        // The small kind's shots are too many to hear one by one.
        if (Enemy.kind[slot] != 0) {
            RaiseWorldCue(Cue::HeavyVolley, Enemy.position[slot]);
        }
    }
    if (pattern != kString || v.stringStepEnds) {
        EndStepWhenDone(slot);
    }
}
