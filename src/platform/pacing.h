#pragma once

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

private:
    double period_;
    double maxLag_;
    double deadline_ = 0.0;
};

}  // namespace kit
