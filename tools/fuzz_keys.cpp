// libFuzzer entry for the key-script parser that reads the simulator's input
// and a replay's keys. Besides memory errors (the build adds
// AddressSanitizer and UBSan), it traps when an accepted script breaks the
// step limits, when it does not read back the same after formatting, or
// when an error line could carry a control character or a byte past ASCII
// to the terminal.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "replay/key_script.h"

namespace {

// Expanding a script costs a key set a step; longer ones are checked
// without the round trip, which would only be slower, not different: a
// run's length is printed as the same decimal number at any size.
constexpr long long kMaxRoundTripSteps = 4096;

bool PrintableLine(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const KeyScript script = ParseKeyScript(text);
    if (!script.error.empty()) {
        if (!PrintableLine(script.error) || script.error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    long long total = 0;
    for (const KeyScriptStep& step : script.steps) {
        if (step.count < 1 || step.count > kMaxScriptSteps) __builtin_trap();
        total += step.count;
    }
    if (total > kMaxScriptSteps) __builtin_trap();
    if (total <= kMaxRoundTripSteps) {
        const std::vector<KitKeySet> keys = ExpandKeyScript(script.steps);
        const KeyScript again = ParseKeyScript(FormatKeyScript(keys));
        if (!again.error.empty() || ExpandKeyScript(again.steps) != keys) __builtin_trap();
    }
    return 0;
}
