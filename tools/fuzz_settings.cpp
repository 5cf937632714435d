// libFuzzer entry for the settings reader. Besides memory errors (the build
// adds AddressSanitizer and UBSan), it traps when text that reads as
// settings does not come back the same after writing and reading again, or
// when what it read breaks an invariant the game relies on.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/files.h"
#include "persist/settings.h"

namespace {

bool Valid(const Settings& s) {
    if (s.windowWidth < kMinWindowWidth || s.windowWidth > kMaxWindowWidth) return false;
    if (s.windowHeight < kMinWindowHeight || s.windowHeight > kMaxWindowHeight) return false;
    for (const int volume : {s.masterVolume, s.musicVolume, s.effectsVolume}) {
        if (volume < 0 || volume > kMaxVolume) return false;
    }
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        if (s.keys[i] < kMinScancode || s.keys[i] > kMaxScancode) return false;
        if (std::count(s.keys.begin(), s.keys.end(), s.keys[i]) != 1) return false;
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
    const auto settings = SettingsFromText(text, error);
    if (!settings) return 0;
    if (!Valid(*settings)) __builtin_trap();
    std::string again;
    const auto back = SettingsFromText(SettingsToText(*settings), again);
    // Written settings read back whole and need no repair.
    if (!back || !again.empty() || !(*back == *settings)) __builtin_trap();
    return 0;
}
