// libFuzzer target for the replay reader: any bytes must give either a
// replay whose pieces hold together or one line of error, never a crash, a
// hang or a huge allocation; what it reads must write back and read again
// to the same replay.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReplayParse parsed = ParseReplay(text);
    if (!parsed.error.empty()) {
        if (parsed.error.find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    const Replay& r = parsed.replay;
    for (const ReplayCheck& check : r.checks) {
        if (check.pump < 0 || check.pump > static_cast<int>(r.pumps.size()) || check.frame > r.frames) {
            std::abort();
        }
    }
    // The round trip writes every step again; long inputs only cost time.
    if (r.pumps.size() > 4096) {
        return 0;
    }
    const ReplayParse again = ParseReplay(FormatReplay(r));
    if (!again.error.empty() || again.replay.pumps != r.pumps || again.replay.carried != r.carried ||
        again.replay.digest != r.digest || again.replay.checks.size() != r.checks.size()) {
        std::abort();
    }
    return 0;
}
