#pragma once

// A small kit for synthesising sound effects: oscillators, noise, envelopes,
// filters and a WAV writer. Samples are floats in [-1, 1] at 48000 Hz, mono.
//
// Everything here gives the same bits on every machine: the transcendental
// functions are our own, built from + - * / and exact library calls (floor,
// ldexp, frexp), because libm's sin and exp differ in the last bit between
// platforms, and the noise comes from our own seeded xorshift.

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 48000;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// ---- Reproducible math ---------------------------------------------------

// sin(2π·cycles); accurate to about 1e-13.
double SinCycles(double cycles);
double CosCycles(double cycles);
double Exp2(double x);
double Exp(double x);
// x > 0.
double Log2(double x);
double Tanh(double x);
// 0 dB is full scale: DbToGain(-6) ≈ 0.501.
double DbToGain(double db);
double GainToDb(double gain);

// ---- Time ------------------------------------------------------------------

// Whole samples in `seconds`, rounded.
int SampleCount(double seconds);

// ---- Noise -----------------------------------------------------------------

// Marsaglia's 32-bit xorshift; each sound seeds its own, so adding or
// reordering sounds never changes another's noise.
struct Noise {
    explicit Noise(std::uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t NextBits();
    // Uniform in [-1, 1).
    float Next();
    std::uint32_t state;
};

Samples WhiteNoise(int count, Noise& noise);

// ---- Curves (one value a sample: frequencies, cutoffs, gains) ---------------

Samples Constant(int count, double value);
Samples LinearSweep(int count, double from, double to);
// Equal ratios in equal times: the natural glide for a pitch. from, to > 0.
Samples ExpSweep(int count, double from, double to);
// `a` followed by `b`.
Samples Concat(const Samples& a, const Samples& b);

// ---- Oscillators -----------------------------------------------------------

enum class Wave { kSine, kSquare, kSaw, kTriangle };

// A wave following `frequency` (Hz, one value a sample), starting at phase
// `phase` (cycles). The square (with `duty`, the part of a cycle spent high)
// and the saw are band-limited at their jumps (polyBLEP), so high notes do
// not alias into hiss. Every wave averages zero over a cycle: a pulse is
// shifted down by its DC, so a narrow one peaks above 1 (at 2 - 2·duty).
Samples Oscillator(Wave wave, const Samples& frequency, double duty = 0.5, double phase = 0.0);
Samples Tone(Wave wave, int count, double hz, double duty = 0.5);

// ---- Envelopes ---------------------------------------------------------------

// Attack, decay and release in seconds; the release ends at the last sample,
// the sustain holds between.
Samples Adsr(int count, double attack, double decay, double sustain, double release);
// A linear rise over `attack` seconds, then e^(-t/tau), with a `release`
// fade to exactly zero at the end.
Samples Percussive(int count, double attack, double tau, double release = 0.005);
// Linear fades in and out (seconds), in place.
void Fade(Samples& samples, double in, double out);

// ---- Filters (in place, state starting at zero) ------------------------------

// One pole, 6 dB per octave; cutoff in Hz, one value a sample.
void LowPass(Samples& samples, const Samples& cutoff);
void HighPass(Samples& samples, const Samples& cutoff);
void LowPass(Samples& samples, double cutoff);
void HighPass(Samples& samples, double cutoff);

// A state-variable filter (trapezoidal, stable while its cutoff moves):
// band-pass around `centre` Hz with resonance `q` (0.5 wide .. 20 ringing).
void BandPass(Samples& samples, const Samples& centre, double q);
void BandPass(Samples& samples, double centre, double q);

// ---- Mixing and levels -------------------------------------------------------

// a[i] *= b[i]; b may be shorter (a's tail is then silenced).
void Multiply(Samples& a, const Samples& b);
void Scale(Samples& samples, double gain);
// dst[offset + i] += gain * src[i], growing dst if needed.
void MixInto(Samples& dst, const Samples& src, double gain = 1.0, int offset = 0);
// tanh saturation, scaled so a full-scale input still ends at ±1.
void SoftClip(Samples& samples, double drive);
float Peak(const Samples& samples);
double Rms(const Samples& samples);
// Scales so the peak is `dbfs` (≤ 0); silence stays silence.
void NormalizePeak(Samples& samples, double dbfs);

// ---- Output ----------------------------------------------------------------

// Rounded to nearest, ±1 to ±32767, clamped beyond.
std::vector<std::int16_t> ToPcm16(const Samples& samples);
// A whole RIFF WAVE file: PCM, mono, 16 bits, 48000 Hz.
std::string WavBytes(const std::vector<std::int16_t>& pcm);

}  // namespace synth
