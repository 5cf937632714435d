#include "math/float_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

// libc++ brought floating-point to_chars in 14 and from_chars in 17.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define TO_CHARS_BY_C_LIBRARY 1
#else
#define TO_CHARS_BY_C_LIBRARY 0
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
#define FROM_CHARS_BY_C_LIBRARY 1
#else
#define FROM_CHARS_BY_C_LIBRARY 0
#endif

namespace {

float ReadBack(const char* text, float) { return std::strtof(text, nullptr); }
double ReadBack(const char* text, double) { return std::strtod(text, nullptr); }

// The shortest text of a value: printf's %.*e at 1, 2, ... significant
// digits, the first that reads back as the value (C libraries round %e
// correctly), laid out as std::to_chars would; inf and nan as it names them.
template <typename T>
char* Shortest(char* first, char* last, T value) {
    char text[64];
    if (!std::isfinite(value)) {
        const char* name = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        const std::size_t length = std::strlen(name);
        if (static_cast<std::size_t>(last - first) < length) return last;
        return std::copy_n(name, length, first);
    }
    for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        if (ReadBack(text, value) == value) break;
    }
    // text is [-]d[.ddd]e±XX: gather the digits (trailing zeros dropped) and
    // the decimal exponent of the first.
    const bool negative = text[0] == '-';
    std::string significand;
    const char* at = text + (negative ? 1 : 0);
    for (; *at != 'e'; ++at) {
        if (*at != '.') significand += *at;
    }
    const int exponent = std::atoi(at + 1);
    while (significand.size() > 1 && significand.back() == '0') significand.pop_back();
    if (significand == "0") {
        const char* zero = negative ? "-0" : "0";
        const std::size_t length = std::strlen(zero);
        if (static_cast<std::size_t>(last - first) < length) return last;
        return std::copy_n(zero, length, first);
    }

    std::string scientific = significand;
    if (significand.size() > 1) scientific.insert(1, 1, '.');
    // printf's exponent, a sign and two digits at least, is to_chars' too.
    scientific += at;

    const int count = static_cast<int>(significand.size());
    std::string fixed;
    if (exponent < 0) {
        fixed.assign("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(significand);
    } else if (exponent + 1 >= count) {
        // A whole number is written with all its digits, exact (as %.0f),
        // not the shortest ones padded with zeros; as many either way.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else {
        fixed = significand;
        fixed.insert(static_cast<std::size_t>(exponent + 1), 1, '.');
    }

    const std::string& chosen = fixed.size() <= scientific.size() ? fixed : scientific;
    const std::size_t length = chosen.size() + (negative ? 1 : 0);
    if (static_cast<std::size_t>(last - first) < length) return last;
    if (negative) *first++ = '-';
    return std::copy(chosen.begin(), chosen.end(), first);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// std::from_chars' general format: [-]digits[.digits][(e|E)[+|-]digits],
// a digit at least before the exponent, which counts only when whole; and
// inf, infinity, nan, nan(...) in any case.
template <typename T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const char* at = first;
    if (at != last && *at == '-') ++at;
    const char* numberStart = at;
    bool anyDigit = false;
    while (at != last && IsDigit(*at)) { ++at; anyDigit = true; }
    if (at != last && *at == '.') {
        ++at;
        while (at != last && IsDigit(*at)) { ++at; anyDigit = true; }
    }
    if (!anyDigit) {
        // Not a number with digits: perhaps inf or nan, which strtod reads
        // the same way; "nan(" without its ")" is just "nan".
        at = numberStart;
        auto word = [&](const char* w) {
            const std::size_t n = std::strlen(w);
            if (static_cast<std::size_t>(last - at) < n) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if ((at[i] | 0x20) != w[i]) return false;
            }
            return true;
        };
        if (word("infinity")) at += 8;
        else if (word("inf")) at += 3;
        else if (word("nan")) {
            at += 3;
            const char* close = at;
            if (close != last && *close == '(') {
                ++close;
                while (close != last && (IsDigit(*close) || std::isalpha(static_cast<unsigned char>(*close)) || *close == '_')) ++close;
                if (close != last && *close == ')') at = close + 1;
            }
        } else {
            return {first, std::errc::invalid_argument};
        }
    } else if (at != last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
        if (exponent != last && IsDigit(*exponent)) {
            while (exponent != last && IsDigit(*exponent)) ++exponent;
            at = exponent;
        }
    }
    const std::string text(first, at);
    errno = 0;
    const T read = ReadBack(text.c_str(), T{});
    // Too large for T, or too small to be anything but zero: as from_chars,
    // the value is left as it was.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {at, std::errc::result_out_of_range};
    value = read;
    return {at, std::errc()};
}

}  // namespace

char* FloatToCharsByPrintf(char* first, char* last, float value) { return Shortest(first, last, value); }
char* FloatToCharsByPrintf(char* first, char* last, double value) { return Shortest(first, last, value); }
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

#if TO_CHARS_BY_C_LIBRARY
char* FloatToChars(char* first, char* last, float value) { return Shortest(first, last, value); }
char* FloatToChars(char* first, char* last, double value) { return Shortest(first, last, value); }
#else
char* FloatToChars(char* first, char* last, float value) { return std::to_chars(first, last, value).ptr; }
char* FloatToChars(char* first, char* last, double value) { return std::to_chars(first, last, value).ptr; }
#endif

#if FROM_CHARS_BY_C_LIBRARY
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}
#else
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#endif
