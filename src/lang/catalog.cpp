/*
 * Turns the text of a `.po` file into a sorted list of translations and looks texts up in it.
 * ParseCatalog reads line by line, gathers one entry at a time in a PoEntry, and checks and stores
 * it when the next entry begins or the text ends. Conversions breaks a printf format into its
 * argument types; the parser compares those of original and translation, so that a translated
 * format cannot ask for other arguments. Sorting comes last and is what Find's binary search
 * relies on.
 */
#include "lang/catalog.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The conversions of a printf format, each as its length modifier and
// conversion letter, '*' widths and precisions counted as conversions of
// their own ("*" for an int argument).
std::optional<std::vector<std::string>> Conversions(std::string_view format) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
        // Part 0 is the width, part 1 the precision, which is there only after a '.'. A '*' in
        // either takes an int argument of its own, ahead of the value's.
        for (int part = 0; part < 2; ++part) {
            if (part == 1) {
                if (i >= format.size() || format[i] != '.') break;
                ++i;
            }
            if (i < format.size() && format[i] == '*') {
                found.emplace_back("*");
                ++i;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        std::string conversion;
        // The length modifier is kept with the letter because it changes the argument's type:
        // "%ld" and "%d" must not agree.
        while (i < format.size() && std::string_view("hljztL").find(format[i]) != std::string_view::npos) {
            conversion += format[i++];
        }
        if (i >= format.size() || std::string_view("diouxXeEfFgGaAcsp").find(format[i]) == std::string_view::npos) {
            return std::nullopt;
        }
        conversion += format[i];
        found.push_back(conversion);
    }
    return found;
}

// A printf format: one conversion at least, and every '%' a conversion or
// "%%" ("20%以下" is a text, never a format).
bool IsFormat(std::string_view text) {
    const auto conversions = Conversions(text);
    return conversions && !conversions->empty();
}

// Reads a quoted string at the start of `rest` (after blanks): its text
// with the escapes \n \t \r \\ \" taken; nullopt when it is not one.
std::optional<std::string> QuotedString(std::string_view rest) {
    const std::size_t open = rest.find_first_not_of(" \t");
    if (open == std::string_view::npos || rest[open] != '"') return std::nullopt;
    std::string text;
    for (std::size_t i = open + 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            if (rest.find_first_not_of(" \t\r", i + 1) != std::string_view::npos) return std::nullopt;
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= rest.size()) return std::nullopt;
        switch (rest[i]) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// The entry being read, before it is known to be usable. The has... flags tell a keyword that was
// seen with an empty string from one not seen yet; `line` is that of the msgid, for the problem
// messages.
struct PoEntry {
    std::string context;
    std::string original;
    std::string translation;
    bool fuzzy = false;
    bool plural = false;
    bool hasOriginal = false;
    bool hasTranslation = false;
    int line = 0;
};

}  // namespace

const std::string* Catalog::Find(std::string_view context, std::string_view original) const {
    // lower_bound gives the first entry not less than the key, which may be a different one or the
    // end, hence the check after it. The pointer returned points into entries_ and is good only
    // while the catalog stays in place unchanged.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), std::pair(context, original),
                                     [](const Entry& entry, const std::pair<std::string_view, std::string_view>& key) {
                                         return std::pair<std::string_view, std::string_view>(entry.context,
                                                                                              entry.original) < key;
                                     });
    return at != entries_.end() && at->context == context && at->original == original ? &at->translation : nullptr;
}

// A malformed format on either side gives false, even against itself. Two texts without
// conversions agree, their lists both being empty.
bool SameConversions(std::string_view a, std::string_view b) {
    const auto first = Conversions(a);
    const auto second = Conversions(b);
    return first && second && *first == *second;
}

Catalog ParseCatalog(std::string_view text, std::vector<std::string>& problems) {
    Catalog catalog;
    PoEntry entry;
    // The string that a line holding only a quoted string adds to, always a member of `entry` or
    // nullptr.
    std::string* field = nullptr;
    // Kept outside `entry` because the "#," line comes before its msgid, while the previous entry
    // is still open; finish() would otherwise wipe it.
    bool nextFuzzy = false;
    const auto problem = [&problems](int line, const std::string& what) {
        problems.push_back("line " + std::to_string(line) + ": " + what);
    };
    // Closes the entry: stores it or reports the first reason against it, then clears it for the
    // next. Without a msgid, or with an empty one as in the header, it is dropped without a
    // message.
    const auto finish = [&] {
        if (entry.hasOriginal && !entry.original.empty()) {
            const char* skip = nullptr;
            if (entry.fuzzy) {
                skip = "marked fuzzy";
            } else if (entry.plural) {
                skip = "plural forms are not used";
            } else if (!entry.hasTranslation || entry.translation.empty()) {
                // An empty msgstr is how a `.po` file marks a text still to be translated; storing
                // it would show nothing in place of the original.
                skip = "not translated";
            } else if (IsFormat(entry.original) && !SameConversions(entry.original, entry.translation)) {
                skip = "its % conversions differ from the original's";
            }
            if (skip != nullptr) {
                problem(entry.line, "\"" + entry.original + "\" skipped: " + skip);
            } else {
                catalog.entries_.push_back({entry.context, entry.original, entry.translation});
            }
        }
        entry = PoEntry{};
        field = nullptr;
    };

    int lineNumber = 0;
    std::size_t start = 0;
    // With no newline left, `end` is the text's size and `start` goes one past it, which ends the
    // loop. A text ending in a newline gives one more, empty line, which is passed over.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line[0] == '#') {
            if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) nextFuzzy = true;
            continue;
        }
        // A continuation line begins with its quote, so its word is empty. A keyword with nothing
        // after it leaves an empty rest, which QuotedString refuses.
        const std::size_t wordEnd = std::min(line.find_first_of(" \t\""), line.size());
        const std::string_view word = line.substr(0, wordEnd);
        const std::optional<std::string> value = QuotedString(line.substr(wordEnd));
        if (!value) {
            problem(lineNumber, "not a quoted string; the rest of the file is not read");
            // Clears the half-read entry so that the finish() after the loop cannot store it; the
            // entries closed before it are kept.
            entry = PoEntry{};
            break;
        }
        if (word.empty()) {
            if (field == nullptr) {
                problem(lineNumber, "a string continues nothing; the rest of the file is not read");
                break;
            }
            *field += *value;
            continue;
        }
        // A msgctxt always opens a new entry. A msgid does so only once the current one has its
        // translation; otherwise it belongs to the msgctxt just read, and closing there would lose
        // the context.
        if (word == "msgctxt" || (word == "msgid" && entry.hasTranslation)) finish();
        if (word == "msgctxt") {
            entry.context = *value;
            field = &entry.context;
        } else if (word == "msgid") {
            entry.original = *value;
            entry.hasOriginal = true;
            entry.fuzzy = nextFuzzy;
            entry.line = lineNumber;
            nextFuzzy = false;
            field = &entry.original;
        } else if (word == "msgid_plural" || word.substr(0, 7) == "msgstr[") {
            entry.plural = true;
            // msgid_plural stands between the msgid and its translations, so only a "msgstr[" line
            // counts as one. That lets the next msgid close this entry.
            entry.hasTranslation = entry.hasTranslation || word != "msgid_plural";
            field = nullptr;
        } else if (word == "msgstr") {
            entry.translation = *value;
            entry.hasTranslation = true;
            field = &entry.translation;
        } else {
            problem(lineNumber, "unknown keyword \"" + std::string(word) + "\"; the rest of the file is not read");
            entry = PoEntry{};
            break;
        }
    }
    // No keyword follows the last entry to close it.
    finish();
    auto& entries = catalog.entries_;
    const auto key = [](const Catalog::Entry& e) { return std::pair<std::string_view, std::string_view>(e.context, e.original); };
    // Stable, so that entries with the same key stay in the file's order and unique() below keeps
    // the one that came first.
    std::stable_sort(entries.begin(), entries.end(),
                     [&key](const Catalog::Entry& a, const Catalog::Entry& b) { return key(a) < key(b); });
    // Has to run before the duplicates are erased. Each one after the first is reported, so a text
    // given three times makes two messages.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (key(entries[i]) == key(entries[i - 1])) {
            problems.push_back("\"" + entries[i].original + "\" is translated twice; the first one is used");
        }
    }
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [&key](const Catalog::Entry& a, const Catalog::Entry& b) { return key(a) == key(b); }),
                  entries.end());
    return catalog;
}
