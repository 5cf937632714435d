#include "math/vec3.h"

#include <cmath>

double SinPi(double halfTurns) { return std::sin(halfTurns * kGamePi); }

Vec3 MakeVec3(float x, float y, float z) { return Vec3{x, y, z}; }

Vec3 AddVec3(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 SubVec3(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 ScaleVec3(Vec3 v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }

Vec3 VecFromAngles(float yaw, float polar, float length) {
    const double ry = yaw * kGamePi / 180;
    const double rp = polar * kGamePi / 180;
    const auto sy = static_cast<float>(std::sin(ry));
    const auto cy = static_cast<float>(std::cos(ry));
    const auto cp = static_cast<float>(std::cos(rp));
    const auto sp = static_cast<float>(std::sin(rp));
    // Numerically 1; it keeps the horizontal part of unit length.
    const auto m = static_cast<float>(std::sqrt(static_cast<double>(sy * sy + cy * cy)));
    // Each quotient is a float before it meets `length`.
    const float hx = (sy * sp) / m;
    const float hz = (cy * sp) / m;
    return Vec3{hx * length, cp * length, hz * length};
}

int PointInBox(Vec3 p, Vec3 centre, Vec3 size) {
    const float point[3] = {p.x, p.y, p.z};
    const float mid[3] = {centre.x, centre.y, centre.z};
    const float edge[3] = {size.x, size.y, size.z};
    for (int axis = 0; axis < 3; ++axis) {
        const double half = edge[axis] / 2.0;
        if (point[axis] < mid[axis] - half || point[axis] > mid[axis] + half) {
            return 0;
        }
    }
    return 1;
}
