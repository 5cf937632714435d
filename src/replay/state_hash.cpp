/*
 * Reduces the tables' JSON text to numbers, one per table or one for all. Both go through
 * TableTexts, so any change to how state_json.cpp prints a table changes these values too.
 */
#include "replay/state_hash.h"

#include <string>

#include "replay/state_json.h"

namespace {

// Each checked table's text, in kCheckedTables' order.
std::array<std::string, kCheckedTables.size()> TableTexts() {
    // Every slot is listed so that a single moved bullet shows even when the counts agree. This
    // compiles only while kTableCount equals kCheckedTables' size.
    return TableJsonTexts(TableJsonScope{.everySlot = true, .clock = false});
}

}  // namespace

std::uint64_t HashText(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::array<std::uint32_t, kCheckedTables.size()> HashTables() {
    std::array<std::uint32_t, kCheckedTables.size()> hashes = {};
    const auto texts = TableTexts();
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::uint64_t hash = HashText(texts[t]);
        // Folds the upper half into the lower, so all 64 bits affect the result.
        hashes[t] = static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }
    return hashes;
}

std::uint64_t DigestTables() {
    std::string all;
    for (const std::string& text : TableTexts()) {
        all += text;
        // Marks where each table ends, so "ab", "c" and "a", "bc" do not join into the same text.
        all += '\n';
    }
    return HashText(all);
}
