#include "tools/audio/music_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace music {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;  // seconds per sample

// Every voice ends with this fade, so its last sample is exactly zero even
// where the envelope has not quite reached it.
constexpr std::int64_t kEndFade = kSampleRate / 200;  // 5 ms

// Attack, decay (time constant of the fall to sustain), sustain level and
// release (time constant of the fall to silence), in seconds and 0..1.
struct Adsr {
    double attack, decay, sustain, release;

    double Held(double t) const {
        if (t < attack) return t / attack;
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    }
    // Continuous at the gate: the release starts from wherever the held
    // envelope was, even inside the attack.
    double Level(double t, double gate) const {
        if (t < gate) return Held(t);
        return Held(gate) * std::exp(-(t - gate) / release);
    }
    // Seven time constants: about -60 dB.
    double Length(double gate) const { return gate + 7.0 * release; }
};

Adsr EnvelopeOf(Voice voice) {
    switch (voice) {
        case Voice::Lead: return {0.006, 0.30, 0.65, 0.10};
        case Voice::Brass: return {0.030, 0.50, 0.75, 0.30};
        case Voice::Pluck: return {0.002, 0.22, 0.00, 0.08};
        case Voice::Bell: return {0.003, 0.80, 0.00, 0.25};
        case Voice::Bass: return {0.003, 0.20, 0.70, 0.05};
        case Voice::Pad: return {0.350, 1.20, 0.80, 0.50};
        default: return {0.001, 1.0, 1.0, 0.05};  // drums shape themselves
    }
}

// Fixed lengths of the drums, in seconds: long enough for their decays to
// reach -60 dB.
double DrumSeconds(Voice voice) {
    switch (voice) {
        case Voice::Kick: return 0.9;
        case Voice::Snare: return 0.7;
        case Voice::HatClosed: return 0.25;
        case Voice::HatOpen: return 1.2;
        case Voice::Crash: return 4.0;
        case Voice::Tom: return 1.0;
        default: return 0.0;
    }
}

// Removes most of a naive saw or pulse's aliasing at each jump of the phase.
// t is the phase in [0, 1), dt the phase step per sample.
double PolyBlep(double t, double dt) {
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

double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

double Pulse(double phase, double dt, double width) {
    double value = phase < width ? 1.0 : -1.0;
    value += PolyBlep(phase, dt);
    value -= PolyBlep(std::fmod(phase + 1.0 - width, 1.0), dt);
    return value;
}

// A phase in [0, 1) stepped by frequency in Hz.
struct Phasor {
    double phase = 0.0;
    double Step(double hz) {
        const double dt = hz * kDt;
        phase += dt;
        phase -= std::floor(phase);
        return dt;
    }
};

// Zero-delay-feedback state-variable filter (trapezoidal integration), stable
// under cutoff changes at any rate.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;

    void Tune(double cutoffHz, double q) {
        cutoffHz = std::clamp(cutoffHz, 20.0, 0.45 * kSampleRate);
        const double g = std::tan(kPi * cutoffHz * kDt);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void Run(double input) {
        const double v3 = input - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = input - k * v1 - v2;
    }
};

// Moving filters are retuned every this many samples (a third of a
// millisecond): far quicker than any sweep here, and it spares a tan() a
// sample.
constexpr std::size_t kRetune = 16;

double Cents(double cents) { return std::exp2(cents / 1200.0); }

const double kFlat5 = Cents(-5.0);
const double kSharp5 = Cents(5.0);
const double kSharp6 = Cents(6.0);

// The pitched voices: each returns the sample at time t (seconds) given the
// envelope level, keeping its own oscillator and filter state.
struct Lead {
    double hz;
    Phasor a, b;
    Svf filter;
    double operator()(std::size_t i, double t, double level) {
        if (i == 0) filter.Tune(2600.0 + 2.0 * hz, 0.7);
        // Vibrato fades in after the attack, so short notes stay straight.
        const double depth = 0.18 * std::clamp((t - 0.12) / 0.25, 0.0, 1.0);  // semitones
        const double f = hz * std::exp2(depth * std::sin(2.0 * kPi * 5.5 * t) / 12.0);
        const double dtA = a.Step(f * kFlat5);
        const double dtB = b.Step(f * kSharp5);
        const double raw = 0.5 * Pulse(a.phase, dtA, 0.5) + 0.5 * Pulse(b.phase, dtB, 0.3);
        filter.Run(raw);
        return 0.45 * filter.low * level;
    }
};

struct Brass {
    double hz;
    Phasor osc[3];
    Svf filter;
    double operator()(std::size_t i, double t, double level) {
        const double detune[3] = {Cents(-8.0), 1.0, Cents(7.0)};
        double raw = 0.0;
        for (int j = 0; j < 3; ++j) {
            const double dt = osc[j].Step(hz * detune[j]);
            raw += Saw(osc[j].phase, dt);
        }
        // The filter opens with the attack, then settles a little lower.
        if (i % kRetune == 0) {
            const double open = std::min(1.0, t / 0.06) * (0.6 + 0.4 * std::exp(-t / 0.4));
            filter.Tune(hz * (1.0 + 5.0 * open) + 300.0, 0.8);
        }
        filter.Run(raw / 3.0);
        return 0.6 * filter.low * level;
    }
};

struct Pluck {
    double hz;
    Phasor a, b;
    Svf filter;
    double operator()(std::size_t i, double t, double level) {
        const double dtA = a.Step(hz);
        const double dtB = b.Step(hz * kSharp6);
        const double raw = 0.6 * Saw(a.phase, dtA) + 0.4 * Pulse(b.phase, dtB, 0.25);
        if (i % kRetune == 0) filter.Tune(350.0 + 3500.0 * std::exp(-t / 0.07), 1.2);
        filter.Run(raw);
        return 0.55 * filter.low * level;
    }
};

struct Bell {
    double hz;
    double operator()(std::size_t, double t, double level) const {
        // A ratio-1 pair gives the warm body; a quick 3.5x partial the strike.
        // The index stays near 1: towards 1.8 the fundamental cancels and
        // the note would sound an octave up.
        const double index = 0.15 + 0.9 * std::exp(-t / 0.3);
        const double body = std::sin(2.0 * kPi * hz * t + index * std::sin(2.0 * kPi * hz * t));
        const double tine = std::sin(2.0 * kPi * 3.5 * hz * t) * std::exp(-t / 0.12);
        return 0.45 * (body + 0.25 * tine) * level;
    }
};

struct Bass {
    double hz;
    Phasor saw, sine;
    Svf filter;
    double operator()(std::size_t i, double t, double level) {
        const double dt = saw.Step(hz);
        sine.Step(hz);
        if (i % kRetune == 0) filter.Tune(160.0 + 3.0 * hz + 1300.0 * std::exp(-t / 0.08), 0.9);
        filter.Run(Saw(saw.phase, dt));
        const double raw = 0.7 * filter.low + 0.6 * std::sin(2.0 * kPi * sine.phase);
        return 0.5 * std::tanh(1.3 * raw) * level;
    }
};

struct Pad {
    double hz;
    Phasor osc[3];
    Svf filter;
    double operator()(std::size_t i, double t, double level) {
        const double detune[3] = {Cents(-10.0), 1.0, Cents(9.0)};
        double raw = 0.0;
        for (int j = 0; j < 3; ++j) {
            const double dt = osc[j].Step(hz * detune[j]);
            raw += Saw(osc[j].phase, dt);
        }
        // The low-pass breathes slowly; at about 1.1 kHz it keeps the pad
        // behind the lead.
        if (i % kRetune == 0) filter.Tune(1100.0 + 350.0 * std::sin(2.0 * kPi * 0.25 * t), 0.6);
        filter.Run(raw / 3.0);
        return 0.5 * filter.low * level;
    }
};

template <typename Osc>
void RenderPitched(Osc osc, const Adsr& env, double gateSeconds, float velocity, std::vector<float>& out) {
    // Past the attack the envelope's falls are exponential, so a
    // multiplication a sample follows them; exp() is taken once per segment.
    const double decayStep = std::exp(-kDt / env.decay), releaseStep = std::exp(-kDt / env.release);
    double falling = -1.0;  // the part of the level still to fall, once it falls
    bool released = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        double level;
        if (t < gateSeconds) {
            if (t < env.attack) {
                level = t / env.attack;
            } else {
                if (falling < 0.0) falling = env.Held(t) - env.sustain;
                level = env.sustain + falling;
                falling *= decayStep;
            }
        } else {
            if (!released) falling = env.Level(t, gateSeconds), released = true;
            level = falling;
            falling *= releaseStep;
        }
        out[i] = static_cast<float>(velocity * osc(i, t, level));
    }
}

void RenderKick(float velocity, Rng& rng, std::vector<float>& out) {
    // Frequency 45 Hz + 110 Hz * exp(-t / 40 ms); the phase is its integral.
    const double base = 45.0, drop = 110.0, tau = 0.04;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double phase = 2.0 * kPi * (base * t + drop * tau * (1.0 - std::exp(-t / tau)));
        const double amp = std::min(1.0, t / 0.001) * std::exp(-t / 0.16);
        const double click = t < 0.004 ? 0.3 * rng.NextSigned() * std::min(1.0, t / 0.0005) * (1.0 - t / 0.004) : 0.0;
        out[i] = static_cast<float>(velocity * 0.6 * (std::tanh(1.6 * std::sin(phase)) * amp + click));
    }
}

void RenderSnare(float velocity, Rng& rng, std::vector<float>& out) {
    // High-passed noise for the rattle, rounded off above 9 kHz so it does
    // not hiss.
    Svf filter, soften;
    filter.Tune(1800.0, 0.6);
    soften.Tune(9000.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double attack = std::min(1.0, t / 0.0008);
        const double tone = (0.6 * std::sin(2.0 * kPi * 190.0 * t) + 0.3 * std::sin(2.0 * kPi * 330.0 * t)) *
                            std::exp(-t / 0.05);
        filter.Run(rng.NextSigned());
        soften.Run(filter.high + 0.5 * filter.band);
        const double noise = soften.low * std::exp(-t / 0.09);
        out[i] = static_cast<float>(velocity * 0.55 * attack * (tone + 0.9 * noise));
    }
}

void RenderNoise(float velocity, Rng& rng, double cutoffHz, double tau, double gain, std::vector<float>& out) {
    Svf filter;
    filter.Tune(cutoffHz, 0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        filter.Run(rng.NextSigned());
        const double amp = std::min(1.0, t / 0.0005) * std::exp(-t / tau);
        out[i] = static_cast<float>(velocity * gain * filter.high * amp);
    }
}

void RenderTom(double hz, float velocity, std::vector<float>& out) {
    const double tau = 0.05;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // Frequency hz * (1 + 0.6 exp(-t / tau)), integrated.
        const double phase = 2.0 * kPi * hz * (t + 0.6 * tau * (1.0 - std::exp(-t / tau)));
        const double amp = std::min(1.0, t / 0.001) * std::exp(-t / 0.14);
        out[i] = static_cast<float>(velocity * 0.7 * std::sin(phase) * amp);
    }
}

}  // namespace

Rng::Rng(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

std::uint32_t Rng::NextU32() {
    std::uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

float Rng::NextUnit() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Rng::NextSigned() { return 2.0f * NextUnit() - 1.0f; }

std::uint32_t MixSeed(std::uint32_t a, std::uint32_t b) {
    // The finaliser of MurmurHash3 over a combination of both.
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

bool IsDrum(Voice voice) {
    switch (voice) {
        case Voice::Kick:
        case Voice::Snare:
        case Voice::HatClosed:
        case Voice::HatOpen:
        case Voice::Crash:
        case Voice::Tom: return true;
        default: return false;
    }
}

double MidiToHz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

std::int64_t VoiceLength(const Note& note) {
    const double seconds = IsDrum(note.voice)
                               ? DrumSeconds(note.voice)
                               : EnvelopeOf(note.voice).Length(static_cast<double>(std::max<std::int64_t>(note.gate, 0)) * kDt);
    return static_cast<std::int64_t>(std::ceil(seconds * kSampleRate)) + kEndFade;
}

std::vector<float> RenderVoice(const Note& note) {
    std::vector<float> out(static_cast<std::size_t>(VoiceLength(note)), 0.0f);
    Rng rng(note.seed);
    const double hz = MidiToHz(note.midi);
    const double gate = static_cast<double>(std::max<std::int64_t>(note.gate, 0)) * kDt;
    const Adsr env = EnvelopeOf(note.voice);
    const float v = note.velocity;
    // Free-running oscillators start at a seeded phase, so stacked notes do
    // not all begin in step.
    const auto phase = [&rng] { return Phasor{rng.NextUnit()}; };
    switch (note.voice) {
        case Voice::Lead: RenderPitched(Lead{hz, phase(), phase(), {}}, env, gate, v, out); break;
        case Voice::Brass: RenderPitched(Brass{hz, {phase(), phase(), phase()}, {}}, env, gate, v, out); break;
        case Voice::Pluck: RenderPitched(Pluck{hz, phase(), phase(), {}}, env, gate, v, out); break;
        case Voice::Bell: RenderPitched(Bell{hz}, env, gate, v, out); break;
        case Voice::Bass: RenderPitched(Bass{hz, {}, {}, {}}, env, gate, v, out); break;
        case Voice::Pad: RenderPitched(Pad{hz, {phase(), phase(), phase()}, {}}, env, gate, v, out); break;
        case Voice::Kick: RenderKick(v, rng, out); break;
        case Voice::Snare: RenderSnare(v, rng, out); break;
        case Voice::HatClosed: RenderNoise(v, rng, 7000.0, 0.030, 0.45, out); break;
        case Voice::HatOpen: RenderNoise(v, rng, 6500.0, 0.18, 0.30, out); break;
        case Voice::Crash: RenderNoise(v, rng, 4500.0, 0.60, 0.35, out); break;
        case Voice::Tom: RenderTom(hz, v, out); break;
    }
    const std::size_t fade = std::min(out.size(), static_cast<std::size_t>(kEndFade));
    for (std::size_t i = 0; i < fade; ++i) {
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return out;
}

namespace {

// One damped feedback comb: a delay line whose output passes a one-pole
// low-pass before it is fed back.
struct Comb {
    std::vector<float> line;
    std::size_t at = 0;
    float store = 0.0f;
    float Run(float input, float feedback, float damp) {
        const float out = line[at];
        store = out * (1.0f - damp) + store * damp;
        line[at] = input + store * feedback;
        at = (at + 1) % line.size();
        return out;
    }
};

struct Allpass {
    std::vector<float> line;
    std::size_t at = 0;
    float Run(float input) {
        const float delayed = line[at];
        const float out = delayed - input;
        line[at] = input + 0.5f * delayed;
        at = (at + 1) % line.size();
        return out;
    }
};

void ReverbChannel(const std::vector<float>& in, std::vector<float>& out, float wet, std::size_t spread) {
    // Delays in samples at 48 kHz, mutually prime-ish so the echoes smear.
    const std::size_t combLengths[] = {1215, 1390, 1548, 1695};
    const std::size_t allpassLengths[] = {605, 480};
    std::vector<Comb> combs;
    for (const std::size_t n : combLengths) combs.push_back({std::vector<float>(n + spread, 0.0f)});
    std::vector<Allpass> allpasses;
    for (const std::size_t n : allpassLengths) allpasses.push_back({std::vector<float>(n + spread, 0.0f)});
    for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) {
        float sum = 0.0f;
        for (Comb& comb : combs) sum += comb.Run(in[i], 0.80f, 0.35f);
        sum *= 0.25f;
        for (Allpass& allpass : allpasses) sum = allpass.Run(sum);
        out[i] += wet * sum;
    }
}

}  // namespace

void AddReverb(const std::vector<float>& sendLeft, const std::vector<float>& sendRight,
               std::vector<float>& outLeft, std::vector<float>& outRight, float wet) {
    ReverbChannel(sendLeft, outLeft, wet, 0);
    ReverbChannel(sendRight, outRight, wet, 25);
}

}  // namespace music
