#include "tools/audio/sound_effects.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

using namespace synth;

namespace {

// ---- Building blocks ---------------------------------------------------------

Samples Times(Samples s, const Samples& envelope) {
    Multiply(s, envelope);
    return s;
}

// The last step of every recipe: any DC left by asymmetric saturation
// blocked (below 20 Hz), clean 1 ms / 4 ms edges, then the peak at the
// level the effect's role calls for.
Samples Finish(Samples s, double peakDbfs) {
    HighPass(s, 20.0);
    Fade(s, 0.001, 0.004);
    NormalizePeak(s, peakDbfs);
    return s;
}

// A struck note: a wave at `hz` (optionally gliding to `toHz`), decaying with
// time constant `tau` seconds.
Samples Note(Wave wave, double seconds, double hz, double tau, double toHz = 0.0, double duty = 0.5) {
    const int n = SampleCount(seconds);
    const Samples pitch = toHz > 0.0 ? ExpSweep(n, hz, toHz) : Constant(n, hz);
    return Times(Oscillator(wave, pitch, duty), Percussive(n, 0.002, tau));
}

// A small bell: a sine with the inharmonic partials of a struck bar, the
// upper ones dying first, which reads as "chime" rather than "beep".
Samples Bell(double seconds, double hz, double tau) {
    struct Partial {
        double ratio, level, tauScale;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.76, 0.45, 0.5}, {5.40, 0.22, 0.3}, {8.93, 0.1, 0.2}};
    const int n = SampleCount(seconds);
    Samples out(std::size_t(n), 0.0f);
    for (const Partial& p : partials) {
        if (hz * p.ratio > 0.45 * kSampleRate) continue;
        MixInto(out, Note(Wave::kSine, seconds, hz * p.ratio, tau * p.tauScale), p.level);
    }
    return out;
}

// Sparse crackle: high noise in 4 ms grains of random loudness (mostly
// quiet, a few loud), the sound of debris and burning.
Samples Crackle(int n, Noise& noise) {
    Samples out = WhiteNoise(n, noise);
    HighPass(out, 1800.0);
    const int grain = SampleCount(0.004);
    float level = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i % grain == 0) {
            const float r = 0.5f * (noise.Next() + 1.0f);
            level = r * r * r * r;
        }
        out[std::size_t(i)] *= level;
    }
    return out;
}

struct Blast {
    double seconds;
    double brightHz, darkHz;    // the rumble's low-pass, falling from bright to dark
    double tau;                 // the rumble's decay, seconds
    double thumpHz, thumpToHz;  // the body's falling sine
    double thumpLevel;
    double crackleLevel;
    double drive;  // saturation: bigger blasts are pushed harder
};

// An explosion: low-passed noise closing down as it decays, a falling sine
// for the punch in the chest, and crackle riding on the tail.
Samples Explosion(std::uint32_t seed, const Blast& b) {
    Noise noise(seed);
    const int n = SampleCount(b.seconds);
    Samples rumble = WhiteNoise(n, noise);
    const Samples cutoff = ExpSweep(n, b.brightHz, b.darkHz);
    LowPass(rumble, cutoff);
    LowPass(rumble, cutoff);
    rumble = Times(rumble, Percussive(n, 0.002, b.tau, 0.02));
    NormalizePeak(rumble, 0.0);

    Samples thump = Oscillator(Wave::kSine, ExpSweep(n, b.thumpHz, b.thumpToHz));
    Multiply(thump, Percussive(n, 0.001, b.tau * 0.5, 0.02));
    Samples crackle = Times(Crackle(n, noise), Percussive(n, 0.01, b.tau * 1.3, 0.02));
    NormalizePeak(crackle, 0.0);

    Samples out = rumble;
    MixInto(out, thump, b.thumpLevel);
    MixInto(out, crackle, b.crackleLevel);
    SoftClip(out, b.drive);
    return out;
}

// A square gated on and off `rate` times a second, on for `onPart` of each
// cycle with 3 ms edges.
Samples Gate(int n, double rate, double onPart) {
    Samples out(static_cast<std::size_t>(n));
    const double edge = 0.003 * rate;  // in cycles of the gate
    for (int i = 0; i < n; ++i) {
        const double t = double(i) * rate / kSampleRate;
        const double c = t - double(int(t));
        double g = 0.0;
        if (c < onPart) g = std::min({1.0, c / edge, (onPart - c) / edge});
        out[std::size_t(i)] = float(g);
    }
    return out;
}

// ---- Menus -------------------------------------------------------------------

// Cursor move: a soft, dry tick, pitched but too short to be a note.
Samples MenuMove() {
    Samples s = Note(Wave::kSine, 0.04, 2100.0, 0.008, 1700.0);
    MixInto(s, Note(Wave::kTriangle, 0.04, 1050.0, 0.006), 0.3);
    return Finish(s, -18.0);
}

// Confirm: a bright upward pair (a fifth), slightly reedy.
Samples MenuConfirm() {
    Samples s;
    for (auto [at, hz] : {std::pair{0.0, 1046.5}, std::pair{0.06, 1568.0}}) {
        Samples note = Note(Wave::kSquare, 0.12, hz, 0.05, 0.0, 0.25);
        LowPass(note, 5000.0);
        MixInto(note, Note(Wave::kSine, 0.12, hz * 2.0, 0.03), 0.3);
        MixInto(s, note, 1.0, SampleCount(at));
    }
    return Finish(s, -10.0);
}

// Back: the confirm's mirror, lower and rounder: a falling fourth on a
// triangle.
Samples MenuBack() {
    Samples s;
    MixInto(s, Note(Wave::kTriangle, 0.08, 784.0, 0.035));
    MixInto(s, Note(Wave::kTriangle, 0.09, 587.3, 0.04), 1.0, SampleCount(0.05));
    LowPass(s, 3000.0);
    return Finish(s, -13.0);
}

// Pause and resume: one blip gliding an octave and a half, down to stop,
// up to go on.
Samples Blip(double fromHz, double toHz) {
    const int n = SampleCount(0.1);
    Samples s = Oscillator(Wave::kSquare, ExpSweep(n, fromHz, toHz), 0.5);
    LowPass(s, 2500.0);
    return Finish(Times(s, Adsr(n, 0.004, 0.03, 0.6, 0.04)), -11.0);
}

// Loading done: a rising four-note chime (C E G C), the last ringing on.
Samples LoadingDone() {
    Samples s;
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int i = 0; i < 4; ++i) {
        const double length = i == 3 ? 0.38 : 0.3;
        MixInto(s, Bell(length, notes[i], i == 3 ? 0.16 : 0.08), i == 3 ? 1.0 : 0.7, SampleCount(0.065 * i));
    }
    return Finish(s, -10.0);
}

// ---- Fighter -----------------------------------------------------------------

// The machine gun: heard twice a frame's pair for minutes, so a muted "tup",
// mostly body and little hiss: a short falling sine under a puff of
// band-passed noise, edges soft. `pitch` sets a variant's few-percent shift.
Samples Gun(double pitch, std::uint32_t seed) {
    const int n = SampleCount(0.055);
    Noise noise(seed);
    Samples s = Times(Oscillator(Wave::kSine, ExpSweep(n, 720.0 * pitch, 330.0 * pitch)), Percussive(n, 0.003, 0.014));
    Samples puff = WhiteNoise(n, noise);
    BandPass(puff, 1500.0 * pitch, 1.2);
    LowPass(puff, 3000.0);
    MixInto(s, Times(puff, Percussive(n, 0.002, 0.008)), 0.5);
    Fade(s, 0.003, 0.01);
    return Finish(s, -24.0);
}

// Gauge full: a clear two-note ping, a fourth up, pure enough to cut through
// the gunfire without being loud.
Samples GaugeFull() {
    Samples s;
    MixInto(s, Bell(0.14, 1318.5, 0.05));
    MixInto(s, Bell(0.2, 1760.0, 0.07), 1.0, SampleCount(0.08));
    return Finish(s, -9.0);
}

// Lock-on: a crisp electronic double beep, square and high.
Samples LockOn() {
    Samples s;
    for (double at : {0.0, 0.075}) {
        const int n = SampleCount(0.05);
        Samples beep = Times(Tone(Wave::kSquare, n, 2200.0), Adsr(n, 0.002, 0.01, 0.7, 0.008));
        MixInto(s, beep, 1.0, SampleCount(at));
    }
    LowPass(s, 7000.0);
    return Finish(s, -10.0);
}

// Charge ready: a short rising shimmer: three detuned sines gliding up an
// octave and a half, trembling at 28 Hz, over a whisper of high noise.
Samples ChargeReady() {
    const int n = SampleCount(0.22);
    Samples s;
    for (double detune : {1.0, 1.007, 1.5}) {
        MixInto(s, Oscillator(Wave::kSine, ExpSweep(n, 700.0 * detune, 2000.0 * detune)), detune == 1.5 ? 0.4 : 0.6);
    }
    Samples tremolo = Tone(Wave::kSine, n, 28.0);
    for (float& t : tremolo) t = 0.75f + 0.25f * t;
    Multiply(s, tremolo);
    Noise noise(0xC4A26E01u);
    Samples air = WhiteNoise(n, noise);
    BandPass(air, ExpSweep(n, 3000.0, 8000.0), 3.0);
    MixInto(s, air, 0.35);
    return Finish(Times(s, Adsr(n, 0.04, 0.08, 0.7, 0.1)), -11.0);
}

// Charge launch: the stored energy let go: a band of noise whooshing up and
// away over a buzzing saw that leaps an octave and a half.
Samples ChargeLaunch() {
    const int n = SampleCount(0.35);
    Noise noise(0x1A0C4E5Du);
    Samples whoosh = WhiteNoise(n, noise);
    BandPass(whoosh, Concat(ExpSweep(n / 3, 500.0, 4000.0), ExpSweep(n - n / 3, 4000.0, 1500.0)), 1.5);
    Samples zap = Oscillator(Wave::kSaw, ExpSweep(n, 180.0, 520.0));
    LowPass(zap, ExpSweep(n, 4000.0, 1200.0));
    Samples s = whoosh;
    MixInto(s, zap, 0.6);
    SoftClip(s, 1.5);
    return Finish(Times(s, Percussive(n, 0.01, 0.1, 0.03)), -8.0);
}

// The fighter hit: harsh, mid-low and unmistakable: two squares a semitone
// apart grinding against each other, falling, driven into distortion, over a
// crunch of noise. No enemy sound buzzes like this.
Samples PlayerHit() {
    const int n = SampleCount(0.28);
    Samples s = Oscillator(Wave::kSquare, ExpSweep(n, 230.0, 130.0));
    MixInto(s, Oscillator(Wave::kSquare, ExpSweep(n, 244.0, 137.0), 0.3), 0.8);
    Noise noise(0x9E1D0007u);
    Samples crunch = WhiteNoise(n, noise);
    LowPass(crunch, 2500.0);
    MixInto(s, Times(crunch, Percussive(n, 0.001, 0.03)), 1.2);
    LowPass(s, 3500.0);
    SoftClip(s, 4.0);
    return Finish(Times(s, Percussive(n, 0.002, 0.09, 0.03)), -4.0);
}

// The fighter destroyed: a large, long blast with the ship's tone falling
// through it like an engine dying.
Samples PlayerDestroyed() {
    const Blast blast{1.6, 5000.0, 150.0, 0.45, 110.0, 32.0, 0.9, 0.35, 1.8};
    Samples s = Explosion(0xDEAD0001u, blast);
    const int n = int(s.size());
    Samples fall = Oscillator(Wave::kSaw, ExpSweep(n, 880.0, 55.0));
    LowPass(fall, ExpSweep(n, 3000.0, 300.0));
    MixInto(s, Times(fall, Percussive(n, 0.005, 0.5, 0.05)), 0.3);
    return Finish(s, -2.0);
}

// ---- Enemies -----------------------------------------------------------------

// A shot hitting an enemy: a tiny metallic spark: inharmonic high partials
// dying within a few hundredths, a click of hiss on top.
Samples EnemyHit() {
    const double seconds = 0.06;
    Samples s;
    for (auto [hz, level] : {std::pair{3150.0, 1.0}, std::pair{4620.0, 0.7}, std::pair{6380.0, 0.5}}) {
        MixInto(s, Note(Wave::kSine, seconds, hz, 0.012), level);
    }
    Noise noise(0x5A4B0001u);
    Samples tick = WhiteNoise(SampleCount(seconds), noise);
    HighPass(tick, 4000.0);
    MixInto(s, Times(tick, Percussive(SampleCount(seconds), 0.0005, 0.004)), 0.8);
    return Finish(s, -16.0);
}

// The small enemies' deaths, by kind: a pop, a bang, a boom. Each step is
// longer, darker and has more body below.
Samples EnemyDestroyed(int kind) {
    const Blast blasts[] = {
        {0.22, 7000.0, 900.0, 0.04, 320.0, 120.0, 0.5, 0.2, 1.2},
        {0.38, 5000.0, 400.0, 0.08, 180.0, 60.0, 0.7, 0.3, 1.4},
        {0.6, 4000.0, 200.0, 0.15, 120.0, 40.0, 0.9, 0.4, 1.6},
    };
    const double levels[] = {-5.0, -3.5, -2.0};
    return Finish(Explosion(0xE0000000u + std::uint32_t(kind), blasts[kind]), levels[kind]);
}

// A heavy enemy's volley: a short low thump with a puff of launch.
Samples HeavyVolley() {
    const int n = SampleCount(0.18);
    Samples s = Times(Oscillator(Wave::kSine, ExpSweep(n, 170.0, 55.0)), Percussive(n, 0.002, 0.04));
    Noise noise(0x40A1E701u);
    Samples puff = WhiteNoise(n, noise);
    BandPass(puff, ExpSweep(n, 1800.0, 500.0), 1.0);
    MixInto(s, Times(puff, Percussive(n, 0.003, 0.035)), 0.7);
    SoftClip(s, 1.5);
    return Finish(s, -8.0);
}

// ---- Boss --------------------------------------------------------------------

// The boss flying past: a wide band of noise sweeping up as it closes and
// down as it leaves, loudest at the pass, with the engine's drone dropping a
// few semitones across it (Doppler).
Samples BossFlyby() {
    const int n = SampleCount(1.2);
    const int closest = SampleCount(0.5);
    Noise noise(0xB055F1B1u);
    Samples air = WhiteNoise(n, noise);
    BandPass(air, Concat(ExpSweep(closest, 250.0, 2400.0), ExpSweep(n - closest, 2400.0, 220.0)), 0.9);
    // Approaching, the drone is heard 15% high, leaving 15% low, the fall
    // mostly within 0.1 s either side of the pass.
    const auto doppler = [&](double hz) {
        Samples pitch(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pitch[std::size_t(i)] = float(hz * (1.0 - 0.15 * Tanh(double(i - closest) / SampleCount(0.1))));
        }
        return pitch;
    };
    Samples drone = Oscillator(Wave::kSaw, doppler(80.0));
    MixInto(drone, Oscillator(Wave::kSaw, doppler(120.5)), 0.7);
    LowPass(drone, 900.0);
    Samples s = air;
    MixInto(s, drone, 0.5);
    // Swell to the pass over 0.5 s, then die away for the rest.
    Samples swell = Concat(ExpSweep(closest, 0.05, 1.0), ExpSweep(n - closest, 1.0, 0.02));
    return Finish(Times(s, swell), -6.0);
}

// The boss's cannon: a heavy, dry shot: a deep punch and a short blast.
Samples BossCannon() {
    const Blast blast{0.4, 6000.0, 300.0, 0.07, 140.0, 38.0, 1.3, 0.15, 2.2};
    return Finish(Explosion(0xCA220001u, blast), -3.0);
}

// A missile launching: a soft whump, then a rising hiss that holds and fades
// as the motor burns away.
Samples MissileLaunch() {
    const int n = SampleCount(0.45);
    Noise noise(0x3155113Eu);
    Samples hiss = WhiteNoise(n, noise);
    HighPass(hiss, 1500.0);
    BandPass(hiss, ExpSweep(n, 2000.0, 6000.0), 0.8);
    hiss = Times(hiss, Adsr(n, 0.05, 0.1, 0.6, 0.25));
    Samples whump = Times(Oscillator(Wave::kSine, ExpSweep(n, 150.0, 60.0)), Percussive(n, 0.002, 0.04));
    Samples s = hiss;
    MixInto(s, whump, 0.5);
    return Finish(s, -8.0);
}

// The target mark's warning: a pulsing two-tone alarm, four pulses in half a
// second, short enough to retrigger.
Samples LaserWarning() {
    const int n = SampleCount(0.5);
    const int half = n / 2;
    Samples tone = Oscillator(Wave::kSquare, Concat(Constant(half, 1480.0), Constant(n - half, 1175.0)), 0.5);
    MixInto(tone, Oscillator(Wave::kTriangle, Concat(Constant(half, 740.0), Constant(n - half, 587.5))), 0.6);
    LowPass(tone, 4000.0);
    return Finish(Times(tone, Gate(n, 8.0, 0.6)), -9.0);
}

// The boss's laser, looped while it fires: two saws 2 Hz apart phasing
// against each other, a buzz of 40 Hz, and a band of noise swept by a 2 Hz
// wobble. Every frequency is a whole multiple of 2 Hz, so every part repeats
// exactly in the 0.5 s loop; the filters run over two loops and keep the
// second, so their state at the end leads into the start, and the join is
// as smooth as any step inside.
Samples Beam() {
    const int loop = kSampleRate / 2;
    const int n = 2 * loop;
    // Started mid-ramp, so the join falls between the saws' jumps.
    Samples s = Oscillator(Wave::kSaw, Constant(n, 110.0), 0.5, 0.5);
    MixInto(s, Oscillator(Wave::kSaw, Constant(n, 112.0), 0.5, 0.5), 0.9);
    MixInto(s, Oscillator(Wave::kSquare, Constant(n, 220.0), 0.3, 0.5), 0.3);
    Noise noise(0xBEA30001u);
    const Samples grain = WhiteNoise(loop, noise);
    MixInto(s, Concat(grain, grain), 0.35);
    Samples wobble = Tone(Wave::kSine, n, 2.0);
    for (float& w : wobble) w = float(1400.0 * Exp2(0.8 * w));  // 800 .. 2400 Hz
    BandPass(s, wobble, 1.3);
    Samples buzz = Tone(Wave::kSine, n, 40.0);
    for (float& b : buzz) b = 0.75f + 0.25f * b;
    Multiply(s, buzz);
    SoftClip(s, 2.0);
    HighPass(s, 20.0);
    s.erase(s.begin(), s.begin() + loop);
    NormalizePeak(s, -8.0);  // no fades: the loop joins itself
    return s;
}

// A shot hitting the boss: a dull armoured clank, low and damped, the
// sound of a round glancing off thick plate.
Samples BossHit() {
    const double seconds = 0.14;
    const int n = SampleCount(seconds);
    Samples s;
    for (auto [hz, level] : {std::pair{430.0, 1.0}, std::pair{1120.0, 0.6}, std::pair{1730.0, 0.35}}) {
        MixInto(s, Note(Wave::kSine, seconds, hz, 0.03), level);
    }
    Noise noise(0xB0551417u);
    Samples thud = WhiteNoise(n, noise);
    LowPass(thud, 1200.0);
    MixInto(s, Times(thud, Percussive(n, 0.001, 0.02)), 1.5);
    LowPass(s, 2500.0);
    return Finish(s, -7.0);
}

// One explosion of the burning wreck: a medium blast, crackling.
Samples WreckExplosion() {
    const Blast blast{0.55, 4500.0, 250.0, 0.13, 100.0, 42.0, 0.8, 0.5, 1.6};
    return Finish(Explosion(0x3EC0001u, blast), -2.0);
}

// The boss's end, the biggest sound of the game: a crack, then a second and
// third blast rolling in, a sub-bass drop and a long crackling rumble.
Samples FinalBlast() {
    Samples s = Explosion(0xF1A10001u, {2.2, 7000.0, 90.0, 0.6, 90.0, 24.0, 1.0, 0.45, 2.0});
    MixInto(s, Explosion(0xF1A10002u, {1.7, 4000.0, 120.0, 0.4, 70.0, 28.0, 0.9, 0.3, 1.5}), 0.8, SampleCount(0.25));
    MixInto(s, Explosion(0xF1A10003u, {1.3, 3000.0, 100.0, 0.35, 60.0, 25.0, 0.9, 0.4, 1.5}), 0.7, SampleCount(0.6));
    s.resize(std::size_t(SampleCount(2.2)));
    SoftClip(s, 1.2);
    Fade(s, 0.001, 0.3);
    return Finish(s, -2.0);
}

// Every bullet cleared: a bright sweep upward that sparkles: a cluster of
// sines in fifths gliding up two octaves, a high noise band riding over it.
Samples BulletClear() {
    const int n = SampleCount(0.45);
    Samples s;
    const double ratios[] = {1.0, 1.5, 2.0, 3.0, 4.02};
    for (double r : ratios) MixInto(s, Oscillator(Wave::kSine, ExpSweep(n, 600.0 * r, 2400.0 * r)), 1.0 / r);
    Samples flutter = Tone(Wave::kTriangle, n, 24.0);
    for (float& f : flutter) f = 0.7f + 0.3f * f;
    Multiply(s, flutter);
    Noise noise(0xC1EA0001u);
    Samples air = WhiteNoise(n, noise);
    BandPass(air, ExpSweep(n, 3000.0, 12000.0), 2.0);
    MixInto(s, air, 0.8);
    return Finish(Times(s, Adsr(n, 0.02, 0.1, 0.6, 0.25)), -8.0);
}

// ---- Ending and results ------------------------------------------------------

// Stage clear: a short fanfare in C: a pickup run up the triad, a held high
// C with a third beneath, in bright pulse waves with a touch of vibrato.
Samples StageClear() {
    struct Step {
        double at, seconds, hz, harmonyHz;
    };
    const Step steps[] = {
        {0.00, 0.12, 784.0, 523.3},   {0.12, 0.12, 1046.5, 659.3}, {0.24, 0.12, 1318.5, 784.0},
        {0.36, 0.24, 1568.0, 1046.5}, {0.62, 0.12, 1318.5, 880.0}, {0.74, 0.76, 2093.0, 1318.5},
    };
    Samples s;
    for (const Step& step : steps) {
        const int n = SampleCount(step.seconds);
        Samples vibrato = Tone(Wave::kSine, n, 5.5);
        Samples melody = vibrato;
        Samples harmony = vibrato;
        for (std::size_t i = 0; i < vibrato.size(); ++i) {
            const double depth = step.seconds > 0.5 ? 0.006 : 0.0;
            melody[i] = float(step.hz * (1.0 + depth * vibrato[i]));
            harmony[i] = float(step.harmonyHz * (1.0 + depth * vibrato[i]));
        }
        Samples note = Oscillator(Wave::kSquare, melody, 0.25);
        MixInto(note, Oscillator(Wave::kSquare, harmony, 0.5), 0.5);
        MixInto(note, Oscillator(Wave::kSine, melody), 0.5);
        LowPass(note, 5000.0);
        const double release = step.seconds > 0.5 ? 0.4 : 0.03;
        MixInto(s, Times(note, Adsr(n, 0.005, 0.05, 0.75, release)), 1.0, SampleCount(step.at));
    }
    return Finish(s, -8.0);
}

// The tally counting up: a tiny dry tick.
Samples TallyTick() {
    Samples s = Note(Wave::kSine, 0.025, 2600.0, 0.004);
    MixInto(s, Note(Wave::kTriangle, 0.025, 5200.0, 0.002), 0.3);
    return Finish(s, -18.0);
}

// The rank letter landing: a punchy stamp: a deep short thud, a slap of
// mid noise and a wooden knock.
Samples RankStamp() {
    const int n = SampleCount(0.3);
    Samples s = Times(Oscillator(Wave::kSine, ExpSweep(n, 120.0, 45.0)), Percussive(n, 0.001, 0.07));
    Noise noise(0x57A30001u);
    Samples slap = WhiteNoise(n, noise);
    BandPass(slap, 900.0, 0.8);
    MixInto(s, Times(slap, Percussive(n, 0.0005, 0.02)), 1.4);
    MixInto(s, Note(Wave::kTriangle, 0.3, 320.0, 0.025), 0.5);
    SoftClip(s, 2.5);
    return Finish(s, -4.0);
}

// A title revealed: a sparkly chime: a high bell with grains of glitter
// scattered over its first half.
Samples TitleReveal() {
    const double seconds = 0.4;
    Samples s = Bell(seconds, 1975.5, 0.12);
    MixInto(s, Bell(seconds, 2637.0, 0.09), 0.5);
    Noise noise(0x717E0001u);
    for (int k = 0; k < 7; ++k) {
        const double at = 0.02 + 0.03 * k + 0.01 * noise.Next();
        const double hz = 5000.0 + 2500.0 * noise.Next();
        MixInto(s, Note(Wave::kSine, 0.05, hz, 0.012), 0.3, SampleCount(at));
    }
    s.resize(std::size_t(SampleCount(seconds)));
    return Finish(s, -10.0);
}

// "Failed": a dark descending tone: two detuned saws and a minor third
// below sinking an octave, the filter closing as they go.
Samples Failed() {
    const int n = SampleCount(1.1);
    Samples s = Oscillator(Wave::kSaw, ExpSweep(n, 220.0, 110.0));
    MixInto(s, Oscillator(Wave::kSaw, ExpSweep(n, 221.3, 110.6)), 0.8);
    MixInto(s, Oscillator(Wave::kSaw, ExpSweep(n, 185.0, 92.5)), 0.6);
    LowPass(s, ExpSweep(n, 1600.0, 250.0));
    LowPass(s, ExpSweep(n, 1600.0, 250.0));
    return Finish(Times(s, Adsr(n, 0.03, 0.3, 0.6, 0.6)), -8.0);
}

}  // namespace

std::vector<SoundEffect> BuildSoundEffects() {
    std::vector<SoundEffect> effects;
    const auto add = [&effects](const char* name, Samples samples) {
        effects.push_back({name, std::move(samples)});
    };
    add("menu_move", MenuMove());
    add("menu_confirm", MenuConfirm());
    add("menu_back", MenuBack());
    add("pause", Blip(1400.0, 500.0));
    add("resume", Blip(500.0, 1400.0));
    add("loading_done", LoadingDone());

    // Four guns a few percent apart, which the game cycles through so a
    // stream of shots never drones on one pitch.
    add("gun_1", Gun(1.00, 0x6A110001u));
    add("gun_2", Gun(1.04, 0x6A110002u));
    add("gun_3", Gun(0.97, 0x6A110003u));
    add("gun_4", Gun(1.07, 0x6A110004u));
    add("gauge_full", GaugeFull());
    add("lock_on", LockOn());
    add("charge_ready", ChargeReady());
    add("charge_launch", ChargeLaunch());
    add("player_hit", PlayerHit());
    add("player_destroyed", PlayerDestroyed());

    add("enemy_hit", EnemyHit());
    add("enemy_destroyed_0", EnemyDestroyed(0));
    add("enemy_destroyed_1", EnemyDestroyed(1));
    add("enemy_destroyed_2", EnemyDestroyed(2));
    add("heavy_volley", HeavyVolley());

    add("boss_flyby", BossFlyby());
    add("boss_cannon", BossCannon());
    add("missile_launch", MissileLaunch());
    add("laser_warning", LaserWarning());
    add("beam", Beam());
    add("boss_hit", BossHit());
    add("wreck_explosion", WreckExplosion());
    add("final_blast", FinalBlast());
    add("bullet_clear", BulletClear());

    add("stage_clear", StageClear());
    add("tally_tick", TallyTick());
    add("rank_stamp", RankStamp());
    add("title_reveal", TitleReveal());
    add("failed", Failed());
    return effects;
}

std::string EncodeWav(const Samples& samples) { return WavBytes(ToPcm16(samples)); }
