#include "math/trig.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// How the results stay within 0.5 + 2^-12 ulp: every step works on pairs of
// doubles (about 106 bits) except terms too small to need them, and the one
// rounding to a double comes at the very end. The errors before that
// rounding, relative to the result:
//   argument reduction                    below 2^-66 (2^-71 under 2^20 radians)
//   sine and cosine from the table        below 2^-66
//   arctangent's series, cut short        below 2^-70
//   arctangent's high-order terms         below 2^-68
//   pair arithmetic                       below 2^-100
// Together under 2^-65, which is under 2^-12 of an ulp (an ulp is at least
// 2^-53 of a double). This needs IEEE double arithmetic rounded to nearest
// with no fused multiply-add and no x87 extended precision, which is how the
// game is built.

namespace {

// An unevaluated sum hi + lo, |lo| at most about an ulp of hi.
struct Pair {
    double hi;
    double lo;
};

// a + b exactly, when |a| >= |b| or a is 0 (Dekker).
constexpr Pair QuickSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, whatever their sizes (Knuth).
constexpr Pair TwoSum(double a, double b) {
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

// a split into two halves of at most 26 bits each, so that products of
// halves are exact (Veltkamp). Magnitudes here stay far below the 2^996
// where 2^27 + 1 times them would overflow.
constexpr Pair Split(double a) {
    const double c = 134217729.0 * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a × b exactly, without a fused multiply-add (Dekker), while the product's
// low part stays clear of the subnormal range, as it does here.
constexpr Pair TwoProduct(double a, double b) {
    const double p = a * b;
    const Pair x = Split(a);
    const Pair y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr Pair Negate(Pair a) { return {-a.hi, -a.lo}; }

// Each operation on pairs is good to about 2^-104 of its result: no sum
// here cancels, except the remainders in Divide and SquareRoot, which cancel
// exactly.
constexpr Pair Add(Pair a, Pair b) {
    const Pair s = TwoSum(a.hi, b.hi);
    return QuickSum(s.hi, s.lo + (a.lo + b.lo));
}

constexpr Pair Multiply(Pair a, double b) {
    const Pair p = TwoProduct(a.hi, b);
    return QuickSum(p.hi, p.lo + a.lo * b);
}

constexpr Pair Multiply(Pair a, Pair b) {
    const Pair p = TwoProduct(a.hi, b.hi);
    return QuickSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Pair Square(Pair a) {
    const Pair p = TwoProduct(a.hi, a.hi);
    return QuickSum(p.hi, p.lo + 2 * a.hi * a.lo);
}

Pair Divide(Pair a, Pair b) {
    const double first = a.hi / b.hi;
    const Pair remainder = Add(a, Negate(Multiply(b, first)));
    return QuickSum(first, remainder.hi / b.hi);
}

Pair SquareRoot(Pair a) {
    const double root = std::sqrt(a.hi);
    const Pair square = TwoProduct(root, root);
    // a.hi - square.hi is exact: the two lie within an ulp of each other.
    return QuickSum(root, ((a.hi - square.hi) - square.lo + a.lo) / (2 * root));
}

// π = 3.14159265358979323846...: the nearest double and the nearest double
// to the rest, from π's binary expansion (2,000 bits computed with mpmath).
constexpr Pair kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Pair kHalfPi = {kPi.hi / 2, kPi.lo / 2};
constexpr Pair kQuarterPi = {kPi.hi / 4, kPi.lo / 4};

// 1/n for a whole number n below 2^53, as a pair.
constexpr Pair Reciprocal(double n) {
    const double hi = 1 / n;
    const Pair product = TwoProduct(hi, n);
    // 1 - product.hi is exact: product.hi lies within an ulp of 1.
    return {hi, ((1 - product.hi) - product.lo) / n};
}

// n! is a double exactly up to 22!: its odd part stays below 2^53.
constexpr double Factorial(int n) {
    double f = 1;
    for (int k = 2; k <= n; ++k) {
        f *= k;
    }
    return f;
}

constexpr Pair Alternating(int k, Pair term) { return k % 2 == 0 ? term : Negate(term); }

// Taylor series in z = r², summed wholly in pairs to make the table below,
// where r <= 0.79 and z <= 0.63: the first term left out is below 2^-82 of
// the sum, r^22 / 23! for the sine's series (which multiplies r), r^24 / 24!
// for the cosine's.
// sin r = r Σ (-1)^k z^k / (2k + 1)!, k = 0..10.
constexpr std::array<Pair, 11> kSineSeries = [] {
    std::array<Pair, 11> terms{};
    for (int k = 0; k < 11; ++k) {
        terms[static_cast<std::size_t>(k)] = Alternating(k, Reciprocal(Factorial(2 * k + 1)));
    }
    return terms;
}();
// cos r = Σ (-1)^k z^k / (2k)!, k = 0..11.
constexpr std::array<Pair, 12> kCosineSeries = [] {
    std::array<Pair, 12> terms{};
    for (int k = 0; k < 12; ++k) {
        terms[static_cast<std::size_t>(k)] = Alternating(k, Reciprocal(Factorial(2 * k)));
    }
    return terms;
}();
// atan u = u Σ (-1)^k z^k / (2k + 1), k = 0..10, for |u| <= 1/8: z <= 2^-6,
// and the first term left out, z^11 / 23, is below 2^-70.
constexpr std::array<Pair, 11> kArcTangentSeries = [] {
    std::array<Pair, 11> terms{};
    for (int k = 0; k < 11; ++k) {
        terms[static_cast<std::size_t>(k)] = Alternating(k, Reciprocal(2 * k + 1));
    }
    return terms;
}();

// Σ terms[k] z^k by Horner's rule: the terms from `firstInDoubles` on in
// plain doubles, the larger ones before them in pairs. Where the terms in
// doubles add up to less than 2^-18 of the sum, they carry an error below
// 2^-68 of it.
template <std::size_t N>
constexpr Pair Series(const std::array<Pair, N>& terms, Pair z, std::size_t firstInDoubles) {
    double tail = 0;
    for (std::size_t k = N; k-- > firstInDoubles;) {
        tail = terms[k].hi + z.hi * tail;
    }
    Pair sum = {tail, 0};
    for (std::size_t k = firstInDoubles; k-- > 0;) {
        sum = Add(terms[k], Multiply(z, sum));
    }
    return sum;
}

// sin and cos of k/128 radians for k = 0..101, to 2^-82 of their value,
// worked out by the compiler from the series above. The reduced angle is
// at most π/4 + 2^-30, 100.6/128.
struct SineAndCosine {
    Pair sine;
    Pair cosine;
};
constexpr double kTableStep = 128;
constexpr std::array<SineAndCosine, 102> kTable = [] {
    std::array<SineAndCosine, 102> table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Pair r = {static_cast<double>(k) / kTableStep, 0};
        const Pair z = Square(r);
        table[k] = {Multiply(r, Series(kSineSeries, z, kSineSeries.size())),
                    Series(kCosineSeries, z, kCosineSeries.size())};
    }
    return table;
}();
static_assert(kQuarterPi.hi * kTableStep + 1 < kTable.size());

// An angle r >= 0 as the nearest entry, k/128, and d = r - k/128, with
// |d| <= 1/256. Then
//   sin r = S + C d + (S (cos d - 1) + C (sin d - d))
//   cos r = C - S d + (C (cos d - 1) - S (sin d - d))
// for S and C the entry's sine and cosine. The bracket is below 2^-17 of
// the result, so doubles carry it with an error below 2^-66 of the result;
// the series for sin d - d and cos d - 1 stop at d^7 and d^6, leaving out
// less than 2^-79.
struct NearEntry {
    const SineAndCosine& entry;
    Pair d;
    double sineOfDLessD;
    double cosineOfDLessOne;
};

NearEntry Near(Pair r) {
    const auto k = static_cast<std::size_t>(r.hi * kTableStep + 0.5);
    // r.hi - k/128 is exact: both are multiples of r.hi's ulp, at most
    // 1/256 apart.
    const Pair d = TwoSum(r.hi - static_cast<double>(k) / kTableStep, r.lo);
    const double z = d.hi * d.hi;
    return {kTable[k], d, d.hi * z * (kSineSeries[1].hi + z * (kSineSeries[2].hi + z * kSineSeries[3].hi)),
            z * (kCosineSeries[1].hi + z * (kCosineSeries[2].hi + z * kCosineSeries[3].hi))};
}

// a + b d + small, rounded once: the product of the leading parts and their
// sum with a's exact, the lower parts (each below 2^-50 of the result) and
// `small` added in doubles.
double Sum(Pair a, Pair b, Pair d, double small) {
    const Pair product = TwoProduct(b.hi, d.hi);
    const Pair sum = TwoSum(a.hi, product.hi);
    return sum.hi + (sum.lo + (product.lo + (a.lo + (b.hi * d.lo + b.lo * d.hi) + small)));
}

double SineOf(Pair r) {
    const bool negative = r.hi < 0;
    const NearEntry n = Near(negative ? Negate(r) : r);
    const Pair& s = n.entry.sine;
    const Pair& c = n.entry.cosine;
    const double value = Sum(s, c, n.d, s.hi * n.cosineOfDLessOne + c.hi * n.sineOfDLessD);
    return negative ? -value : value;
}

double CosineOf(Pair r) {
    const NearEntry n = Near(r.hi < 0 ? Negate(r) : r);
    const Pair& s = n.entry.sine;
    const Pair& c = n.entry.cosine;
    return Sum(c, Negate(s), n.d, c.hi * n.cosineOfDLessOne - s.hi * n.sineOfDLessD);
}

// An angle as r + a whole number of quarter turns (π/2): r in [-π/4, π/4],
// or less than 2^-30 beyond it where the rounded angle × 2/π picked the
// farther of two whole numbers.
struct Reduced {
    Pair r;
    int quadrant;  // the number of quarter turns, modulo 4
};

// 2/π rounded to a double, and 1.5 × 2^52, which added and taken away again
// rounds a double below 2^51 to a whole number.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kRoundingShift = 0x1.8p52;

// Cody and Waite's reduction, for angles up to 2^20: π/2 in four parts, the
// first three of at most 33 significant bits, so that each times a whole
// number of quarter turns below 2^20 is exact; the fourth is the rest
// rounded, leaving out less than 2^-159.
constexpr double kReductionLimit = 0x1p20;
constexpr double kHalfPiPart1 = 0x1.921fb544p+0;
constexpr double kHalfPiPart2 = 0x1.0b4611a6p-34;
constexpr double kHalfPiPart3 = 0x1.3198a2ep-69;
constexpr double kHalfPiPart4 = 0x1.b839a252049c1p-104;

// For π/4 < angle < 2^20. The error in r is below 2^-106 of r plus 2^-132,
// and no double in this range comes within 2^-61 of a multiple of π/2.
Reduced ReduceModerate(double angle) {
    const double turns = (angle * kTwoOverPi + kRoundingShift) - kRoundingShift;
    // Exact: turns × part 1 lies within a factor of 2 of the angle (Sterbenz).
    const double high = angle - turns * kHalfPiPart1;
    const Pair second = TwoSum(high, -(turns * kHalfPiPart2));
    const Pair third = TwoSum(second.hi, -(turns * kHalfPiPart3));
    const double rest = (second.lo + third.lo) - turns * kHalfPiPart4;
    return {TwoSum(third.hi, rest), static_cast<int>(static_cast<std::int64_t>(turns) & 3)};
}

// The bits of 2/π = 0.A2F9836E 4E441529 ... (hexadecimal) after the binary
// point, 32 to a word, most significant first: word k holds bits 32k + 1 to
// 32k + 32. Computed with mpmath to 2,000 bits; 37 words reach the last bit
// that the largest double needs (see ReduceHuge).
constexpr std::array<std::uint32_t, 37> kTwoOverPiBits = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046,
};
// Seven words of 2/π, times the 53-bit significand, in 32-bit limbs, least
// significant first, with room to read 64 bits from any limb.
constexpr std::size_t kWindowWords = 7;
using Limbs = std::array<std::uint32_t, kWindowWords + 3>;

// 64 bits of the limbs starting at bit `position`.
std::uint64_t BitsAt(const Limbs& limbs, int position) {
    const auto word = static_cast<std::size_t>(position / 32);
    const int shift = position % 32;
    const std::uint64_t low = limbs[word] | (std::uint64_t{limbs[word + 1]} << 32);
    if (shift == 0) {
        return low;
    }
    const std::uint64_t above = word + 2 < limbs.size() ? limbs[word + 2] : 0;
    return (low >> shift) | (above << (64 - shift));
}

// Payne and Hanek's reduction, for angles from 2^20 to DBL_MAX: the angle is
// m × 2^e with m a 53-bit whole number, and angle × 2/π modulo 4 is worked out
// exactly, in integers, from a window of 2/π's bits. Bit i of 2/π is worth
// m × 2^(e - i) there, a multiple of 4 for i <= e - 2, so the window starts
// at the word holding bit e - 1; its 224 bits then reach at least 191 bits
// below the binary point, where what is left out adds less than 2^-138.
// Of that, the quarter turns and 128 bits of the fraction are kept. The
// double closest to a multiple of π/2, 6381956970095103 × 2^797, is 2^-61.5
// quarter turns from it, so the fraction has 66 good bits or more.
Reduced ReduceHuge(double angle) {
    // memcpy rather than std::bit_cast, which Emscripten 3.1.6's libc++ 13
    // lacks; both copy the same 64 bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    const int e = static_cast<int>(bits >> 52) - 1075;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int firstWord = e < 2 ? 0 : (e - 2) / 32;
    static_assert((1023 - 52 - 2) / 32 + kWindowWords <= kTwoOverPiBits.size());

    Limbs product{};
    const std::array<std::uint32_t, 2> mLimbs = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    for (std::size_t i = 0; i < mLimbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < kWindowWords; ++j) {
            const std::uint32_t window = kTwoOverPiBits[static_cast<std::size_t>(firstWord) + kWindowWords - 1 - j];
            // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no overflow.
            const std::uint64_t sum = std::uint64_t{window} * mLimbs[i] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        product[i + kWindowWords] = static_cast<std::uint32_t>(carry);
    }

    // The product is angle × 2/π (less whole turns) in units of 2^-point.
    const int point = 32 * (firstWord + static_cast<int>(kWindowWords)) - e;
    int quadrant = static_cast<int>(BitsAt(product, point) & 3);
    std::uint64_t high = BitsAt(product, point - 64);
    std::uint64_t low = BitsAt(product, point - 128);
    // From half a quarter turn on, count one more and go back: r < 0.
    const bool back = (high >> 63) != 0;
    if (back) {
        quadrant += 1;
        low = ~low + 1;
        high = ~high + (low == 0 ? 1U : 0U);
    }
    // The fraction is at least 2^-62, so `high` has a bit set in its top 62.
    const int lead = std::countl_zero(high);
    if (lead > 0) {
        high = (high << lead) | (low >> (64 - lead));
        low <<= lead;
    }
    // Its top 106 bits as a pair of doubles (each conversion exact: 53 bits).
    const Pair fraction = {std::ldexp(static_cast<double>(high >> 11), -53 - lead),
                           std::ldexp(static_cast<double>(((high & 0x7FF) << 42) | (low >> 22)), -106 - lead)};
    const Pair r = Multiply(fraction, kHalfPi);
    return {back ? Negate(r) : r, quadrant & 3};
}

// For a finite angle >= 0.
Reduced Reduce(double angle) {
    if (angle <= kQuarterPi.hi) {
        return {{angle, 0}, 0};
    }
    return angle < kReductionLimit ? ReduceModerate(angle) : ReduceHuge(angle);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

double Sine(double radians) {
    const double angle = std::fabs(radians);
    if (!(angle < kInfinity)) {
        return radians - radians;  // NaN for NaN and for either infinity
    }
    // sin x = x (1 - x²/6 + ...): below 2^-26, x²/6 is under a quarter of an
    // ulp, so x is the rounded result (and keeps the sign of a zero).
    if (angle < 0x1p-26) {
        return radians;
    }
    const Reduced reduced = Reduce(angle);
    // sin, cos, -sin, -cos of r for 0 to 3 quarter turns.
    const double value = (reduced.quadrant & 1) != 0 ? CosineOf(reduced.r) : SineOf(reduced.r);
    const bool negative = ((reduced.quadrant & 2) != 0) != std::signbit(radians);
    return negative ? -value : value;
}

double Cosine(double radians) {
    const double angle = std::fabs(radians);
    if (!(angle < kInfinity)) {
        return radians - radians;
    }
    // cos x = 1 - x²/2 + ...: below 2^-27, x²/2 is under a quarter of the ulp
    // below 1.
    if (angle < 0x1p-27) {
        return 1;
    }
    const Reduced reduced = Reduce(angle);
    // cos, -sin, -cos, sin of r for 0 to 3 quarter turns.
    const double value = (reduced.quadrant & 1) != 0 ? SineOf(reduced.r) : CosineOf(reduced.r);
    return reduced.quadrant == 1 || reduced.quadrant == 2 ? -value : value;
}

namespace {

// atan u for 2^-61 <= u <= 1. Each step of atan u = 2 atan(u / (1 + √(1 +
// u²))) halves the angle; three take u = 1 (π/4) down to tan(π/32) < 1/8,
// where the series is short.
Pair ArcTangentOf(Pair u) {
    int halvings = 0;
    while (u.hi > 0.125) {
        u = Divide(u, Add({1, 0}, SquareRoot(Add({1, 0}, Square(u)))));
        ++halvings;
    }
    // z^3 / 7 is below 2^-18: from there on, doubles.
    const Pair angle = Multiply(u, Series(kArcTangentSeries, Square(u), 3));
    const double scale = static_cast<double>(1 << halvings);
    return {angle.hi * scale, angle.lo * scale};
}

// The angle of (x, y) for x, y > 0, finite, in [0, π/2].
Pair FirstQuadrantAngle(double x, double y) {
    const bool steep = y > x;
    const double smaller = steep ? x : y;
    const double larger = steep ? y : x;
    int smallerExponent = 0;
    int largerExponent = 0;
    std::frexp(smaller, &smallerExponent);
    std::frexp(larger, &largerExponent);
    Pair angle{};
    if (largerExponent - smallerExponent > 60) {
        // u < 2^-59: atan u = u (1 - u²/3 + ...) lies within 2^-118 of u,
        // and u rounded once is also right when it is subnormal or zero.
        angle = {smaller / larger, 0};
    } else {
        // Scaled so that the larger lies in [1, 2) (exactly: powers of 2),
        // keeping the quotient and its remainder clear of underflow.
        const int scale = 1 - largerExponent;
        angle = ArcTangentOf(Divide({std::ldexp(smaller, scale), 0}, {std::ldexp(larger, scale), 0}));
    }
    return steep ? Add(kHalfPi, Negate(angle)) : angle;
}

}  // namespace

double ArcTangent2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    // x < 0 or x = -0: the angle is measured back from π.
    const bool left = std::signbit(x);
    double angle = 0;
    if (ay == 0) {
        angle = left ? kPi.hi : 0;
    } else if (ax == kInfinity) {
        if (ay == kInfinity) {
            angle = left ? Add(kHalfPi, kQuarterPi).hi : kQuarterPi.hi;
        } else {
            angle = left ? kPi.hi : 0;
        }
    } else if (ay == kInfinity || ax == 0) {
        angle = kHalfPi.hi;
    } else {
        const Pair first = FirstQuadrantAngle(ax, ay);
        angle = left ? Add(kPi, Negate(first)).hi : first.hi;
    }
    return std::copysign(angle, y);
}
