/*
 * Turns the carried fields of the live tables into `set` lines and reads such lines back, one
 * field at a time. Both directions walk VisitTables and VisitFields and pick fields at compile
 * time by kCarriedUse, so no list of them is kept here. Three overload families work by value
 * type: Put writes, Take parses, Within checks the range. A value reaches its table only after a
 * copy of it has passed both Take and Within.
 */
#include "replay/carried_tables.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "math/float_text.h"
#include "math/vec3.h"
#include "replay/key_script.h"
#include "state/table_fields.h"
#include "state/tables.h"

namespace {

// ---- writing ----

template <std::integral T>
void Put(std::string& out, T v) {
    // Each value brings its own leading space, so values can simply be appended after a field's
    // name. 24 characters are enough for a 64-bit number, at most 20 with its sign.
    char text[24];
    out += ' ';
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}
void Put(std::string& out, float v) {
    char text[32];
    out += ' ';
    out.append(text, FloatToChars(text, text + sizeof text, v));
}
void Put(std::string& out, const Vec3& v) {
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
}
// The scalar overloads must stay declared above this one: for built-in element types the call
// inside finds only what is already declared. The array forms of Take and Within depend on the
// same order.
template <typename T, std::size_t N>
void Put(std::string& out, const T (&values)[N]) {
    for (const T& v : values) {
        Put(out, v);
    }
}

// ---- reading ----

// Takes the next space-separated word of `text`.
std::string_view NextWord(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    // The space after the word stays in `text` for the next call to skip: " 1 2" gives "1" and
    // leaves " 2".
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    return word;
}

// The word must be used up whole: "12x" stops at the x and fails, as does a number too large for T
// or a text that has run out.
template <typename T>
    requires std::integral<T> || std::floating_point<T>
bool Take(std::string_view& text, T& v) {
    const std::string_view word = NextWord(text);
    std::from_chars_result read;
    if constexpr (std::floating_point<T>) {
        read = FloatFromChars(word.data(), word.data() + word.size(), v);
    } else {
        read = std::from_chars(word.data(), word.data() + word.size(), v);
    }
    const auto [end, ec] = read;
    return !word.empty() && ec == std::errc{} && end == word.data() + word.size();
}
bool Take(std::string_view& text, Vec3& v) { return Take(text, v.x) && Take(text, v.y) && Take(text, v.z); }
template <typename T, std::size_t N>
bool Take(std::string_view& text, T (&values)[N]) {
    for (T& v : values) {
        if (!Take(text, v)) {
            return false;
        }
    }
    return true;
}

// Both bounds are inclusive. double holds each float and 32-bit integer exactly, so the cast moves
// none of them across a bound.
template <typename T>
    requires std::integral<T> || std::floating_point<T>
bool Within(T v, FieldRange range) {
    // False for NaN too.
    return static_cast<double>(v) >= range.low && static_cast<double>(v) <= range.high;
}
bool Within(const Vec3& v, FieldRange range) { return Within(v.x, range) && Within(v.y, range) && Within(v.z, range); }
template <typename T, std::size_t N>
bool Within(const T (&values)[N], FieldRange range) {
    for (const T& v : values) {
        if (!Within(v, range)) {
            return false;
        }
    }
    return true;
}

// Reads one field's line; applies it only when `apply`. Empty when the line
// is whole and in range; else what is wrong with it.
std::string ReadCarriedField(std::string_view line, bool apply) {
    // In "GameSession.frameCounter 1234" the dot is at 11 and the space at 24, leaving 12
    // characters for the field. A dot after the space belongs to a value and does not count.
    const std::size_t dot = line.find('.');
    const std::size_t space = line.find(' ');
    if (dot == std::string_view::npos || space == std::string_view::npos || dot > space) {
        return Quoted(line.substr(0, space)) + ": not a table's field";
    }
    const std::string_view table = line.substr(0, dot);
    const std::string_view field = line.substr(dot + 1, space - dot - 1);
    std::string_view values = line.substr(space);
    // Stands unless a carried field matches below, so a field that exists but is not carried gets
    // this answer too.
    std::string error = Quoted(line.substr(0, space)) + ": no such field";
    VisitTables([&](const char* tableName, auto& t) {
        if (table != tableName) {
            return;
        }
        VisitFields(t, [&](const char* fieldName, auto& value, auto use) {
            if constexpr (kCarriedUse<decltype(use)>) {
                if (field != fieldName) {
                    return;
                }
                // Parsed into a copy, so a bad line leaves the table as it was.
                std::remove_cvref_t<decltype(value)> parsed;
                std::string_view rest = values;
                error = std::string(tableName) + "." + fieldName + ": ";
                // Take goes first because `parsed` may hold indeterminate values until it
                // succeeds.
                if (!Take(rest, parsed)) {
                    error += "a value is missing or is not a number";
                } else if (!NextWord(rest).empty()) {
                    error += "more values than the field holds";
                } else if (!Within(parsed, use.range)) {
                    char low[32];
                    char high[32];
                    error += "a value outside " +
                             std::string(low, FloatToChars(low, low + sizeof low, use.range.low)) + ".." +
                             std::string(high, FloatToChars(high, high + sizeof high, use.range.high));
                } else {
                    if (apply) {
                        // memcpy, because the field can be an array, which has no assignment.
                        std::memcpy(&value, &parsed, sizeof parsed);
                    }
                    error.clear();
                }
            }
        });
    });
    return error;
}

}  // namespace

std::string FormatCarriedTables() {
    std::string out;
    VisitTables([&out](const char* table, auto& t) {
        VisitFields(t, [&](const char* field, const auto& value, auto use) {
            if constexpr (kCarriedUse<decltype(use)>) {
                out += "set ";
                out += table;
                out += '.';
                out += field;
                Put(out, value);
                out += '\n';
            }
        });
    });
    return out;
}

std::string CheckCarriedField(std::string_view line) { return ReadCarriedField(line, false); }

// Writes its field at once, so if a later line fails the earlier ones stay applied. Passing all
// the lines through CheckCarriedField first avoids a half-applied set.
std::string ApplyCarriedField(std::string_view line) { return ReadCarriedField(line, true); }
