// The kit's run: its start and its end, and the pass, the one place where
// the window, the clock and the input meet. A pump takes up the window's
// events and a set of input, a tick ends the pass on the 60 Hz clock and
// decides whether the next one is drawn, a present shows the target; none
// of the three seams calls another.

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/kit_internal.h"

namespace kit {
namespace {

bool RunGoesOn() { return !CloseRequested() && InputRunEnd() == KitRunEnd::Running; }

#if defined(__EMSCRIPTEN__)
bool (*hostFrame)() = nullptr;
void (*hostFinished)() = nullptr;

// One animation frame: the passes that are due.
void HostFrame() {
    ClockHostFrameBegins();
    bool drawn = true;
    while (ClockPassDue(drawn)) {
        SetPassDrawn(drawn);
        if (!hostFrame()) {
            emscripten_cancel_main_loop();
            hostFinished();
            // The page says the game has ended instead of leaving its last
            // picture standing.
            EM_ASM(if (Module['onGameQuit']) Module['onGameQuit']());
            return;
        }
    }
}
#endif

}  // namespace
}  // namespace kit

void KitDriveFrames(bool (*frame)(), void (*finished)()) {
#if defined(__EMSCRIPTEN__)
    kit::hostFrame = frame;
    kit::hostFinished = finished;
    kit::ClockLetHostPace();
    // 0 frames a second: the browser's animation frames, at the display's
    // own rate; not simulating an endless loop, so main returns.
    emscripten_set_main_loop(kit::HostFrame, 0, false);
#else
    while (frame()) {
    }
    finished();
#endif
}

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
        if (ShowAgainIfExposed()) {
            ClockNotePresent();
        }
        SetPassDrawn(ClockTick());
        InputTick();
        ClockTickEnded();
    }
}
