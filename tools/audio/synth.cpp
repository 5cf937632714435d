/*
 * Builds sounds as buffers of float samples, shapes them and packs them into bytes. Generators and
 * envelopes return new buffers, while filters, fades and level functions rewrite the caller's
 * buffer in place. Noise alone carries state from call to call; filter memory is local, so a sound
 * has to be filtered whole, not in pieces. Curves feed the oscillators and filters one value a
 * sample, and an envelope takes effect through Multiply. Levels must be settled before ToPcm16,
 * which clamps, and its result goes to WavBytes.
 */
#include "tools/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLog2Of10 = 3.32192809488736234787;

// Polynomial kernels on small ranges, where their truncated series are
// already below double precision's step.

// sin(x) for |x| ≤ π/2, Taylor to x^17 (error < 1e-13).
double SinKernel(double x) {
    const double x2 = x * x;
    // Horner's scheme in x²: the smallest term comes first, and the last multiplication by x makes
    // the series odd.
    double sum = 1.0 / 355687428096000.0;  // 1/17!
    const double inverseFactorials[] = {-1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
                                        1.0 / 362880.0,         -1.0 / 5040.0,      1.0 / 120.0,
                                        -1.0 / 6.0,             1.0};  // 1/15! .. 1/1!
    for (double c : inverseFactorials) sum = sum * x2 + c;
    return sum * x;
}

// e^y for 0 ≤ y < ln 2, Taylor to y^17.
double ExpKernel(double y) {
    double sum = 1.0;
    // Nested form 1 + y/1·(1 + y/2·(1 + y/3·…)), so no factorial or power is ever formed.
    for (int n = 17; n >= 1; --n) sum = 1.0 + sum * y / n;
    return sum;
}

// polyBLEP: the correction that rounds off a unit jump at phase 0, for a
// phase step of dt cycles a sample.
double Blep(double t, double dt) {
    // Just after the jump the correction climbs from -1 back to 0; just before it, from 0 up to 1.
    // A square at t = 0 thus gives 1 - 1 = 0, the middle of its jump. With dt = 0 neither branch
    // is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// floor rounds down, so a negative phase wraps upwards too: -0.25 becomes 0.75.
double Wrap(double cycles) { return cycles - std::floor(cycles); }

// 0 at the first sample, 1 from `n` samples on.
double RampIn(int i, int n) { return i >= n ? 1.0 : double(i) / n; }
// 1 until `n` samples before the end, then down to exactly 0 at the last.
double RampOut(int i, int count, int n) {
    const int left = count - 1 - i;
    return left >= n ? 1.0 : double(left) / n;
}

}  // namespace

double SinCycles(double cycles) {
    double r = Wrap(cycles);  // [0, 1)
    if (r >= 0.5) r -= 1.0;   // [-0.5, 0.5)
    // Mirroring about the quarter cycle keeps the angle within SinKernel's ±π/2: 0.4 cycles folds
    // to 0.1, and both have sine 0.588.
    if (r > 0.25) r = 0.5 - r;
    if (r < -0.25) r = -0.5 - r;  // [-0.25, 0.25], same sine
    return SinKernel(2.0 * kPi * r);
}

double CosCycles(double cycles) { return SinCycles(cycles + 0.25); }

double Exp2(double x) {
    // The clamp keeps the result finite and above zero, and the exponent within int.
    x = std::clamp(x, -1000.0, 1000.0);
    // Splits x into a whole power of two, applied exactly by ldexp, and a fraction in [0, 1) for
    // ExpKernel: -1.25 is -2 + 0.75, giving 1.682 / 4 = 0.420.
    const double whole = std::floor(x);
    return std::ldexp(ExpKernel((x - whole) * kLn2), int(whole));
}

double Exp(double x) { return Exp2(x / kLn2); }

double Log2(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // [0.5, 1)
    // Moves m to between √½ and √2, centred on 1, where the series converges fast. For x = 10,
    // frexp gives 0.625 and 4, which become 1.25 and 3, so the result is 3 + 0.322.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --exponent;
    }
    // ln m = 2 atanh(s), |s| < 0.172: the odd series to s^23.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 0.0;
    for (int n = 23; n >= 1; n -= 2) sum = sum * s2 + 1.0 / n;
    return exponent + 2.0 * s * sum / kLn2;
}

double Tanh(double x) {
    // Past ±20 the distance to ±1 is below a double's step.
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e = Exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

// 10^(db/20) rewritten as a power of two.
double DbToGain(double db) { return Exp2(db / 20.0 * kLog2Of10); }

double GainToDb(double gain) { return 20.0 * Log2(gain) / kLog2Of10; }

int SampleCount(double seconds) { return int(std::floor(seconds * kSampleRate + 0.5)); }

std::uint32_t Noise::NextBits() {
    // Shifts and xors never turn a nonzero state into zero, but zero would stay zero for good,
    // hence the constructor's substitute seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float Noise::Next() {
    // The top 24 bits, exact in a float: [0, 2^24) onto [-1, 1).
    return float(int(NextBits() >> 8) - (1 << 23)) / float(1 << 23);
}

Samples WhiteNoise(int count, Noise& noise) {
    Samples out(std::size_t(std::max(count, 0)));
    // Advances the caller's generator, so a second call continues the sequence instead of
    // repeating it.
    for (float& s : out) s = noise.Next();
    return out;
}

Samples Constant(int count, double value) { return Samples(std::size_t(std::max(count, 0)), float(value)); }

Samples LinearSweep(int count, double from, double to) {
    Samples out(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 puts `to` on the last sample: 100 to 200 over three samples is
        // 100, 150, 200. A single sample gets `from`.
        const double t = count > 1 ? double(i) / (count - 1) : 0.0;
        out[std::size_t(i)] = float(from + (to - from) * t);
    }
    return out;
}

Samples ExpSweep(int count, double from, double to) {
    Samples out(std::size_t(std::max(count, 0)));
    // Interpolates the exponent, not the value: 200 to 800 is 2 octaves, so the midpoint is 400.
    const double octaves = Log2(to / from);
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? double(i) / (count - 1) : 0.0;
        out[std::size_t(i)] = float(from * Exp2(octaves * t));
    }
    return out;
}

Samples Concat(const Samples& a, const Samples& b) {
    Samples out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Samples Oscillator(Wave wave, const Samples& frequency, double duty, double phase) {
    Samples out(frequency.size());
    double t = Wrap(phase);
    for (std::size_t i = 0; i < frequency.size(); ++i) {
        // Half a cycle a sample is the highest pitch the rate can hold; the cap also keeps Blep's
        // two windows from overlapping.
        const double dt = std::min(double(frequency[i]) / kSampleRate, 0.5);
        double v = 0.0;
        switch (wave) {
            case Wave::kSine:
                v = SinCycles(t);
                break;
            case Wave::kSquare:
                // Less its mean, 2·duty - 1: a narrow pulse must not carry DC.
                v = (t < duty ? 1.0 : -1.0) + Blep(t, dt) - Blep(Wrap(t + 1.0 - duty), dt) - (2.0 * duty - 1.0);
                break;
            case Wave::kSaw:
                // The saw jumps downwards at the wrap, so its correction is subtracted.
                v = 2.0 * t - 1.0 - Blep(t, dt);
                break;
            case Wave::kTriangle:
                // Starts at 0 and rises, like the sine: 1 at t = 0.25, -1 at t = 0.75. It has
                // corners but no jumps, so it takes no Blep.
                v = 1.0 - 4.0 * std::fabs(Wrap(t + 0.25) - 0.5);
                break;
        }
        out[i] = float(v);
        // Accumulating the phase, rather than computing it from i, keeps the wave continuous when
        // the frequency changes.
        t = Wrap(t + dt);
    }
    return out;
}

Samples Tone(Wave wave, int count, double hz, double duty) { return Oscillator(wave, Constant(count, hz), duty); }

Samples Adsr(int count, double attack, double decay, double sustain, double release) {
    // At least one sample a stage, so a zero time never divides by zero.
    const int a = std::max(1, SampleCount(attack));
    const int d = std::max(1, SampleCount(decay));
    const int r = std::max(1, SampleCount(release));
    Samples out(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        double level = sustain;
        if (i < a) {
            level = double(i) / a;
        } else if (i < a + d) {
            level = 1.0 - (1.0 - sustain) * double(i - a) / d;
        }
        // The release multiplies whatever level is reached, so a short sound still ends at zero
        // even if it is cut during attack or decay.
        out[std::size_t(i)] = float(level * RampOut(i, count, r));
    }
    return out;
}

Samples Percussive(int count, double attack, double tau, double release) {
    const int a = std::max(1, SampleCount(attack));
    const int r = std::max(1, SampleCount(release));
    Samples out(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // The decay's clock starts at sample a, where the level is exactly 1, so it joins the rise
        // without a step. tau is in seconds and must not be zero.
        const double level = i < a ? double(i) / a : Exp(-double(i - a) / kSampleRate / tau);
        out[std::size_t(i)] = float(level * RampOut(i, count, r));
    }
    return out;
}

void Fade(Samples& samples, double in, double out) {
    const int count = int(samples.size());
    const int a = std::max(1, SampleCount(in));
    const int r = std::max(1, SampleCount(out));
    for (int i = 0; i < count; ++i) {
        // The ramps multiply, so they may overlap in a short buffer. Even with zero times the
        // first and last samples become 0.
        samples[std::size_t(i)] = float(samples[std::size_t(i)] * RampIn(i, a) * RampOut(i, count, r));
    }
}

void LowPass(Samples& samples, const Samples& cutoff) {
    double y = 0.0;
    // No real cutoff is negative, so the first sample computes the coefficient.
    double hz = -1.0;
    double a = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A curve shorter than the sound holds its last value, which is how the fixed-cutoff
        // overloads work with one element. The curve needs at least one value.
        if (cutoff[std::min(i, cutoff.size() - 1)] != hz) {  // only a moving cutoff costs an Exp a sample
            hz = cutoff[std::min(i, cutoff.size() - 1)];
            a = 1.0 - Exp(-2.0 * kPi * hz / kSampleRate);
        }
        y += a * (samples[i] - y);
        samples[i] = float(y);
    }
}

void HighPass(Samples& samples, const Samples& cutoff) {
    // LowPass overwrites its input, so it runs on a copy; what it removes is the high-pass output.
    Samples low = samples;
    LowPass(low, cutoff);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(double(samples[i]) - low[i]);
}

void LowPass(Samples& samples, double cutoff) { LowPass(samples, Samples{float(cutoff)}); }

void HighPass(Samples& samples, double cutoff) { HighPass(samples, Samples{float(cutoff)}); }

void BandPass(Samples& samples, const Samples& centre, double q) {
    // Zavalishin's topology-preserving SVF; k·band has unit gain at the centre.
    const double k = 1.0 / q;
    double ic1 = 0.0;
    double ic2 = 0.0;
    double hz = -1.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (centre[std::min(i, centre.size() - 1)] != hz) {
            hz = centre[std::min(i, centre.size() - 1)];
            // The tangent below grows without bound towards half the sample rate, so the centre is
            // held to 21600 Hz. At 12000 Hz, cycles is 0.125 and g is 1.
            const double cycles = std::min(hz, 0.45 * kSampleRate) / (2.0 * kSampleRate);  // π·hz/rate radians
            const double g = SinCycles(cycles) / CosCycles(cycles);
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const double v3 = samples[i] - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Both integrator states change only after v1 and v2 are computed, since both read the old
        // ic1.
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        samples[i] = float(k * v1);
    }
}

void BandPass(Samples& samples, double centre, double q) { BandPass(samples, Samples{float(centre)}, q); }

void Multiply(Samples& a, const Samples& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = i < b.size() ? a[i] * b[i] : 0.0f;
}

void Scale(Samples& samples, double gain) {
    for (float& s : samples) s = float(s * gain);
}

void MixInto(Samples& dst, const Samples& src, double gain, int offset) {
    // A negative offset counts as 0: the source is moved to the start, not trimmed.
    const std::size_t start = std::size_t(std::max(offset, 0));
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] = float(dst[start + i] + gain * src[i]);
}

void SoftClip(Samples& samples, double drive) {
    // Drive must not be zero. With drive 2, an input of 0.5 becomes 0.762 / 0.964 = 0.790, while 1
    // stays 1.
    const double norm = 1.0 / Tanh(drive);
    for (float& s : samples) s = float(Tanh(drive * s) * norm);
}

float Peak(const Samples& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

double Rms(const Samples& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

void NormalizePeak(Samples& samples, double dbfs) {
    const float peak = Peak(samples);
    // The test avoids dividing by a zero peak for silent or empty buffers.
    if (peak > 0.0f) Scale(samples, DbToGain(dbfs) / peak);
}

std::vector<std::int16_t> ToPcm16(const Samples& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes before the cast, because converting an out-of-range double to an integer
        // is undefined.
        const double v = std::clamp(double(samples[i]) * 32767.0, -32767.0, 32767.0);
        // Halves round away from zero on both sides, so the wave stays symmetric: ±0.5 gives
        // ±16384.
        pcm[i] = std::int16_t(v >= 0.0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5));
    }
    return pcm;
}

std::string WavBytes(const std::vector<std::int16_t>& pcm) {
    std::string out;
    // Shifting out the low byte first gives the little-endian order WAV needs, whatever the
    // machine's own order.
    const auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&out](std::uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    const std::uint32_t dataBytes = std::uint32_t(pcm.size() * 2);
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // header, then the samples. For 480 samples it is 996, in a file of 1004 bytes.
    u32(36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    u32(16);                    // the PCM format chunk's size
    u16(1);                     // PCM
    u16(1);                     // channels
    u32(kSampleRate);           // frames a second
    u32(kSampleRate * 2);       // bytes a second
    u16(2);                     // bytes a frame
    u16(16);                    // bits a sample
    out += "data";
    u32(dataBytes);
    for (std::int16_t s : pcm) u16(std::uint16_t(s));
    return out;
}

}  // namespace synth
