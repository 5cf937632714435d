// libFuzzer entry for the records reader. Besides memory errors (the build
// adds AddressSanitizer and UBSan), it traps when text that reads as records
// does not come back the same after writing and reading again, or when what
// it read breaks an invariant the screens rely on.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/files.h"
#include "persist/records.h"

namespace {

bool ValidDay(const std::string& date) {
    return date.empty() || (date.size() == 10 && date[4] == '-' && date[7] == '-');
}

bool Valid(const Records& records) {
    for (const DifficultyRecords& r : records.byDifficulty) {
        if (r.recent.size() > static_cast<std::size_t>(kRecentResults)) return false;
        if (r.bestRank < 0 || r.bestRank > kMaxRankIndex || !std::isfinite(r.bestRating) || !ValidDay(r.bestDate)) {
            return false;
        }
        if (!r.hasBest && (r.bestTotal != 0 || r.bestRating != 0.0f || r.bestRank != 0 || !r.bestDate.empty())) {
            return false;
        }
        for (const ResultEntry& e : r.recent) {
            if (e.rank < 0 || e.rank > kMaxRankIndex || !std::isfinite(e.rating) || !ValidDay(e.date)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader reads no more than this (ReadSmallFile); a larger file is
    // set aside unparsed. Run with -max_len=1048576 to reach the cap.
    if (size > persist::kMaxFileBytes) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto records = RecordsFromText(text, error);
    if (!records) return 0;
    if (!Valid(*records)) __builtin_trap();
    std::string again;
    const auto back = RecordsFromText(RecordsToText(*records), again);
    // Written records read back whole and need no repair. The comparison
    // is by value, so -0.0 and 0.0 ratings count as the same.
    if (!back || !again.empty() || !(*back == *records)) __builtin_trap();
    return 0;
}
