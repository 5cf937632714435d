#pragma once

// The slot tables are mostly empty most of the time, so their drawing walks
// them in runs of kSlotRun slots: a run without a live slot is passed over
// in one test. A table walked so keeps its slot count a multiple of the run.

#include <cstdint>

inline constexpr int kSlotRun = 20;

// Whether any of the kSlotRun counts (lives, alive flags) from `counts` is
// above zero; or-ed together rather than tested one by one, so the common
// empty run costs no branch a slot.
inline bool AnyLiveInRun(const std::int32_t* counts) {
    int live = 0;
    for (int i = 0; i < kSlotRun; ++i) {
        live |= counts[i] > 0 ? 1 : 0;
    }
    return live != 0;
}
