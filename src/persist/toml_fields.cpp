#include "persist/toml_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "math/float_text.h"

namespace persist {
namespace {

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

std::string Shortest(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// toml++ 3.3.0 asks whether a non-ASCII character is whitespace in many
// places (between tokens, in multi-line strings), and for most code points
// in U+00A1..U+0499, U+2F3E..U+3337 and U+FB26..U+FEFE that test reaches
// its "unreachable" end: undefined behaviour, found by fuzzing. None of them
// is whitespace, so each is swapped for another non-whitespace character
// the test answers properly (U+4E00) before parsing. The swap changes only
// text inside comments and strings, and the game reads no string with
// non-ASCII in it; anywhere else the character was an error and stays one.
bool UndefinedInTomlWhitespaceTest(char32_t c) {
    if (c <= 0xA0 || c >= 0xFEFF || c == 0x3000) return false;
    const std::uint64_t child = (static_cast<std::uint64_t>(c) - 0xA0) / 0x3FA;
    if (((std::uint64_t{1} << child) & 0x7FFFFFFFFFFFF75EULL) != 0) return false;
    return child != 5 && child != 7;
}

std::string WithoutUndefinedWhitespaceTests(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only well-formed 2- and 3-byte sequences can name such a code
        // point; anything else passes through for the parser to judge.
        if (byte >= 0xC2 && byte <= 0xEF) {
            const std::size_t length = byte < 0xE0 ? 2 : 3;
            bool wellFormed = i + length <= text.size();
            char32_t c = byte & (length == 2 ? 0x1F : 0x0F);
            for (std::size_t k = 1; wellFormed && k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                wellFormed = (next & 0xC0) == 0x80;
                c = (c << 6) | (next & 0x3F);
            }
            if (wellFormed && (length == 2 || c >= 0x800) && UndefinedInTomlWhitespaceTest(c)) {
                out += "\xE4\xB8\x80";  // U+4E00
                i += length;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

bool BareKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Where the string opening at `open` ends (one past its closing quote), as
// TOML reads it; at the line's end for a one-line string left open.
std::size_t StringEnd(std::string_view text, std::size_t open, bool multiLine) {
    const char quote = text[open];
    std::size_t i = open + (multiLine ? 3 : 1);
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' && !multiLine) return i;
        if (c == '\\' && quote == '"' && i + 1 < text.size() && (multiLine || text[i + 1] != '\n')) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (!multiLine) return i + 1;
            // A multi-line string may end in one or two quotes of its own
            // before the closing three.
            std::size_t run = 0;
            while (i + run < text.size() && text[i + run] == quote) ++run;
            if (run >= 3) return i + std::min<std::size_t>(run, 5);
            i += run;
            continue;
        }
        ++i;
    }
    return text.size();
}

// Where the first chain of more than kMaxKeyDepth key parts (bare or
// quoted, joined by dots) ends, outside strings and comments; npos when
// there is none. Numbers and times make chains of two at most.
std::size_t TooDeepKeyAt(std::string_view text) {
    int parts = 0;
    bool afterDot = false;
    // Counts one more part; true once the chain is too long.
    auto anotherPart = [&] {
        parts = afterDot ? parts + 1 : 1;
        afterDot = false;
        return parts > kMaxKeyDepth;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (BareKeyCharacter(c)) {
            while (i < text.size() && BareKeyCharacter(text[i])) ++i;
            if (anotherPart()) return i;
        } else if (c == '"' || c == '\'') {
            const bool multiLine = text.compare(i, 3, c == '"' ? "\"\"\"" : "'''") == 0;
            i = StringEnd(text, i, multiLine);
            if (!multiLine && anotherPart()) return i;
            if (multiLine) {
                parts = 0;
                afterDot = false;
            }
        } else if (c == '.' && parts > 0 && !afterDot) {
            afterDot = true;
            ++i;
        } else {
            if (c == '#') {
                i = text.find('\n', i);
                if (i == std::string_view::npos) break;
            }
            parts = 0;
            afterDot = false;
            ++i;
        }
    }
    return std::string_view::npos;
}

// "line L, column C" of byte `at`, counting characters as toml++ does.
std::string PlaceOf(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

void FieldReader::Float(const toml::table* table, std::string_view where, std::string_view key, double lo,
                        double hi, float& out) {
    const toml::node* node = Find(table, key);
    if (node == nullptr) return;
    double value = 0.0;
    if (const auto* f = node->as_floating_point()) {
        value = f->get();
    } else if (const auto* i = node->as_integer()) {
        value = static_cast<double>(i->get());
    } else {
        Note(Name(where, key) + " is not a number; reset to the default");
        return;
    }
    if (std::isnan(value)) {
        Note(Name(where, key) + " is nan; reset to the default");
        return;
    }
    if (value < lo || value > hi) {
        const double clamped = value < lo ? lo : hi;
        Note(Name(where, key) + " = " + Shortest(value) + " is outside " + Shortest(lo) + ".." + Shortest(hi) +
             "; clamped to " + Shortest(clamped));
        value = clamped;
    }
    // In range of float by the caller's bounds, so the conversion is defined.
    out = static_cast<float>(value);
}

void FieldReader::Date(const toml::table* table, std::string_view where, std::string_view key, std::string& out) {
    const toml::node* node = Find(table, key);
    if (node == nullptr) return;
    std::string text;
    if (const auto* s = node->as_string()) {
        text = s->get();
    } else if (const auto* d = node->as_date()) {
        const toml::date date = d->get();
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(date.year),
                      static_cast<int>(date.month), static_cast<int>(date.day));
        text = buffer;
    } else {
        Note(Name(where, key) + " is not a date; left empty");
        out.clear();
        return;
    }
    if (!text.empty() && !ValidDate(text)) {
        Note(Name(where, key) + " is not a date as YYYY-MM-DD; left empty");
        text.clear();
    }
    out = std::move(text);
}

bool ValidDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    auto number = [&](std::size_t from, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return false;
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

std::optional<toml::table> ParseToml(std::string_view text, std::string& error) {
    if (const std::size_t at = TooDeepKeyAt(text); at != std::string_view::npos) {
        error = PlaceOf(text, at) + ": a key of more than " + std::to_string(kMaxKeyDepth) + " parts";
        return std::nullopt;
    }
    try {
        return toml::parse(WithoutUndefinedWhitespaceTests(text));
    } catch (const toml::parse_error& e) {
        const toml::source_position at = e.source().begin;
        error = "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " +
                std::string(e.description());
        return std::nullopt;
    }
}

std::string TomlFloat(float value) {
    // The reader takes the digits as a double and narrows that to float.
    // The shortest digits that name the float read back as it in all but
    // rare cases near a rounding tie; there the double's digits, which name
    // the widened value exactly, are written instead.
    char buffer[64];
    char* end = FloatToChars(buffer, buffer + sizeof buffer, value);
    double back = 0.0;
    FloatFromChars(buffer, end, back);
    if (std::isfinite(value) && static_cast<float>(back) != value) {
        end = FloatToChars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    }
    std::string text(buffer, end);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

}  // namespace persist
