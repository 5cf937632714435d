#include "enemies/enemies.h"

#include <iterator>

#include "effects/particles.h"
#include "state/enemy.h"
#include "state/particle_groups.h"

int SpawnEnemy(int kind) {
    if (Enemy.nextSlot >= EnemyTable::kSlots) {
        Enemy.nextSlot = 0;
    }
    const int slot = Enemy.nextSlot;
    Enemy.hitPoints[slot] = Enemy.hitPointsByKind[kind];
    Enemy.kind[slot] = kind;
    Enemy.moveFrames[slot] = 0;
    Enemy.moveStep[slot] = 0;
    Enemy.nextSlot += 1;
    return slot;
}

namespace {

// Sums in double and stores the float, as every position step of a mode.
void MoveBy(float& coordinate, double step) {
    coordinate = static_cast<float>(coordinate + step);
}

// Each motion gets the slot, t (frames into the step, never negative) and
// the side of a mirrored pair: +1 for the mode as first written, -1 for its
// mirror.
using Motion = void (*)(int slot, int t, int side);

// Modes 0 and 1: 121 frames from the first step, the slide slowing to rest
// (105 units a frame at t = 0, 0 at t = 120) while the bank levels out.
void SlideIn(int slot, int t, int side) {
    const double s = SinPi(t / 240.0);
    Enemy.yaw[slot] = 0;
    Enemy.pitch[slot] = 0;
    Enemy.roll[slot] = static_cast<float>(side * (60 * s - 60));
    MoveBy(Enemy.position[slot].x, -105 * side * (1 - s));
}

// Modes 2 and 3: one period of 240 frames, 5 units a frame at most.
void Sway(int slot, int t, int side) {
    MoveBy(Enemy.position[slot].x, 5 * side * SinPi(2 * (t % 240) / 240.0));
}

// Modes 4 and 5: the z step grows from 0 toward -100 over every 120 frames.
// From t = 41 the enemy also veers sideways and its bank grows without
// limit, 2 degrees a frame.
void Leave(int slot, int t, int side) {
    MoveBy(Enemy.position[slot].z, -100 * (SinPi((t % 120) / 240.0 - 0.5) + 1));
    if (t > 40) {
        Enemy.roll[slot] = static_cast<float>((t - 40) * (60 * side) / 30);
        MoveBy(Enemy.position[slot].x, 60 * side * (SinPi((t - 40) / 120.0 - 0.5) + 1));
    }
}

// Modes 6 and 7: 10 units a frame; the bank closes a tenth of its distance
// to 10 degrees each frame, in float.
void Cruise(int slot, int, int side) {
    Enemy.position[slot].x += static_cast<float>(10 * side);
    float& roll = Enemy.roll[slot];
    roll = roll + (static_cast<float>(10 * side) - roll) / 10;
}

// Modes 8 and 9: z is set outright, 3500 at t = 0, 2500 at t = 60, 1500 at
// t = 120.
void Swoop(int slot, int t, int side) {
    Enemy.position[slot].z = static_cast<float>(2500 - 1000 * SinPi(t / 120.0 - 0.5));
    if (t < 60) {
        MoveBy(Enemy.position[slot].x, -105 * side * (1 - SinPi(t / 120.0)));
        Enemy.roll[slot] = static_cast<float>(60 * side);
    } else {
        MoveBy(Enemy.position[slot].x, 5 * side);
        Enemy.roll[slot] = static_cast<float>(side * (60 - 60 * SinPi((t - 60) / 120.0)));
    }
}

void Hold(int, int, int) {}

// The depth of the overtaking enemy at half-frame h (h = 2t): -1500 at
// h = 0, 1500 at h = 120.
double OvertakeZ(int halfFrames) { return 1500 - 3000 * (SinPi(halfFrames / 240.0 + 1) + 1); }

// Mode 11: from behind the player to ahead of it in 60 frames, nose ahead,
// leaving two exhaust particles a frame (at t and t + 1/2) that drift back
// 20 units a frame.
void Overtake(int slot, int t, int) {
    constexpr int kExhaustLife = 20;
    Enemy.yaw[slot] = 180;
    Vec3& p = Enemy.position[slot];
    p.z = static_cast<float>(OvertakeZ(2 * t));
    for (int i = 0; i < 2; ++i) {
        const Vec3 at = MakeVec3(p.x, p.y, static_cast<float>(OvertakeZ(2 * t + i)));
        const int particle = SpawnParticle(kEmberTrailGroup, at, kExhaustLife);
        ParticleGroups.velocity[kEmberTrailGroup][particle] = MakeVec3(0, 0, -20);
    }
}

// Modes 12 and 13: the heading eases from 180 (or -180) to 0 by t = 30,
// then swings 10 degrees past 0 and back by t = 40.
void TurnAbout(int slot, int t, int side) {
    if (t <= 30) {
        Enemy.yaw[slot] = static_cast<float>(180 * side * SinPi(t / 60.0 + 0.5));
    } else if (t <= 40) {
        Enemy.yaw[slot] = static_cast<float>(-10 * side * SinPi((t - 30) / 10.0));
    }
}

enum class EndRule {
    AtLeast,  // t >= limit
    Exactly,  // t == limit
    After,    // t > limit
    Exit,     // t > limit: the enemy leaves the table
};

struct Mode {
    Motion motion;
    int side;
    EndRule end;
    int limit;  // frames
};

constexpr Mode kModes[] = {
    {SlideIn, 1, EndRule::AtLeast, 120},   // 0
    {SlideIn, -1, EndRule::AtLeast, 120},  // 1
    {Sway, 1, EndRule::Exactly, 480},      // 2
    {Sway, -1, EndRule::Exactly, 480},     // 3
    {Leave, 1, EndRule::Exit, 240},        // 4
    {Leave, -1, EndRule::Exit, 240},       // 5
    {Cruise, 1, EndRule::After, 200},      // 6
    {Cruise, -1, EndRule::After, 200},     // 7
    {Swoop, 1, EndRule::After, 120},       // 8
    {Swoop, -1, EndRule::After, 120},      // 9
    {Hold, 1, EndRule::After, 90},         // 10
    {Overtake, 1, EndRule::After, 60},     // 11
    {TurnAbout, 1, EndRule::After, 40},    // 12
    {TurnAbout, -1, EndRule::After, 40},   // 13
};
constexpr int kModeCount = static_cast<int>(std::size(kModes));

bool StepEnds(const Mode& mode, int t) {
    switch (mode.end) {
        case EndRule::AtLeast:
            return t >= mode.limit;
        case EndRule::Exactly:
            return t == mode.limit;
        case EndRule::After:
        case EndRule::Exit:
            return t > mode.limit;
    }
    return false;
}

}  // namespace

void UpdateEnemyMovement(int slot) {
    const int step = Enemy.moveStep[slot];
    if (step < 0 || step >= EnemyTable::kProgramSteps) {
        return;
    }
    const int m = Enemy.moveProgram[slot][step];
    if (m < 0 || m >= kModeCount) {
        return;
    }
    const Mode& mode = kModes[m];
    const int t = Enemy.moveFrames[slot];
    mode.motion(slot, t, mode.side);
    if (!StepEnds(mode, t)) {
        return;
    }
    if (mode.end == EndRule::Exit) {
        Enemy.hitPoints[slot] = 0;
        Enemy.moveStep[slot] = 0;
        return;
    }
    Enemy.moveStep[slot] += 1;
    Enemy.moveFrames[slot] = 0;
}

void EndEnemyFrame(int slot) {
    Enemy.forward[slot] = VecFromAngles(Enemy.yaw[slot] + 180, 90 - Enemy.pitch[slot], 1);
    Enemy.up[slot] = VecFromAngles(Enemy.roll[slot] + 180, -Enemy.pitch[slot], 1);
    Enemy.moveFrames[slot] += 1;
    Enemy.attackFrames[slot] += 1;
}
