// The sound kit and the game's sound effects: the kit's math, filters and
// WAV output do what they claim; the committed media/*.wav are exactly what
// make_sounds writes, each a valid file within its length and level budget,
// and the looping beam joins itself without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/audio/sound_effects.h"
#include "tools/audio/synth.h"

namespace {

using synth::Samples;

// ---- A WAV reader of our own, trusting nothing the writer says --------------

struct Wav {
    std::string error;  // empty when the file is sound
    int format = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    std::vector<std::int16_t> pcm;
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}

Wav ParseWav(const std::string& b) {
    Wav w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.error = "not RIFF/WAVE";
        return w;
    }
    if (Le(b, 4, 4) != b.size() - 8) {
        w.error = "RIFF size is not the file's";
        return w;
    }
    bool haveFormat = false;
    bool haveData = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = Le(b, at + 4, 4);
        if (at + 8 + size > b.size()) {
            w.error = "chunk '" + id + "' runs past the end";
            return w;
        }
        if (id == "fmt " && size >= 16) {
            haveFormat = true;
            w.format = int(Le(b, at + 8, 2));
            w.channels = int(Le(b, at + 10, 2));
            w.rate = int(Le(b, at + 12, 4));
            w.byteRate = int(Le(b, at + 16, 4));
            w.blockAlign = int(Le(b, at + 20, 2));
            w.bits = int(Le(b, at + 22, 2));
        } else if (id == "data") {
            haveData = true;
            if (size % 2 != 0) w.error = "odd data size";
            for (std::size_t i = 0; i + 1 < size; i += 2) w.pcm.push_back(std::int16_t(Le(b, at + 8 + i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) w.error = "missing fmt or data chunk";
    return w;
}

std::string ReadMedia(const std::string& file) {
    std::ifstream in(std::string(MEDIA_DIR) + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(const std::vector<std::int16_t>& pcm) { return double(pcm.size()) / synth::kSampleRate; }

int PeakOf(const std::vector<std::int16_t>& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

double RmsOf(const std::vector<std::int16_t>& pcm) {
    double sum = 0.0;
    for (std::int16_t s : pcm) sum += double(s) * s;
    return pcm.empty() ? 0.0 : std::sqrt(sum / double(pcm.size())) / 32767.0;
}

// Built once: every test looks at the same run.
const std::vector<SoundEffect>& Effects() {
    static const std::vector<SoundEffect> effects = BuildSoundEffects();
    return effects;
}

const SoundEffect* Find(const std::string& name) {
    for (const SoundEffect& e : Effects()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

Samples Sine(double hz, double seconds) { return synth::Tone(synth::Wave::kSine, synth::SampleCount(seconds), hz); }

// RMS gain of `filtered` over `input`, past the first 0.1 s of settling.
double SettledGain(const Samples& input, const Samples& filtered) {
    const std::size_t skip = std::size_t(synth::SampleCount(0.1));
    const Samples in(input.begin() + std::ptrdiff_t(skip), input.end());
    const Samples out(filtered.begin() + std::ptrdiff_t(skip), filtered.end());
    return synth::Rms(out) / synth::Rms(in);
}

// ---- The kit -----------------------------------------------------------------

// Our own transcendental functions stand in for libm's, so they must agree
// with it to far below a 16-bit step everywhere the recipes use them.
TEST(SynthMath, AgreesWithTheLibraryAcrossItsRange) {
    for (double x = -3.0; x <= 3.0; x += 0.0137) {
        EXPECT_NEAR(synth::SinCycles(x), std::sin(2.0 * synth::kPi * x), 1e-12) << x;
        EXPECT_NEAR(synth::CosCycles(x), std::cos(2.0 * synth::kPi * x), 1e-12) << x;
        EXPECT_NEAR(synth::Tanh(x * 4.0), std::tanh(x * 4.0), 1e-12) << x;
    }
    for (double x = -40.0; x <= 40.0; x += 0.173) {
        EXPECT_NEAR(synth::Exp2(x) / std::exp2(x), 1.0, 1e-13) << x;
        EXPECT_NEAR(synth::Exp(x / 8.0) / std::exp(x / 8.0), 1.0, 1e-13) << x;
        EXPECT_NEAR(synth::DbToGain(x) / std::pow(10.0, x / 20.0), 1.0, 1e-13) << x;
    }
    for (double x = 1e-6; x < 1e6; x *= 1.37) {
        EXPECT_NEAR(synth::Log2(x), std::log2(x), 1e-12) << x;
        EXPECT_NEAR(synth::GainToDb(x), 20.0 * std::log10(x), 1e-11) << x;
    }
}

TEST(SynthPcm, RoundsToNearestAndClampsAtFullScale) {
    struct Case {
        float in;
        std::int16_t out;
    };
    const Case cases[] = {
        {0.0f, 0},           {1.0f, 32767},      {-1.0f, -32767},      {1.5f, 32767},       {-7.0f, -32767},
        {0.5f, 16384},       {-0.5f, -16384},     // 16383.5, halves away from zero
        {1.4f / 32767, 1},   {1.6f / 32767, 2},   {-1.6f / 32767, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(synth::ToPcm16({c.in})[0], c.out) << c.in;
    }
}

TEST(SynthWav, WritesAHeaderAnyReaderAcceptsAndTheSamplesLittleEndian) {
    const std::string bytes = synth::WavBytes({1, -2, 32767});
    ASSERT_EQ(bytes.size(), 44u + 6u);
    const Wav w = ParseWav(bytes);
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 48000);
    EXPECT_EQ(w.byteRate, 96000);
    EXPECT_EQ(w.blockAlign, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.pcm, (std::vector<std::int16_t>{1, -2, 32767}));
    EXPECT_EQ(bytes.substr(44), std::string("\x01\x00\xFE\xFF\xFF\x7F", 6));
    EXPECT_EQ(ParseWav(synth::WavBytes({})).pcm.size(), 0u);
}

TEST(SynthOscillators, RunAtTheirFrequencyCentredOnZeroAndHonourTheDuty) {
    struct Case {
        synth::Wave wave;
        double duty;
        double peak;  // a pulse, shifted down by its DC, rises to 2 - 2·duty
    };
    const Case cases[] = {{synth::Wave::kSine, 0.5, 1.0},
                          {synth::Wave::kSquare, 0.5, 1.0},
                          {synth::Wave::kSquare, 0.25, 1.5},
                          {synth::Wave::kSaw, 0.5, 1.0},
                          {synth::Wave::kTriangle, 0.5, 1.0}};
    for (const Case& c : cases) {
        const Samples s = synth::Tone(c.wave, synth::kSampleRate, 440.0, c.duty);
        const float middle = c.wave == synth::Wave::kSquare ? float(1.0 - 2.0 * c.duty) : 0.0f;  // between its levels
        int rising = 0;
        int high = 0;
        double sum = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i - 1] < middle && s[i] >= middle) ++rising;
            if (s[i] > middle) ++high;
            sum += s[i];
        }
        const int wave = int(c.wave);
        EXPECT_NEAR(rising, 440, 1) << wave;
        EXPECT_NEAR(synth::Peak(s), c.peak, 0.1) << wave;
        EXPECT_NEAR(sum / double(s.size()), 0.0, 0.01) << wave;
        if (c.wave == synth::Wave::kSquare) {
            EXPECT_NEAR(double(high) / double(s.size()), c.duty, 0.01) << wave;
        }
    }
    // A sweep covers the ground between its ends: an octave's glide over a
    // second passes as many cycles as its mean frequency, 1/ln 2 · 440.
    const Samples glide = synth::Oscillator(synth::Wave::kSine, synth::ExpSweep(synth::kSampleRate, 440.0, 880.0));
    int rising = 0;
    for (std::size_t i = 1; i < glide.size(); ++i) rising += glide[i - 1] < 0.0f && glide[i] >= 0.0f;
    EXPECT_NEAR(rising, 440.0 / std::log(2.0), 1.5);
}

TEST(SynthFilters, PassTheirBandAndStopTheRest) {
    struct Case {
        const char* filter;
        double hz;
        double minGain, maxGain;
    };
    const Case cases[] = {
        {"low", 100.0, 0.95, 1.0},      {"low", 10000.0, 0.0, 0.15},  {"high", 100.0, 0.0, 0.15},
        {"high", 10000.0, 0.9, 1.0},    {"band", 1000.0, 0.9, 1.05},  {"band", 250.0, 0.0, 0.15},
        {"band", 4000.0, 0.0, 0.15},
    };
    for (const Case& c : cases) {
        const Samples in = Sine(c.hz, 0.5);
        Samples out = in;
        const std::string filter = c.filter;
        if (filter == "low") synth::LowPass(out, 1000.0);
        if (filter == "high") synth::HighPass(out, 1000.0);
        if (filter == "band") synth::BandPass(out, 1000.0, 4.0);
        const double gain = SettledGain(in, out);
        EXPECT_GE(gain, c.minGain) << c.filter << " " << c.hz;
        EXPECT_LE(gain, c.maxGain) << c.filter << " " << c.hz;
    }
}

TEST(SynthNoise, RepeatsPerSeedAndFillsTheRangeEvenly) {
    synth::Noise a(1234), b(1234), c(1235);
    const Samples sa = synth::WhiteNoise(48000, a);
    EXPECT_EQ(sa, synth::WhiteNoise(48000, b));
    EXPECT_NE(sa, synth::WhiteNoise(48000, c));
    double sum = 0.0;
    for (float s : sa) {
        ASSERT_GE(s, -1.0f);
        ASSERT_LT(s, 1.0f);
        sum += s;
    }
    EXPECT_NEAR(sum / double(sa.size()), 0.0, 0.02);
    EXPECT_NEAR(synth::Rms(sa), 1.0 / std::sqrt(3.0), 0.01);  // uniform on [-1, 1)
    synth::Noise zero(0);  // a zero state would stick at zero forever
    EXPECT_GT(synth::Peak(synth::WhiteNoise(16, zero)), 0.0f);
}

TEST(SynthEnvelopes, StartAndEndAtZeroAndShapeBetween) {
    const int n = synth::SampleCount(0.5);
    const Samples adsr = synth::Adsr(n, 0.01, 0.05, 0.5, 0.1);
    const Samples hit = synth::Percussive(n, 0.01, 0.1);
    Samples faded = synth::Constant(n, 0.8);
    synth::Fade(faded, 0.01, 0.02);
    for (const Samples* e : {&adsr, &hit, static_cast<const Samples*>(&faded)}) {
        EXPECT_EQ(e->front(), 0.0f);
        EXPECT_EQ(e->back(), 0.0f);
    }
    EXPECT_NEAR(synth::Peak(adsr), 1.0, 1e-3);
    EXPECT_NEAR(adsr[std::size_t(synth::SampleCount(0.2))], 0.5, 1e-6);  // holding the sustain
    EXPECT_NEAR(hit[std::size_t(synth::SampleCount(0.11))], std::exp(-1.0), 1e-3);  // one tau after the attack
    EXPECT_EQ(faded[std::size_t(n / 2)], 0.8f);
}

TEST(SynthLevels, NormalizePutsThePeakAtTheTargetAndSoftClipStaysInside) {
    for (double db : {-24.0, -6.0, -0.5}) {
        Samples s = Sine(440.0, 0.1);
        synth::Scale(s, 0.3);
        synth::NormalizePeak(s, db);
        EXPECT_NEAR(synth::GainToDb(synth::Peak(s)), db, 1e-5) << db;
    }
    Samples silence(100, 0.0f);
    synth::NormalizePeak(silence, -6.0);
    EXPECT_EQ(synth::Peak(silence), 0.0f);

    Samples loud = Sine(440.0, 0.1);
    synth::SoftClip(loud, 3.0);
    EXPECT_LE(synth::Peak(loud), 1.0f);
    EXPECT_GT(synth::Rms(loud), 0.8);  // squared up: louder than a sine's 0.707
}

// ---- The game's effects --------------------------------------------------------

// What each effect may be: its length in seconds and its peak, set by its
// role. The game plays every file at full volume, so these levels are the
// mix: the machine gun, heard constantly, sits 20 dB under an explosion.
struct Budget {
    const char* name;
    double minSeconds, maxSeconds;
    double peakDbfs;
};

const Budget kBudgets[] = {
    {"menu_move", 0.02, 0.08, -18},        {"menu_confirm", 0.1, 0.35, -10},     {"menu_back", 0.08, 0.3, -13},
    {"pause", 0.05, 0.25, -11},            {"resume", 0.05, 0.25, -11},          {"loading_done", 0.3, 0.8, -10},
    {"gun_1", 0.03, 0.07, -24},            {"gun_2", 0.03, 0.07, -24},           {"gun_3", 0.03, 0.07, -24},
    {"gun_4", 0.03, 0.07, -24},            {"gauge_full", 0.15, 0.5, -9},        {"lock_on", 0.08, 0.3, -10},
    {"charge_ready", 0.1, 0.5, -11},       {"charge_launch", 0.2, 0.7, -8},      {"player_hit", 0.1, 0.5, -4},
    {"player_destroyed", 1.5, 2.5, -2},    {"enemy_hit", 0.02, 0.1, -16},        {"enemy_destroyed_0", 0.1, 1.0, -5},
    {"enemy_destroyed_1", 0.1, 1.0, -3.5}, {"enemy_destroyed_2", 0.1, 1.0, -2},  {"heavy_volley", 0.08, 0.4, -8},
    {"boss_flyby", 1.1, 1.9, -6},          {"boss_cannon", 0.2, 0.8, -3},        {"missile_launch", 0.2, 0.8, -8},
    {"laser_warning", 0.4, 0.6, -9},       {"beam", 0.4, 0.6, -8},               {"boss_hit", 0.05, 0.3, -7},
    {"wreck_explosion", 0.2, 0.8, -2},     {"final_blast", 2.0, 3.0, -2},        {"bullet_clear", 0.2, 0.8, -8},
    {"stage_clear", 1.4, 2.5, -8},         {"tally_tick", 0.01, 0.04, -18},      {"rank_stamp", 0.1, 0.5, -4},
    {"title_reveal", 0.2, 0.8, -10},       {"failed", 1.0, 2.0, -8},
};

TEST(SoundEffects, AreExactlyTheGamesSet) {
    std::set<std::string> expected;
    for (const Budget& b : kBudgets) expected.insert(b.name);
    std::set<std::string> built;
    for (const SoundEffect& e : Effects()) EXPECT_TRUE(built.insert(e.name).second) << "twice: " << e.name;
    EXPECT_EQ(built, expected);
}

// The committed files can never drift from the tool: regenerate with
// `make_sounds media` after changing a recipe. Built a second time in the
// same process, each effect is still the committed file: a recipe that kept
// state from one build to the next would write other bytes the next time
// make_sounds runs.
TEST(SoundEffects, CommittedFilesAreWhatTheGeneratorWrites) {
    const std::vector<SoundEffect>& first = Effects();
    const std::vector<SoundEffect> again = BuildSoundEffects();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        const SoundEffect& e = first[i];
        const std::string committed = ReadMedia(e.name + ".wav");
        ASSERT_FALSE(committed.empty()) << "media/" << e.name << ".wav is missing";
        EXPECT_TRUE(committed == EncodeWav(e.samples)) << "media/" << e.name << ".wav differs from make_sounds' output";
        EXPECT_EQ(again[i].name, e.name);
        EXPECT_TRUE(committed == EncodeWav(again[i].samples)) << e.name << " differs when built a second time";
    }
    // And no stale file from a renamed or dropped effect lingers.
    for (const auto& entry : std::filesystem::directory_iterator(MEDIA_DIR)) {
        if (entry.path().extension() != ".wav") continue;
        EXPECT_NE(Find(entry.path().stem().string()), nullptr) << entry.path().filename() << " is no effect";
    }
}

TEST(SoundEffects, AreMono16Bit48kHzWavsWithinTheirLengthAndLevel) {
    std::size_t totalBytes = 0;
    for (const Budget& b : kBudgets) {
        const std::string bytes = ReadMedia(std::string(b.name) + ".wav");
        totalBytes += bytes.size();
        const Wav w = ParseWav(bytes);
        ASSERT_EQ(w.error, "") << b.name;
        EXPECT_EQ(w.format, 1) << b.name;
        EXPECT_EQ(w.channels, 1) << b.name;
        EXPECT_EQ(w.rate, 48000) << b.name;
        EXPECT_EQ(w.byteRate, 96000) << b.name;
        EXPECT_EQ(w.blockAlign, 2) << b.name;
        EXPECT_EQ(w.bits, 16) << b.name;

        EXPECT_GE(Seconds(w.pcm), b.minSeconds) << b.name;
        EXPECT_LE(Seconds(w.pcm), b.maxSeconds) << b.name;

        const int peak = PeakOf(w.pcm);
        EXPECT_LT(peak, 32767) << b.name << " reaches full scale";
        if (peak == 0) {
            ADD_FAILURE() << b.name << " is silent";
            continue;
        }
        EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), b.peakDbfs, 0.1) << b.name;
        // Sound, not a lone spike: the RMS within 30 dB of the peak.
        EXPECT_GT(RmsOf(w.pcm), peak / 32767.0 / 31.6) << b.name;
    }
    // 48 kHz 16-bit mono is 96 kB a second: the whole set stays small.
    EXPECT_LT(totalBytes, 1'500'000u);
}

// A sound that starts or stops mid-wave clicks; every effect but the loop
// fades in from and out to silence.
TEST(SoundEffects, StartAndEndInSilenceExceptTheLoop) {
    for (const SoundEffect& e : Effects()) {
        if (e.name == kLoopingEffect) continue;
        const std::vector<std::int16_t> pcm = synth::ToPcm16(e.samples);
        ASSERT_GE(pcm.size(), 2u) << e.name;
        EXPECT_EQ(pcm.front(), 0) << e.name;
        EXPECT_EQ(pcm.back(), 0) << e.name;
    }
}

// A DC offset thumps when a sound starts and stops over others and wastes
// headroom; every effect averages close to zero.
TEST(SoundEffects, CarryNoDcOffset) {
    for (const SoundEffect& e : Effects()) {
        double sum = 0.0;
        for (float s : e.samples) sum += s;
        const double mean = sum / double(e.samples.size());
        EXPECT_LT(std::fabs(mean), 0.05 * synth::Rms(e.samples)) << e.name;
    }
}

// Played on repeat, the beam's last sample runs into its first: that step
// must be no bigger than an ordinary step inside the loop (here: no bigger
// than 9 in 10 of them), or the loop ticks twice a second.
TEST(SoundEffects, BeamLoopJoinsWithoutAClick) {
    const SoundEffect* beam = Find(kLoopingEffect);
    ASSERT_NE(beam, nullptr);
    const std::vector<std::int16_t> pcm = synth::ToPcm16(beam->samples);
    ASSERT_GT(pcm.size(), 1000u);
    std::vector<int> steps;
    for (std::size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int ordinary = steps[steps.size() * 9 / 10];
    const int join = std::abs(pcm.front() - pcm.back());
    EXPECT_LE(join, ordinary) << "the join steps " << join << ", 90% of steps inside are at most " << ordinary;
    // And it is a tone, not a fade: the loop's ends are as loud as its middle.
    EXPECT_GT(std::abs(int(pcm.front())) + std::abs(int(pcm[1])) + std::abs(int(pcm.back())), 0);
    EXPECT_GT(RmsOf(std::vector<std::int16_t>(pcm.begin(), pcm.begin() + 2400)), 0.5 * RmsOf(pcm));
    EXPECT_GT(RmsOf(std::vector<std::int16_t>(pcm.end() - 2400, pcm.end())), 0.5 * RmsOf(pcm));
}

// The game cycles the four guns so a burst never drones on one pitch; the
// cycle must not flutter in loudness, and each variant must really differ.
TEST(SoundEffects, GunVariantsDifferInPitchButNotInLoudness) {
    const char* const guns[] = {"gun_1", "gun_2", "gun_3", "gun_4"};
    const SoundEffect* first = Find(guns[0]);
    ASSERT_NE(first, nullptr);
    const double firstRms = synth::Rms(first->samples);
    std::set<std::string> distinct;
    for (const char* name : guns) {
        const SoundEffect* gun = Find(name);
        ASSERT_NE(gun, nullptr) << name;
        distinct.insert(EncodeWav(gun->samples));
        EXPECT_NEAR(synth::GainToDb(synth::Rms(gun->samples) / firstRms), 0.0, 1.0) << name;
        EXPECT_NEAR(double(gun->samples.size()), double(first->samples.size()), 0.1 * double(first->samples.size()))
            << name;
    }
    EXPECT_EQ(distinct.size(), 4u);
}

// The small enemies' explosions grow with their kind: each longer and
// carrying more energy than the one before.
TEST(SoundEffects, EnemyExplosionsGrowWithTheirKind) {
    double lastSeconds = 0.0;
    double lastEnergy = 0.0;
    for (const char* name : {"enemy_destroyed_0", "enemy_destroyed_1", "enemy_destroyed_2"}) {
        const SoundEffect* e = Find(name);
        ASSERT_NE(e, nullptr) << name;
        const double seconds = double(e->samples.size()) / synth::kSampleRate;
        const double rms = synth::Rms(e->samples);
        const double energy = rms * rms * seconds;
        EXPECT_GT(seconds, lastSeconds) << name;
        EXPECT_GT(energy, lastEnergy) << name;
        lastSeconds = seconds;
        lastEnergy = energy;
    }
}

}  // namespace
