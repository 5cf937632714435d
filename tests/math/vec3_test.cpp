/*
 * Checks the vector helpers against hand-worked numbers and, for VecFromAngles, against a second
 * copy of its arithmetic. The conversion from angles is held to exact bits because the game's
 * positions rest on its rounding, so a finer π or a tidier formula would fail here. The other
 * tests use tolerances, or values that floats hold exactly, and the box tests probe one float
 * beyond a face. No state passes between tests.
 */
#include "math/vec3.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "math/trig.h"

namespace {

// Angles are in degrees: yaw turns from +z toward +x, and polar is measured down from +y.
struct AnglesCase {
    float yaw;
    float polar;
    float length;
    Vec3 expected;
};

TEST(VecFromAnglesTest, PointsAlongHeadingAndPolarAngle) {
    const AnglesCase cases[] = {
        {0, 90, 1, {0, 0, 1}},
        {90, 90, 1, {1, 0, 0}},
        {180, 90, 2, {0, 0, -2}},
        {-90, 90, 1, {-1, 0, 0}},
        {37, 0, 1, {0, 1, 0}},
        {0, 180, 5, {0, -5, 0}},
        // A negative polar angle tilts past +y toward -z.
        {0, -30, 1, {0, 0.8660254f, -0.5f}},
        {45, 45, 2, {1, 1.4142135f, 1}},
    };
    for (const AnglesCase& c : cases) {
        const Vec3 v = VecFromAngles(c.yaw, c.polar, c.length);
        // The tolerance leaves room for π taken as 3.14159: at polar 180 and length 5, z comes out
        // near 2.65e-6 x 5 = 1.3e-5 instead of 0.
        EXPECT_NEAR(v.x, c.expected.x, 2e-5) << c.yaw << " " << c.polar;
        EXPECT_NEAR(v.y, c.expected.y, 2e-5) << c.yaw << " " << c.polar;
        EXPECT_NEAR(v.z, c.expected.z, 2e-5) << c.yaw << " " << c.polar;
    }
}

TEST(VecFromAnglesTest, KeepsTheResidueOfPiAs3_14159) {
    // cos(90 x 3.14159 / 180) is about 1.3e-6, not 0: horizontal vectors
    // lean up by that much, and the game's positions depend on it.
    const auto residue = static_cast<float>(Cosine(90 * 3.14159 / 180));
    ASSERT_GT(residue, 1.2e-6f);
    ASSERT_LT(residue, 1.4e-6f);

    // The sine of polar 90 still rounds to exactly 1 as a float, so here the residue shows in y
    // alone. At yaw 90 the cosine of the yaw leaves the same residue in z as well.
    const Vec3 ahead = VecFromAngles(0, 90, 1);
    EXPECT_EQ(ahead.x, 0.0f);
    EXPECT_EQ(ahead.y, residue);
    EXPECT_EQ(ahead.z, 1.0f);

    const Vec3 right = VecFromAngles(90, 90, 1);
    EXPECT_EQ(right.x, 1.0f);
    EXPECT_EQ(right.y, residue);
    EXPECT_EQ(right.z, residue);
}

// Every angle, whole degrees or not, gives the very bits of the double
// arithmetic: the game's sine and cosine of degrees x 3.14159 / 180 in
// double, each rounded to float.
TEST(VecFromAnglesTest, EveryAngleGivesTheBitsOfTheDoubleArithmetic) {
    // The places where rounding happens are the point: angles are scaled in double, the four
    // results drop to float, the products and their sum stay in float, and only the square root is
    // taken in double. m is 1 or very close to it, but leaving the division out could change last
    // bits.
    const auto reference = [](float yaw, float polar, float length) {
        const auto sy = static_cast<float>(Sine(yaw * 3.14159 / 180));
        const auto cy = static_cast<float>(Cosine(yaw * 3.14159 / 180));
        const auto sp = static_cast<float>(Sine(polar * 3.14159 / 180));
        const auto cp = static_cast<float>(Cosine(polar * 3.14159 / 180));
        const auto m = static_cast<float>(std::sqrt(static_cast<double>(sy * sy + cy * cy)));
        return Vec3{(sy * sp) / m * length, cp * length, (cy * sp) / m * length};
    };
    std::vector<float> angles = {-0.0f, -1.0f, 0.5f, 359.5f, 360.0f, 361.0f, 720.0f, -359.0f, 32768.0f};
    for (int degree = 0; degree < 360; ++degree) {
        angles.push_back(static_cast<float>(degree));
    }
    for (const float yaw : angles) {
        // Ending the list with yaw sends polar through all 369 angles too, not just the nine fixed
        // ones.
        for (const float polar : {-0.0f, 0.0f, 1.0f, 45.0f, 89.5f, 90.0f, 180.0f, 359.0f, 360.0f, yaw}) {
            const Vec3 got = VecFromAngles(yaw, polar, 37.5f);
            const Vec3 want = reference(yaw, polar, 37.5f);
            // Bit for bit, signs of zeros included.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << yaw << " " << polar;
        }
    }
}

TEST(VecFromAnglesTest, ZeroLengthGivesTheZeroVector) {
    for (const float yaw : {0.0f, 33.0f, -270.0f}) {
        // The cosine of 123 degrees is negative, so y may come out as -0, which EXPECT_EQ counts
        // as equal to 0.
        const Vec3 v = VecFromAngles(yaw, 123, 0);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(VecFromAnglesTest, ForwardAndUpPairIsPerpendicular) {
    for (const float yaw : {0.0f, 30.0f, 135.0f}) {
        for (const float pitch : {0.0f, 20.0f, -45.0f}) {
            // Polar angles 90 degrees apart at one yaw have a dot product of cos(90°), about
            // 1.3e-6 with this π, hence the tolerance. Pitch 20 gives polar 70 and -20.
            const Vec3 f = VecFromAngles(yaw, 90 - pitch, 1);
            const Vec3 u = VecFromAngles(yaw, (90 - pitch) - 90, 1);
            EXPECT_NEAR(f.x * u.x + f.y * u.y + f.z * u.z, 0.0, 1e-5);
        }
    }
}

TEST(Vec3Test, ComponentwiseOperations) {
    const Vec3 a = MakeVec3(1.5f, -2, 3);
    const Vec3 b = MakeVec3(0.25f, 4, -8);
    const Vec3 sum = AddVec3(a, b);
    const Vec3 difference = SubVec3(a, b);
    const Vec3 scaled = ScaleVec3(a, -2);
    EXPECT_EQ(sum.x, 1.75f);
    EXPECT_EQ(sum.y, 2.0f);
    EXPECT_EQ(sum.z, -5.0f);
    EXPECT_EQ(difference.x, 1.25f);
    EXPECT_EQ(difference.y, -6.0f);
    EXPECT_EQ(difference.z, 11.0f);
    EXPECT_EQ(scaled.x, -3.0f);
    EXPECT_EQ(scaled.y, 4.0f);
    EXPECT_EQ(scaled.z, -6.0f);
}

TEST(PointInBoxTest, FacesAreInsideAndEveryAxisCounts) {
    // Size is the full extent, half on each side of the centre: x runs from 100 - 150 = -50 to
    // 250, y from -30 to 50 and z from -250 to -50.
    const Vec3 centre{100, 10, -150};
    const Vec3 size{300, 80, 200};
    struct Case {
        Vec3 p;
        int inside;
    };
    const Case cases[] = {
        {{100, 10, -150}, 1},
        {{250, 50, -50}, 1},    // a corner: on three faces at once
        {{-50, -30, -250}, 1},  // the opposite corner
        {{std::nextafter(250.0f, 1e9f), 10, -150}, 0},
        {{100, std::nextafter(-30.0f, -1e9f), -150}, 0},
        {{100, 10, std::nextafter(-50.0f, 1e9f)}, 0},
        {{1000, 1000, 1000}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInBox(c.p, centre, size), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// Half of a zero size leaves a range of one value, which still counts because faces are inside.
TEST(PointInBoxTest, ZeroSizeAcceptsOnlyTheCentreOnThatAxis) {
    const Vec3 centre{5, 5, 5};
    EXPECT_EQ(PointInBox(Vec3{5, 5, 5}, centre, Vec3{0, 0, 0}), 1);
    EXPECT_EQ(PointInBox(Vec3{5, 5, std::nextafter(5.0f, 6.0f)}, centre, Vec3{0, 0, 0}), 0);
    EXPECT_EQ(PointInBox(Vec3{5.5f, 5, 5}, centre, Vec3{2, 2, 0}), 1);
    EXPECT_EQ(PointInBox(Vec3{5.5f, 5, 5.001f}, centre, Vec3{2, 2, 0}), 0);
}

TEST(PointInBoxTest, BoundsAreComputedInDoublePrecision) {
    // In float, 1e8 + 7.5 would round up to the next float, 1e8 + 8, and
    // let that point in; the exact bound leaves it out.
    const float centre = 1e8f;
    // Floats near 1e8 lie 8 apart. Size 15 reaches 1e8 + 7.5, short of this point, while size 16
    // reaches 1e8 + 8 and puts it on the face.
    const float beyond = std::nextafter(centre, 2e8f);
    ASSERT_EQ(beyond, 100000008.0f);
    EXPECT_EQ(PointInBox(Vec3{beyond, 0, 0}, Vec3{centre, 0, 0}, Vec3{15, 1, 1}), 0);
    EXPECT_EQ(PointInBox(Vec3{beyond, 0, 0}, Vec3{centre, 0, 0}, Vec3{16, 1, 1}), 1);
}

}  // namespace
