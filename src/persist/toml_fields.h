#pragma once

// Reading the game's TOML files field by field. A field that is absent keeps
// its default silently (files from older versions lack newer fields); one
// that is present but unusable is repaired (clamped, or reset to its
// default) and the first such repair is noted, for the one line the loader
// prints. Unknown keys are never looked at.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace persist {

class FieldReader {
public:
    // The first repair, as "<section>.<key> ...: what was done"; empty when
    // every field read as written.
    const std::string& note() const { return note_; }
    void Note(std::string what) {
        if (note_.empty()) note_ = std::move(what);
    }

    // `section` (a table at the top level, or null when absent or when it is
    // something else, noted).
    const toml::table* Section(const toml::table& root, std::string_view name) {
        const toml::node* node = root.get(name);
        if (node == nullptr) return nullptr;
        if (const toml::table* table = node->as_table()) return table;
        Note(std::string(name) + " is not a section; its values are reset");
        return nullptr;
    }

    void Bool(const toml::table* table, std::string_view where, std::string_view key, bool& out) {
        const toml::node* node = Find(table, key);
        if (node == nullptr) return;
        if (const auto* value = node->as_boolean()) {
            out = value->get();
            return;
        }
        Note(Name(where, key) + " is not true or false; reset to the default");
    }

    // An integer clamped to lo..hi.
    void Int(const toml::table* table, std::string_view where, std::string_view key, std::int64_t lo,
             std::int64_t hi, int& out) {
        std::int64_t value = out;
        if (!Integer(table, where, key, value)) return;
        if (value < lo || value > hi) {
            const std::int64_t clamped = value < lo ? lo : hi;
            Note(Name(where, key) + " = " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                 std::to_string(hi) + "; clamped to " + std::to_string(clamped));
            value = clamped;
        }
        out = static_cast<int>(value);
    }

    // An integer that must lie in lo..hi, reset to its default otherwise
    // (for codes, where a clamped value would mean something else).
    void Code(const toml::table* table, std::string_view where, std::string_view key, std::int64_t lo,
              std::int64_t hi, int& out) {
        std::int64_t value = out;
        if (!Integer(table, where, key, value)) return;
        if (value < lo || value > hi) {
            Note(Name(where, key) + " = " + std::to_string(value) + " is not " + std::to_string(lo) + ".." +
                 std::to_string(hi) + "; reset to the default");
            return;
        }
        out = static_cast<int>(value);
    }

    // A string of at most `maxLength` ASCII letters, digits, '_' and '-'
    // (a code, never a path or text to show); reset to the default
    // otherwise.
    void Word(const toml::table* table, std::string_view where, std::string_view key, std::size_t maxLength,
              std::string& out) {
        const toml::node* node = Find(table, key);
        if (node == nullptr) return;
        const auto* value = node->as_string();
        if (value == nullptr || !IsWord(value->get(), maxLength)) {
            Note(Name(where, key) + " is not a code of up to " + std::to_string(maxLength) +
                 " letters; reset to the default");
            return;
        }
        out = value->get();
    }
    static bool IsWord(std::string_view text, std::size_t maxLength) {
        if (text.size() > maxLength) return false;
        for (const char c : text) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-';
            if (!ok) return false;
        }
        return true;
    }

    // A number (an integer is taken as its value), finite, clamped to lo..hi.
    void Float(const toml::table* table, std::string_view where, std::string_view key, double lo, double hi,
               float& out);

    // A calendar date as "YYYY-MM-DD", written as a string or as a TOML
    // date. Anything that is not a real date becomes "" (unknown).
    void Date(const toml::table* table, std::string_view where, std::string_view key, std::string& out);

    static const toml::node* Find(const toml::table* table, std::string_view key) {
        return table == nullptr ? nullptr : table->get(key);
    }
    static std::string Name(std::string_view where, std::string_view key) {
        return std::string(where) + "." + std::string(key);
    }

private:
    bool Integer(const toml::table* table, std::string_view where, std::string_view key, std::int64_t& out) {
        const toml::node* node = Find(table, key);
        if (node == nullptr) return false;
        if (const auto* value = node->as_integer()) {
            out = value->get();
            return true;
        }
        Note(Name(where, key) + " is not a whole number; reset to the default");
        return false;
    }

    std::string note_;
};

// True for "YYYY-MM-DD" naming a day that exists (year 0001..9999,
// Gregorian leap years).
bool ValidDate(std::string_view text);

// toml++ follows dotted keys and table headers ([a.b.c]) one call deeper a
// part, with no limit of its own (it has one, 256, for arrays and inline
// tables within each other), so a key of 100,000 parts overflows the
// stack. The game's files nest two deep; a longer chain of parts joined by
// dots can only be a key (a float or a time has one dot), and one longer
// than this is refused before toml++ sees it.
inline constexpr int kMaxKeyDepth = 32;

// Parses TOML; on a syntax error or a key of more than kMaxKeyDepth parts,
// nullopt with "line L, column C: what" in `error`.
std::optional<toml::table> ParseToml(std::string_view text, std::string& error);

// A float as TOML writes it back to the same float: the shortest digits that
// round-trip, always with a '.' or an exponent so that it stays a float.
std::string TomlFloat(float value);

}  // namespace persist
