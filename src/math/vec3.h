#pragma once

// A position, direction or velocity in world units. World space is
// left-handed: +x right, +y up, +z ahead (away from the viewer).
// Every conversion of degrees or half-turns to radians in game code uses this
// value, not a more precise pi; the game's angles and layouts were tuned
// with it.
inline constexpr double kGamePi = 3.14159;

// sin(x·kGamePi) for x half-turns, in double; callers store what they keep
// as floats.
double SinPi(double halfTurns);

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Inline: drawing calls these for every glow of every frame.
constexpr Vec3 MakeVec3(float x, float y, float z) { return Vec3{x, y, z}; }
constexpr Vec3 AddVec3(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 SubVec3(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 ScaleVec3(Vec3 v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }

// Direction of the given length along heading `yaw` (degrees, from +z toward
// +x) at polar angle `polar` (degrees down from +y; 90 is horizontal).
// Degrees become radians with the constant 3.14159, so (0, 90, 1) is not
// exactly horizontal: its y is about 1.3e-6.
Vec3 VecFromAngles(float yaw, float polar, float length);

// 1 if p lies in the axis-aligned box of the given centre and full edge
// lengths, faces included; 0 otherwise.
int PointInBox(Vec3 p, Vec3 centre, Vec3 size);
