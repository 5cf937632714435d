#include "math/vec3.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "math/trig.h"

double SinPi(double halfTurns) { return Sine(halfTurns * kGamePi); }

namespace {

// Sine and cosine of an angle in degrees, each worked out in double and
// rounded to float.
struct SinCos {
    float sin;
    float cos;
};

SinCos OfRadians(double radians) {
    return SinCos{static_cast<float>(Sine(radians)), static_cast<float>(Cosine(radians))};
}

// Sparks and bursts scatter many glows at whole-degree angles from 0 to 359
// every frame; their sines and cosines come from a table made with the very
// same double arithmetic, so they are the same bits as when worked out
// afresh.
struct WholeDegrees {
    std::array<SinCos, 360> table;
    WholeDegrees() {
        for (int degree = 0; degree < 360; ++degree) {
            table[static_cast<std::size_t>(degree)] = OfRadians(static_cast<float>(degree) * kGamePi / 180);
        }
    }
};

SinCos OfDegrees(float degrees) {
    // -0 is left to the arithmetic, whose sine keeps its sign; so is NaN.
    if (!std::signbit(degrees) && degrees < 360.0f) {
        const int whole = static_cast<int>(degrees);
        if (static_cast<float>(whole) == degrees) {
            // Local, so that it is ready for callers made before main.
            static const WholeDegrees wholeDegrees;
            return wholeDegrees.table[static_cast<std::size_t>(whole)];
        }
    }
    return OfRadians(degrees * kGamePi / 180);
}

}  // namespace

Vec3 VecFromAngles(float yaw, float polar, float length) {
    const SinCos y = OfDegrees(yaw);
    const SinCos p = OfDegrees(polar);
    const float sy = y.sin;
    const float cy = y.cos;
    const float cp = p.cos;
    const float sp = p.sin;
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
