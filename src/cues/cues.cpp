/*
 * Collects cues in one fixed array, filled in order and handed out without copying.
 */
#include "cues/cues.h"

namespace {

constexpr int kMaxCues = 128;

RaisedCue raised[kMaxCues];
int count = 0;

void Keep(const RaisedCue& cue) {
    if (count < kMaxCues) {
        raised[count++] = cue;
    }
}

}  // namespace

void RaiseCue(Cue cue, int variant) { Keep(RaisedCue{cue, variant, false, Vec3{}}); }

void RaiseWorldCue(Cue cue, Vec3 position, int variant) { Keep(RaisedCue{cue, variant, true, position}); }

std::span<const RaisedCue> TakeCues() {
    const std::span<const RaisedCue> taken(raised, static_cast<std::size_t>(count));
    // Only the count resets; the entries stay readable through the view until Keep overwrites
    // index 0.
    count = 0;
    return taken;
}
