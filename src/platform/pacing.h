#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit {

// A steady deadline clock: each tick is due one period after the previous
// one's deadline, so small delays are made up and the long-run rate is exact.
// After a stall longer than `maxLagTicks` periods the schedule restarts from
// now instead of racing through the missed ticks.
class FramePacer {
public:
    explicit FramePacer(double periodSeconds = 1.0 / 60.0, int maxLagTicks = 4)
        : period_(periodSeconds), maxLag_(periodSeconds * maxLagTicks) {}

    void Start(double now) { deadline_ = now + period_; }

    // When the tick that is due should end (earlier than `now` when behind);
    // the following tick is due one period later.
    double NextWake(double now) {
        if (now - deadline_ > maxLag_) {
            deadline_ = now;
        }
        const double wake = deadline_;
        deadline_ += period_;
        return wake;
    }

    // When the tick that is due should end.
    double Deadline() const { return deadline_; }

private:
    double period_;
    double maxLag_;
    double deadline_ = 0.0;
};

// Which passes are drawn and presented, and when each pass's tick ends.
// Times are seconds on any steady clock; nothing here reads one, so tests
// drive it with times of their own.
//
// A drawn pass whose work (its presentation included) ends more than
// kLateSeconds after its deadline has the next pass skip drawing: that pass
// runs the drawing code through the null renderer and is not presented,
// which costs little, so the schedule catches up and the game keeps 60 steps
// per second; a skipped pass is always followed by a drawn one. Where the
// buffer swap waits for the display's vertical blank, the blank is the
// deadline: a pass is late only when it missed a blank.
//
// Fast-forward N > 1 draws every N-th pass only: the N - 1 passes after a
// drawn one neither draw nor wait, so N steps run per tick.
class FrameSchedule {
public:
    // A frame may end this late rather than the kit spin for it: a sleep
    // ends up to about a millisecond after its deadline.
    static constexpr double kLateSeconds = 0.001;

    explicit FrameSchedule(double periodSeconds = 1.0 / 60.0, int maxLagTicks = 4)
        : period_(periodSeconds), pacer_(periodSeconds, maxLagTicks) {}

    void Start(double now);
    void SetFastForward(int stepsPerDrawnPass);
    // Where the host calls the kit once a display frame (a browser's
    // animation frames) and the kit may not sleep: each call runs the passes
    // whose ticks are due by the call's start, and only the last of them
    // draws, since the host shows one picture a call. Fast-forward's undrawn
    // passes run at once, as elsewhere.
    void SetHostPaced(bool hostPaced) { hostPaced_ = hostPaced; }
    bool HostPaced() const { return hostPaced_; }
    // In a host's call that began at `frameStart`: whether another pass is
    // due, after which Drawing() says whether it draws.
    bool HostPassDue(double frameStart);

    struct Next {
        // Sleep until then (at once when it has passed).
        double wake;
        // Whether the next pass draws and presents.
        bool draw;
    };
    // The pass now ending, at `now`: `presented`, it showed a frame;
    // `swapWaited`, its buffer swap returned at a vertical blank.
    Next EndPass(double now, bool presented, bool swapWaited);

    // Whether the pass now running draws.
    bool Drawing() const { return drawing_; }

private:
    double period_;
    FramePacer pacer_;
    bool drawing_ = true;
    bool hostPaced_ = false;
    // When the next pass is due, or at once: kept for a host's calls.
    double hostWake_ = 0.0;
    bool hostAtOnce_ = true;
    int fastForward_ = 1;
    // Passes left to run undrawn before the next drawn one, in fast-forward.
    int undrawnLeft_ = 0;
};

// The distribution of step intervals and drawn-frame times over a run, in
// 0.1 ms bins up to a quarter of a second (longer ones count in the last
// bin; the maximum is kept exactly). Fixed size: nothing is allocated per
// frame.
class FrameStats {
public:
    // Seconds between the ends of consecutive ticks.
    void NoteStep(double seconds);
    // Seconds from the start of a drawn pass to the end of its presentation.
    void NoteDrawn(double seconds);
    void NoteSkipped() { ++skipped_; }
    // Milliseconds from the start of the process to its first frame on
    // screen; negative when unknown.
    void NoteFirstFrame(double milliseconds) { firstFrameMs_ = milliseconds; }
    void Clear() { *this = FrameStats{}; }

    // Lines of text: steps and their rate, then the median, 95th and 99th
    // percentile and maximum of both distributions, then frames skipped.
    std::string Report() const;

    static constexpr int kBins = 2500;
    static constexpr double kBinSeconds = 0.0001;

    struct Distribution {
        std::array<std::uint32_t, kBins> bins{};
        std::uint64_t count = 0;
        double total = 0.0;
        double max = 0.0;
        void Add(double seconds);
        // The upper edge of the bin holding the given fraction of the
        // samples, in seconds (the maximum for the last one).
        double Percentile(double fraction) const;
    };
    const Distribution& Steps() const { return steps_; }
    const Distribution& Drawn() const { return drawn_; }
    std::uint64_t Skipped() const { return skipped_; }

private:
    Distribution steps_;
    Distribution drawn_;
    std::uint64_t skipped_ = 0;
    double firstFrameMs_ = -1.0;
};

}  // namespace kit
