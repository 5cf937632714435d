#include "platform/pacing.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/kit_internal.h"

namespace kit {
namespace {

constexpr double kTickSeconds = 1.0 / 60.0;
// The last stretch before a deadline is spun rather than slept, since a
// sleep may overshoot by about a millisecond.
constexpr double kSpinSeconds = 0.0015;

bool virtualClock = false;
// Where the display itself runs at 60 Hz the vsynced buffer swap is the wait.
bool vsyncPaced = false;
bool presentedSinceTick = false;
std::uint64_t virtualTicks = 0;
std::uint64_t startCounter = 0;
double lastTickTime = 0.0;
FramePacer pacer;
// Ticks since ClockStart, whichever clock runs.
int tickCount = 0;
std::function<void(int)> tickHook;

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void WaitUntil(double wake) {
    for (;;) {
        const double left = wake - Seconds();
        if (left <= 0.0) {
            return;
        }
        if (left > kSpinSeconds) {
            SDL_Delay(static_cast<Uint32>((left - kSpinSeconds) * 1000.0));
        }
    }
}

}  // namespace

void ClockStart(bool useVirtualClock, bool paceByVsync) {
    virtualClock = useVirtualClock;
    vsyncPaced = paceByVsync;
    presentedSinceTick = false;
    virtualTicks = 0;
    startCounter = SDL_GetPerformanceCounter();
    lastTickTime = 0.0;
    tickCount = 0;
    pacer.Start(0.0);
}

void ClockStop() {
    virtualClock = false;
    tickHook = nullptr;
}

void ClockNotePresent() { presentedSinceTick = true; }

int ClockTicks() { return tickCount; }

void ClockTick() {
    if (virtualClock) {
        ++virtualTicks;
        return;
    }
    const double now = Seconds();
    const bool swapWaited = vsyncPaced && presentedSinceTick && now - lastTickTime >= 0.75 * kTickSeconds;
    presentedSinceTick = false;
    if (swapWaited) {
        // The swap already returned at a vertical blank; keep the deadline
        // clock in step with the display instead of adding a second wait.
        pacer.Start(now);
    } else {
        WaitUntil(pacer.NextWake(now));
    }
    lastTickTime = Seconds();
}

}  // namespace kit

int KitNowMs() {
    std::uint64_t ms = 0;
    if (kit::virtualClock) {
        ms = kit::virtualTicks * 1000U / 60U;
    } else {
        ms = static_cast<std::uint64_t>(kit::Seconds() * 1000.0);
    }
    return static_cast<int>(ms & 0x7FFFFFFFU);
}

void KitWaitVBlank(int count) {
    for (int i = 0; i < count && !kit::WindowClosed(); ++i) {
        kit::ClockTick();
        kit::InputTick();
        ++kit::tickCount;
        if (kit::tickHook) {
            kit::tickHook(kit::tickCount);
        }
    }
}

void KitTestOnTick(std::function<void(int tick)> hook) { kit::tickHook = std::move(hook); }
