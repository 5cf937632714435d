// The music's instruments: one function renders any note of any voice, mono,
// from its start until its release has died away. Everything here is a pure
// function of its arguments (noise comes from a seeded generator of our own),
// so the same note always renders to the same samples on the same machine.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

// Samples per second of everything the music renders.
inline constexpr int kSampleRate = 48000;

// xorshift32: small, fast and fixed, so noise never depends on the library.
class Rng {
public:
    explicit Rng(std::uint32_t seed);
    std::uint32_t NextU32();
    // Uniform in [-1, 1).
    float NextSigned();
    // Uniform in [0, 1).
    float NextUnit();

private:
    std::uint32_t state_;
};

// Mixes several numbers into one well-spread seed.
std::uint32_t MixSeed(std::uint32_t a, std::uint32_t b);

enum class Voice {
    Lead,       // two detuned pulse waves with delayed vibrato, softened by a low-pass
    Brass,      // three detuned saws whose filter opens on the attack: fanfares
    Pluck,      // saw and pulse through a fast-closing filter: arpeggios
    Bell,       // two-operator FM with a decaying index: soft keys and bells
    Bass,       // saw plus sine through a filter that snaps shut
    Pad,        // three detuned saws through a slowly breathing low-pass
    Kick,       // sine with a pitch drop and a click
    Snare,      // two tones and a burst of filtered noise
    HatClosed,  // short high-passed noise
    HatOpen,    // longer high-passed noise
    Crash,      // long bright noise
    Tom,        // sine with a small pitch drop, tuned by the note
};

bool IsDrum(Voice voice);

// One note as the synth plays it.
struct Note {
    Voice voice = Voice::Lead;
    double midi = 69.0;          // pitch, 69 = A4 = 440 Hz; drums except the tom ignore it
    float velocity = 1.0f;       // amplitude scale, 0..1
    std::int64_t gate = 0;       // samples held before the release starts
    std::uint32_t seed = 1;      // noise and oscillator phases
};

double MidiToHz(double midi);

// Samples from the note's start to the end of its release; always finite.
std::int64_t VoiceLength(const Note& note);

// The note alone, mono, sample 0 at its start, VoiceLength(note) samples
// long. It rises from and returns to exactly zero, so adding it anywhere into
// a mix leaves no click. Peak roughly velocity * 0.5 for the pitched voices,
// up to velocity * 0.6 for the kick.
std::vector<float> RenderVoice(const Note& note);

// A small stereo room (parallel damped combs into series all-passes, a
// little different per side for width): wet only, same length as the input.
// Its tail falls by 60 dB in about a second.
void AddReverb(const std::vector<float>& sendLeft, const std::vector<float>& sendRight,
               std::vector<float>& outLeft, std::vector<float>& outRight, float wet);

}  // namespace music
