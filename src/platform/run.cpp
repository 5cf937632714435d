// The kit's run: its start and its end, and the pass, the one place where
// the window, the clock and the input meet. A pump takes up the window's
// events and a set of input, a tick ends the pass on the 60 Hz clock and
// decides whether the next one is drawn, a present shows the target; none
// of the three seams calls another.

#include <SDL.h>

#include "platform/kit_internal.h"

namespace kit {
namespace {

bool RunGoesOn() { return !CloseRequested() && InputRunEnd() == KitRunEnd::Running; }

}  // namespace
}  // namespace kit

int KitInit() {
    using namespace kit;
    if (Started()) {
        return 0;
    }
    bool vsyncPaced = false;
    if (!DisplayStart(vsyncPaced)) {
        return -1;
    }
    ForgetMissingMedia();
    TraceStart();
    liveDisplay.started = true;
    ClockStart(Modes().virtualClock, vsyncPaced);
    SetPassDrawn(true);
    InputStart(Modes().scriptedInput, !Modes().nullDisplay);
    RandomStart();
    DrawStart();
    ViewStart();
    AudioStart(Modes().recordedAudio);
    return 0;
}

void KitShutdown() {
    using namespace kit;
    if (!Started()) {
        return;
    }
    AudioStop();
    DrawStop();
    InputStop();
    ClockStop();
    DisplayStop();
    liveDisplay.started = false;
}

int KitPumpMessages() {
    using namespace kit;
    SDL_Event event;
    while (NextWindowEvent(event)) {
        InputEvent(event);
        WindowEvent(event);
    }
    InputPump(RunGoesOn());
    AudioPump();
    return RunGoesOn() ? 0 : 1;
}

KitRunEnd KitRunEndReason() { return kit::CloseRequested() ? KitRunEnd::WindowClosed : kit::InputRunEnd(); }

void KitPresent() {
    using namespace kit;
    if (!Started()) {
        return;
    }
    Record("KitPresent");
    if (!PassDrawn()) {
        return;
    }
    PresentTarget(false);
    ClockNotePresent();
}

void KitPresentAgain() {
    using namespace kit;
    if (!Started()) {
        return;
    }
    Record("KitPresentAgain");
    // Nothing has been drawn since the last presentation (a skipped pass
    // draws nowhere), so presenting shows the same target again.
    PresentTarget(true);
    ClockNotePresent();
}

void KitWaitVBlank(int count) {
    using namespace kit;
    for (int i = 0; i < count && RunGoesOn(); ++i) {
        SetPassDrawn(ClockTick());
        InputTick();
        ClockTickEnded();
    }
}
