// libFuzzer target for playing a replay, as the R list and --replay do:
// whatever the reader accepts is put in place (the carried tables, the
// generator, Esc's latch) and its input played on the headless kit for a few
// hundred pumps. Any bytes must give an error or a playback; the sanitizers
// the fuzz build adds stop at an index outside its table, a division by zero
// or any other undefined behaviour the values could cause.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/main_loop.h"
#include "app/replays.h"
#include "platform/kit_test.h"
#include "replay/replay_file.h"

namespace {

// Enough for the first checks, the first waves and a pause; longer only
// slows the search.
constexpr std::size_t kPlayedPumps = 300;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KitTestModes modes = KitTestHeadless();
    modes.recordedAudio = true;
    modes.scriptedInput = false;
    KitTestSetModes(modes);
    return StartUp() == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ReplayParse parsed = ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.error.empty()) {
        return 0;
    }
    Replay replay = parsed.replay;
    if (replay.pumps.size() > kPlayedPumps) {
        replay.pumps.resize(kPlayedPumps);
    }
    // A header that disagrees with what it carries is refused here.
    if (!BeginPlayback(replay).empty()) {
        return 0;
    }
    RunMainLoopFromPlay();
    EndPlayback();
    return 0;
}
