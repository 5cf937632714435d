#include <cmath>

#include "platform/kit.h"

// Lengths are evaluated in double precision and rounded to float, like the
// game's own square roots.

Vec3 KitNormalize(Vec3 v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    if (length == 0.0 || !std::isfinite(length)) {
        return Vec3{};
    }
    return Vec3{static_cast<float>(v.x / length), static_cast<float>(v.y / length),
                static_cast<float>(v.z / length)};
}

float KitLength(Vec3 v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                        static_cast<double>(v.z) * v.z));
}

float KitSegmentPointDistance(Vec3 a, Vec3 b, Vec3 p) {
    const double ab[3] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                          static_cast<double>(b.z) - a.z};
    const double ap[3] = {static_cast<double>(p.x) - a.x, static_cast<double>(p.y) - a.y,
                          static_cast<double>(p.z) - a.z};
    const double lengthSquared = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    const double along = ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2];
    double offset[3] = {ap[0], ap[1], ap[2]};
    if (lengthSquared > 0.0 && along >= lengthSquared) {
        for (int i = 0; i < 3; ++i) {
            offset[i] = ap[i] - ab[i];
        }
    } else if (lengthSquared > 0.0 && along > 0.0) {
        // Scaled by lengthSquared before dividing, so a point on the segment
        // comes out at exactly 0 rather than a rounding residue.
        for (int i = 0; i < 3; ++i) {
            offset[i] = (ap[i] * lengthSquared - ab[i] * along) / lengthSquared;
        }
    }
    return static_cast<float>(std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]));
}
