#include "math/float_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

// The C library's side (printf and strtod) must give the bytes and values
// std::to_chars and std::from_chars give here, for it stands in for them
// where the C++ library lacks them, and the printed tables must not change.

namespace {

template <typename T>
std::string ByPrintf(T value) {
    char text[64];
    return std::string(text, FloatToCharsByPrintf(text, text + sizeof text, value));
}

template <typename T>
std::string ByToChars(T value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <typename T, typename Bits>
T FromBits(Bits bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads the shortest text back both ways: the same end, the same bits.
template <typename T>
void ExpectSameReading(const std::string& text) {
    T expected = 7;
    T got = 7;
    const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto have = FloatFromCharsByStrtod(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(have.ptr - text.data(), want.ptr - text.data()) << text;
    EXPECT_EQ(have.ec, want.ec) << text;
    // A NaN's payload is the C library's choice.
    if (expected == expected) {
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
    }
}

// The table's values, then random bit patterns (every exponent and sign).
template <typename T, typename Bits, typename Engine>
void ExpectLikeToCharsAndFromChars(std::initializer_list<T> table, int randomValues) {
    for (const T value : table) {
        EXPECT_EQ(ByPrintf(value), ByToChars(value));
        ExpectSameReading<T>(ByToChars(value));
    }
    Engine random(12345);
    for (int i = 0; i < randomValues; ++i) {
        const T value = FromBits<T>(static_cast<Bits>(random()));
        ASSERT_EQ(ByPrintf(value), ByToChars(value));
        ExpectSameReading<T>(ByToChars(value));
    }
}

TEST(FloatText, FloatsWriteAndReadAsToCharsAndFromChars) {
    ExpectLikeToCharsAndFromChars<float, std::uint32_t, std::mt19937>(
        {0.0f, -0.0f, 1.0f, -2.5f, 0.1f, 1e-3f, 1e-5f, 123456.0f, 16777216.0f, 3.4028235e38f,
         std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
         std::numeric_limits<float>::quiet_NaN(), 397605984.0f, 3.14159f},
        200000);
}

TEST(FloatText, DoublesWriteAndReadAsToCharsAndFromChars) {
    ExpectLikeToCharsAndFromChars<double, std::uint64_t, std::mt19937_64>(
        {0.0, 1.0, 0.1, 1e22, 1e23, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 9007199254740993.0,
         3.14159},
        100000);
}

// What from_chars' general format takes, and where it stops: no '+' or
// leading space, an exponent only when whole, inf and nan in any case, and
// values out of range left as they were.
TEST(FloatText, ReadsWhatFromCharsReads) {
    const char* const table[] = {"1",    "-2.5",      ".5",       "5.",   "1e5",   "1e",    "1e+",   "1E-3x",
                                 "+1",   " 1",        "inf",      "-Infinity", "INFx", "nan(abc)", "nan(", "nan(a-b)",
                                 "x",    "",          "-",        ".",    "1e-50", "1e50",  "0.000001",
                                 "123456789012345678901234567890", "0x10", "1.5e+003)"};
    for (const char* text : table) {
        ExpectSameReading<float>(text);
        ExpectSameReading<double>(text);
    }
}

}  // namespace
