#include "platform/pacing.h"

#include <SDL.h>

#if defined(__linux__)
#include <unistd.h>

#include <cerrno>
#include <ctime>
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "platform/kit_internal.h"

namespace kit {

void FrameSchedule::Start(double now) {
    pacer_.Start(now);
    drawing_ = true;
    undrawnLeft_ = 0;
    hostAtOnce_ = true;
}

void FrameSchedule::SetFastForward(int stepsPerDrawnPass) {
    fastForward_ = std::max(stepsPerDrawnPass, 1);
    undrawnLeft_ = 0;
}

FrameSchedule::Next FrameSchedule::EndPass(double now, bool presented, bool swapWaited) {
    hostAtOnce_ = false;
    if (fastForward_ > 1) {
        if (!drawing_) {
            drawing_ = --undrawnLeft_ <= 0;
            hostAtOnce_ = true;
            return Next{now, drawing_};
        }
        undrawnLeft_ = fastForward_ - 1;
        drawing_ = false;
        hostWake_ = pacer_.NextWake(now);
        return Next{hostWake_, false};
    }
    if (hostPaced_) {
        // The next call decides whether the next pass draws.
        hostWake_ = pacer_.NextWake(now);
        return Next{hostWake_, true};
    }
    const double behind = now - pacer_.Deadline();
    // Where the swap paces, a pass is late once it has missed a blank.
    const bool late = presented && behind > (swapWaited ? period_ / 2 : kLateSeconds);
    double wake = now;
    if (swapWaited && !late) {
        // The swap already waited for the display: keep the deadlines in
        // step with its blanks instead of adding a wait of our own.
        pacer_.Start(now);
    } else {
        wake = pacer_.NextWake(now);
    }
    drawing_ = !(drawing_ && late);
    return Next{wake, drawing_};
}

bool FrameSchedule::HostPassDue(double frameStart) {
    if (!hostAtOnce_ && hostWake_ > frameStart) {
        return false;
    }
    if (fastForward_ == 1) {
        // The last pass due in this call draws; one whose follower is due
        // too would be drawn over before the host shows it.
        drawing_ = hostAtOnce_ || hostWake_ + period_ > frameStart;
    }
    return true;
}

void FrameStats::Distribution::Add(double seconds) {
    const double bin = std::floor(seconds / kBinSeconds);
    bins[static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(kBins - 1)))] += 1;
    ++count;
    total += seconds;
    max = std::max(max, seconds);
}

double FrameStats::Distribution::Percentile(double fraction) const {
    // The sample of this rank, counted from 1, and the bin that holds it.
    const auto rank = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count)));
    std::uint64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins[static_cast<std::size_t>(bin)];
        if (seen >= std::max<std::uint64_t>(rank, 1)) {
            return bin == kBins - 1 ? max : std::min((bin + 1) * kBinSeconds, max);
        }
    }
    return max;
}

void FrameStats::NoteStep(double seconds) { steps_.Add(seconds); }

void FrameStats::NoteDrawn(double seconds) { drawn_.Add(seconds); }

std::string FrameStats::Report() const {
    std::string text;
    char line[160];
    const auto append = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    const auto distribution = [&](const char* name, const Distribution& d) {
        if (d.count == 0) {
            append("%-16s none\n", name);
            return;
        }
        append("%-16s median %.1f  p95 %.1f  p99 %.1f  max %.1f\n", name, 1000 * d.Percentile(0.5),
               1000 * d.Percentile(0.95), 1000 * d.Percentile(0.99), 1000 * d.max);
    };
    const std::uint64_t steps = steps_.count;
    append("steps            %llu in %.1f s, %.1f per second\n", static_cast<unsigned long long>(steps),
           steps_.total, steps_.total > 0 ? static_cast<double>(steps) / steps_.total : 0.0);
    distribution("step ms", steps_);
    distribution("drawn frame ms", drawn_);
    append("frames skipped   %llu of %llu (%.1f %%)\n", static_cast<unsigned long long>(skipped_),
           static_cast<unsigned long long>(steps), steps > 0 ? 100.0 * static_cast<double>(skipped_) / steps : 0.0);
    if (firstFrameMs_ >= 0) {
        append("first frame      %.0f ms after the program started (the system times a start to about 10 ms)\n",
               firstFrameMs_);
    }
    return text;
}

namespace {

bool virtualClock = false;
// Where the display itself runs at 60 Hz the vsynced buffer swap is the wait.
bool vsyncPaced = false;
bool presentedThisPass = false;
std::uint64_t virtualTicks = 0;
// Clock seconds at ClockStart, and when the last tick ended (pass start).
double startSeconds = 0.0;
double lastTickEnd = 0.0;
FrameSchedule schedule;
// Ticks since ClockStart, whichever clock runs.
int tickCount = 0;
std::function<void(int)> tickHook;
std::function<double()> testClock;
std::function<void(double)> testSleep;
std::function<double()> clockNow;
std::function<void(double)> clockSleep;
// Where the host starts each pass (KitDriveFrames in a browser), ticks do
// not sleep, and the schedule says which passes are due in the host's call
// that began at `hostFrameStart`.
double hostFrameStart = 0.0;
// Ticks one call may run: two ticks' worth at the replays' top
// fast-forward. After a longer stall (a hidden tab gets no calls) the
// pacer restarts from now, so the game does not race to catch up.
constexpr int kMaxTicksPerHostFrame = 16;
int ticksThisHostFrame = 0;
// A tick has ended since the last pass began, and whether its pass drew.
bool tickPending = false;
bool pendingDrawn = true;
bool collectStats = false;
bool firstFrameSeen = false;
FrameStats stats;

// Seconds on the monotonic clock that the sleeps also use.
double MonotonicSeconds() {
#if defined(__linux__)
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#else
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
#endif
}

// Sleeps until the monotonic clock reads `wake`; never spins. On Windows a
// high-resolution waitable timer sleeps for what is left, to a fraction of a
// millisecond (Windows 10 1803 and later); elsewhere, and on an older
// Windows, the sleep is in whole milliseconds, rounded up.
void SleepUntil(double wake) {
#if defined(__linux__)
    timespec until{};
    until.tv_sec = static_cast<std::time_t>(wake);
    until.tv_nsec = std::min(static_cast<long>((wake - static_cast<double>(until.tv_sec)) * 1e9), 999999999L);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
#else
    const double left = wake - MonotonicSeconds();
    if (left <= 0.0) {
        return;
    }
#if defined(_WIN32)
    // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which Debian's MinGW-w64 headers
    // do not name yet; a Windows that does not know it refuses the timer.
    constexpr DWORD kHighResolution = 0x00000002;
    static const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
    if (timer != nullptr) {
        // Negative: relative, in 100 ns units.
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(std::ceil(left * 1e7));
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0 &&
            WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
            return;
        }
    }
#endif
    SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000.0)));
#endif
}

// Seconds since ClockStart.
double Seconds() { return clockNow() - startSeconds; }

// Milliseconds from the start of this process to now; negative where that
// cannot be known. Linux keeps the start in clock ticks since boot.
double MillisecondsSinceProcessStart() {
#if defined(__linux__)
    std::ifstream file("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1.0;
    }
    // The fields after the name start with the third, the state; the start
    // time is the 22nd.
    std::size_t at = nameEnd + 1;
    for (int field = 3; field < 22 && at != std::string::npos; ++field) {
        at = stat.find(' ', at + 1);
    }
    if (at == std::string::npos) {
        return -1.0;
    }
    const double startTicks = std::strtod(stat.c_str() + at + 1, nullptr);
    timespec sinceBoot{};
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const double nowMs = static_cast<double>(sinceBoot.tv_sec) * 1000 + static_cast<double>(sinceBoot.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
#elif defined(_WIN32)
    // Both in 100 ns units since 1601, on the system's wall clock.
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) {
        return -1.0;
    }
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    };
    return (ticks(now) - ticks(created)) / 1e4;
#else
    return -1.0;
#endif
}

// The tick that just ended began the next pass now.
void NoteTickEnd(bool drawn) {
    const double end = Seconds();
    if (collectStats && tickCount > 0) {
        stats.NoteStep(end - lastTickEnd);
        if (!drawn) {
            stats.NoteSkipped();
        }
    }
    lastTickEnd = end;
}

}  // namespace

void ClockStart(bool useVirtualClock, bool paceByVsync) {
    virtualClock = useVirtualClock;
    vsyncPaced = paceByVsync;
    clockNow = testClock ? testClock : MonotonicSeconds;
    clockSleep = testSleep ? testSleep : SleepUntil;
    presentedThisPass = false;
    virtualTicks = 0;
    startSeconds = clockNow();
    lastTickEnd = 0.0;
    tickCount = 0;
    schedule.Start(0.0);
    firstFrameSeen = false;
    stats.Clear();
}

void ClockStop() {
    virtualClock = false;
    schedule.SetHostPaced(false);
    tickHook = nullptr;
    testClock = nullptr;
    testSleep = nullptr;
    schedule.SetFastForward(1);
}

void ClockNotePresent() {
    presentedThisPass = true;
    if (virtualClock || !collectStats) {
        return;
    }
    // The first pass starts after the loading that follows KitInit.
    if (tickCount > 0) {
        stats.NoteDrawn(Seconds() - lastTickEnd);
    }
    if (!firstFrameSeen) {
        firstFrameSeen = true;
        stats.NoteFirstFrame(MillisecondsSinceProcessStart());
    }
}

int ClockTicks() { return tickCount; }

bool ClockTick() {
    const bool presented = presentedThisPass;
    presentedThisPass = false;
    if (virtualClock) {
        ++virtualTicks;
        // Only fast-forward skips drawing here: virtual time is never late.
        return schedule.EndPass(static_cast<double>(virtualTicks) / 60.0, false, false).draw;
    }
    const bool drawn = schedule.Drawing();
    const double now = Seconds();
    const bool swapWaited = vsyncPaced && presented && now - lastTickEnd >= 0.75 / 60.0;
    const FrameSchedule::Next next = schedule.EndPass(now, presented, swapWaited);
    if (schedule.HostPaced()) {
        tickPending = true;
        pendingDrawn = drawn;
        return next.draw;
    }
    if (next.wake > now) {
        clockSleep(next.wake + startSeconds);
    }
    NoteTickEnd(drawn);
    return next.draw;
}

void ClockLetHostPace() {
    tickPending = false;
    schedule.SetHostPaced(true);
}

void ClockHostFrameBegins() {
    hostFrameStart = Seconds();
    ticksThisHostFrame = 0;
}

bool ClockPassDue(bool& drawn) {
    // A pass that ended without a tick (it showed nothing) is followed at
    // once, as on a desktop.
    if (tickPending) {
        if (ticksThisHostFrame == kMaxTicksPerHostFrame || !schedule.HostPassDue(hostFrameStart)) {
            return false;
        }
        ++ticksThisHostFrame;
        tickPending = false;
        NoteTickEnd(pendingDrawn);
    }
    drawn = schedule.Drawing();
    return true;
}

void ClockTickEnded() {
    ++tickCount;
    if (tickHook) {
        tickHook(tickCount);
    }
}

}  // namespace kit

int KitNowMs() {
    std::uint64_t ms = 0;
    if (kit::virtualClock) {
        ms = kit::virtualTicks * 1000U / 60U;
    } else if (kit::Started()) {
        ms = static_cast<std::uint64_t>(kit::Seconds() * 1000.0);
    }
    return static_cast<int>(ms & 0x7FFFFFFFU);
}

void KitSetFastForward(int stepsPerDrawnFrame) { kit::schedule.SetFastForward(stepsPerDrawnFrame); }

void KitCollectFrameStats(int flag) { kit::collectStats = flag != 0; }

std::string KitFrameStatsReport() { return kit::collectStats ? kit::stats.Report() : std::string(); }

void KitTestOnTick(std::function<void(int tick)> hook) { kit::tickHook = std::move(hook); }

void KitTestUseClock(std::function<double()> now, std::function<void(double wake)> sleepUntil) {
    kit::testClock = std::move(now);
    kit::testSleep = std::move(sleepUntil);
}
