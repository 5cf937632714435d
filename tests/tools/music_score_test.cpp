/*
 * Follows the game's music from its text to its files. Note and chord names become MIDI numbers,
 * Sequence turns a piece into timed events, RenderVoice sounds a single note, Render mixes a whole
 * piece, and EncodeOggVorbis makes the bytes that must equal the committed file. The sequencer
 * tests mostly use tiny pieces built by OneTrack and TextTrack, while the later ones take the real
 * pieces from Pieces(). The table kLimits names those pieces and drives the tests that run once
 * for each.
 */
#include "tools/audio/music_score.h"
#include "tools/audio/music_synth.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace music {
namespace {

// ---------------------------------------------------------------------------
// Note text.

TEST(MusicNotationTest, NoteNamesAreMidiNumbers) {
    struct Case {
        const char* name;
        int midi;
    };
    // The number is 12 * (octave + 1) plus the semitone of the letter, so A4 is 12 * 5 + 9 = 69.
    // The accidental is added afterwards and does not change the octave: Cb4 is 60 - 1 = 59, and
    // B#3 is 59 + 1 = 60.
    const Case cases[] = {
        {"C4", 60}, {"A4", 69}, {"C#4", 61}, {"Db4", 61}, {"Bb2", 46}, {"F#3", 54},
        {"A0", 21}, {"C8", 108}, {"Cb4", 59}, {"B#3", 60}, {"G10", 139},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseNote(c.name), c.midi) << c.name;

    // The letter must be a capital from A to G with at most one accidental, and the octave must be
    // there, not negative and shorter than three digits.
    for (const char* bad : {"", "H4", "C", "C#", "4", "c4", "C4x", "C##4", "Cb", "A-1", "A100"}) {
        EXPECT_THROW(ParseNote(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

TEST(MusicNotationTest, ChordsAreVoicedCloseAboveG3) {
    struct Case {
        const char* symbol;
        std::vector<int> midi;
    };
    // Each tone is moved by octaves into the twelve semitones from 55 to 66, and the result is
    // sorted. The root therefore need not be the lowest note: F#m7 has it on top, at 66. The ninth
    // of Cadd9 comes down from 74 to 62.
    const Case cases[] = {
        {"C", {55, 60, 64}},           // G3 C4 E4: the fifth drops below the root
        {"Am", {57, 60, 64}},          // A3 C4 E4
        {"Gmaj7", {55, 59, 62, 66}},   // G3 B3 D4 F#4
        {"F#m7", {57, 61, 64, 66}},    // A3 C#4 E4 F#4
        {"Bb", {58, 62, 65}},          // Bb3 D4 F4
        {"Dsus4", {55, 57, 62}},       // G3 A3 D4
        {"Edim", {55, 58, 64}},        // G3 Bb3 E4
        {"Cadd9", {55, 60, 62, 64}},   // the ninth folds into the octave
        {"E7", {56, 59, 62, 64}},      // G#3 B3 D4 E4
        {"Eb5", {58, 63}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseChord(c.symbol), c.midi) << c.symbol;

    for (const char* bad : {"", "H", "am", "Cmin", "C#mm", "Amaj", "7"}) {
        EXPECT_THROW(ParseChord(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

// ---------------------------------------------------------------------------
// The sequencer.

Piece OneTrack(Track track, int bars = 1, double bpm = 120.0) {
    // One pattern, played once. The caller's bar count has to match the length of the track's
    // text, or Sequence rejects the piece.
    Pattern pattern;
    pattern.bars = bars;
    pattern.tracks = {std::move(track)};
    Piece piece;
    // This name comes back in the messages of rejected pieces, which begin with "piece pattern 1
    // track 1: ".
    piece.name = "piece";
    piece.bpm = bpm;
    piece.order = {pattern};
    return piece;
}

Track TextTrack(TrackKind kind, Voice voice, std::string text, int stepsPerToken) {
    Track track;
    track.kind = kind;
    track.voice = voice;
    track.text = std::move(text);
    // The number of sixteenth steps that one token of the text lasts. With 4, four tokens fill a
    // bar of 16 steps.
    track.stepsPerToken = stepsPerToken;
    return track;
}

// At 120 BPM a sixteenth is 6000 samples.
constexpr std::int64_t kStep120 = 6000;

TEST(MusicSequencerTest, PlacesMelodyNotesOnTheirStepsAndHoldsThemThroughDashes) {
    // Eight tokens of 4 steps make the two bars. The dashes stretch C4 to 12 steps, E4 starts at
    // step 12, the dot rests from step 16, and G4 runs from step 20 to the end.
    Track track = TextTrack(TrackKind::Melody, Voice::Lead, "C4 - - E4 | . G4 - -", 4);
    track.gain = 0.5f;
    track.transpose = 12;
    const std::vector<Event> events = Sequence(OneTrack(track, 2), 1);
    ASSERT_EQ(events.size(), 3u);
    struct Expected {
        int midi;
        std::int64_t start, heldSteps;
    };
    // The transposition adds an octave, so 60, 64 and 67 become 72, 76 and 79.
    const Expected expected[] = {{72, 0, 12}, {76, 12 * kStep120, 4}, {79, 20 * kStep120, 12}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].note.voice, Voice::Lead);
        EXPECT_EQ(events[i].note.midi, expected[i].midi);
        EXPECT_EQ(events[i].start, expected[i].start);
        // Melody notes stop a little short of the next step, so repeats are heard.
        EXPECT_LT(events[i].note.gate, expected[i].heldSteps * kStep120);
        // The gate lies between 80 and 100 percent of the held time. For the 4 steps of E4 that is
        // more than 19200 and less than 24000 samples.
        EXPECT_GT(events[i].note.gate, expected[i].heldSteps * kStep120 * 8 / 10);
        EXPECT_FLOAT_EQ(events[i].note.velocity, 0.5f);
    }
}

TEST(MusicSequencerTest, LaterPatternsStartWhereTheEarlierOnesEnd) {
    Pattern first;
    first.bars = 2;
    first.tracks = {TextTrack(TrackKind::Melody, Voice::Lead, "C4 - | . .", 8)};
    Pattern second;
    second.bars = 1;
    second.tracks = {TextTrack(TrackKind::Melody, Voice::Bass, ". A2", 8)};
    Piece piece = OneTrack(first.tracks[0], 2);
    // Replaces the pattern that OneTrack put in; only the name and the tempo of that piece are
    // kept.
    piece.order = {first, second};

    const std::vector<Event> events = Sequence(piece, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].note.voice, Voice::Bass);
    // The first pattern sounds for one bar and rests for another. The second still starts after
    // both, at step 32, because the length in bars counts and not the last note. Its own rest adds
    // 8 steps.
    EXPECT_EQ(events[1].start, (32 + 8) * kStep120);
    EXPECT_EQ(PassFrames(piece), 48 * kStep120);
}

TEST(MusicSequencerTest, ChordsSoundTogetherAndFanOutAcrossTheStereo) {
    Track track = TextTrack(TrackKind::Chords, Voice::Pad, "Am - | F .", 8);
    track.pan = 0.2f;
    const std::vector<Event> events = Sequence(OneTrack(track, 2), 1);
    // Three events for Am and then three for F, in order of start, which is why the loop finds the
    // second chord three places further on.
    ASSERT_EQ(events.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].start, 0);
        // Chords hold for their whole length: a pad has no gaps.
        EXPECT_EQ(events[static_cast<std::size_t>(i)].note.gate, 16 * kStep120);
        EXPECT_EQ(events[static_cast<std::size_t>(i) + 3].start, 16 * kStep120);
        EXPECT_EQ(events[static_cast<std::size_t>(i) + 3].note.gate, 8 * kStep120);
    }
    // The notes lie 0.3 apart, with the middle one on the track's own pan: 0.2 - 0.3, 0.2 and 0.2
    // + 0.3.
    EXPECT_FLOAT_EQ(events[0].pan, -0.1f);
    EXPECT_FLOAT_EQ(events[1].pan, 0.2f);
    EXPECT_FLOAT_EQ(events[2].pan, 0.5f);
}

TEST(MusicSequencerTest, DrumLettersChooseTheDrumAndCapitalsAccent) {
    const std::vector<Event> events =
        Sequence(OneTrack(TextTrack(TrackKind::Drums, Voice::Lead, "k.S. t.l. C... o..h", 1)), 1);
    struct Expected {
        Voice voice;
        int step;
        bool accent;
    };
    // Each letter or dot is one step, and the spaces between the groups take no time. The track's
    // voice, Lead, appears nowhere here because the letters choose the voices.
    const Expected expected[] = {
        {Voice::Kick, 0, false}, {Voice::Snare, 2, true},     {Voice::Tom, 4, false},       {Voice::Tom, 6, false},
        {Voice::Crash, 8, true}, {Voice::HatOpen, 12, false}, {Voice::HatClosed, 15, false},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].note.voice, expected[i].voice);
        EXPECT_EQ(events[i].start, expected[i].step * kStep120);
    }
    // Events 1 and 4 come from the capitals S and C, and event 0 from the small k.
    EXPECT_GT(events[1].note.velocity, events[0].note.velocity);
    EXPECT_GT(events[4].note.velocity, events[0].note.velocity);
    // The high and the low tom are different notes.
    EXPECT_GT(events[2].note.midi, events[3].note.midi);
}

TEST(MusicSequencerTest, EchoesFollowLaterAndQuieterOnAlternateSides) {
    Track track = TextTrack(TrackKind::Melody, Voice::Lead, "A4 . . .", 4);
    // The note itself and two echoes make three events, 3 steps apart. Each echo is half as loud
    // as the sound before it: 1, 0.5, 0.25.
    track.echoSteps = 3;
    track.echoes = 2;
    track.echoFeedback = 0.5f;
    const std::vector<Event> events = Sequence(OneTrack(track), 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].start, 3 * kStep120);
    EXPECT_EQ(events[2].start, 6 * kStep120);
    EXPECT_FLOAT_EQ(events[1].note.velocity, 0.5f);
    EXPECT_FLOAT_EQ(events[2].note.velocity, 0.25f);
    // A negative product means that the two echoes lie on opposite sides of the centre.
    EXPECT_LT(events[1].pan * events[2].pan, 0.0f);
    EXPECT_EQ(events[1].note.midi, 69);
}

TEST(MusicSequencerTest, RejectsTextThatDoesNotFillItsBarsExactly) {
    struct Case {
        TrackKind kind;
        const char* text;
        int stepsPerToken;
        const char* why;
    };
    // Each text breaks one rule, and why is a piece of the message it must cause. Seven melody
    // tokens of 2 steps make only 14 of the 16 steps; a bar line after two tokens stands at step
    // 4. A dash needs a note before it, so one at the start or after a rest holds nothing.
    const Case cases[] = {
        {TrackKind::Drums, "k...s...k...s..", 1, "15 steps in 1 bars"},
        {TrackKind::Drums, "k...s...k...s....", 1, "17 steps in 1 bars"},
        {TrackKind::Drums, "k...s...|k...s...", 1, "bar line at step 8"},
        {TrackKind::Drums, "k...x...k...s...", 1, "unknown drum 'x'"},
        {TrackKind::Melody, "C4 - - - - - -", 2, "14 steps"},
        {TrackKind::Melody, "C4 - | - - - - - -", 2, "bar line at step 4"},
        {TrackKind::Melody, "- C4 - - - - - -", 2, "holds nothing"},
        {TrackKind::Melody, ". - C4 - - - - -", 2, "holds nothing"},
        {TrackKind::Melody, "C4 - H4 - - - - -", 2, "not a note: 'H4'"},
        {TrackKind::Chords, "Am Fmaj9", 8, "not a chord: 'Fmaj9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Sequence(OneTrack(TextTrack(c.kind, Voice::Lead, c.text, c.stepsPerToken)), 1);
            // Reached only if Sequence did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            // Pattern and track are counted from 1 in the message.
            EXPECT_NE(message.find("piece pattern 1 track 1: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
}

TEST(MusicSequencerTest, EveryPassPlaysTheSameNotesWithTheSameSeeds) {
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.name);
        const std::vector<Event> one = Sequence(piece, 1);
        const std::vector<Event> two = Sequence(piece, 2);
        // The events of the second pass follow all those of the first, so event i of the first
        // pass has its twin at one.size() + i.
        ASSERT_EQ(two.size(), 2 * one.size());
        ASSERT_FALSE(one.empty());
        const std::int64_t pass = PassFrames(piece);
        for (std::size_t i = 0; i < one.size(); ++i) {
            const Event& later = two[one.size() + i];
            ASSERT_EQ(later.start, one[i].start + pass) << i;
            ASSERT_EQ(later.note.seed, one[i].note.seed) << i;
            ASSERT_EQ(later.note.midi, one[i].note.midi) << i;
            ASSERT_EQ(later.note.gate, one[i].note.gate) << i;
        }
        // Seeds differ from note to note, or every hat would be the same hit.
        std::vector<std::uint32_t> seeds;
        for (const Event& e : one) seeds.push_back(e.note.seed);
        std::sort(seeds.begin(), seeds.end());
        const auto distinct = std::unique(seeds.begin(), seeds.end()) - seeds.begin();
        // Some seeds may repeat, but more than half must be different. The sort above is needed
        // because std::unique only drops neighbours that are equal.
        EXPECT_GT(distinct, static_cast<std::ptrdiff_t>(one.size() / 2));
    }
}

// ---------------------------------------------------------------------------
// The instruments.

// Normalised autocorrelation of x at a lag, over [from, from + length).
double Correlation(const std::vector<float>& x, std::size_t from, std::size_t length, double lag) {
    // Linear interpolation between samples, so a lag need not be whole.
    const auto at = [&x](double i) {
        // Reads x[j + 1] as well, so the caller has to keep from + length + lag at least one
        // sample inside the vector.
        const std::size_t j = static_cast<std::size_t>(i);
        const double f = i - static_cast<double>(j);
        return (1.0 - f) * x[j] + f * x[j + 1];
    };
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t i = from; i < from + length; ++i) {
        const double a = x[i], b = at(static_cast<double>(i) + lag);
        xy += a * b;
        xx += a * a;
        yy += b * b;
    }
    // Near 1 when the sound repeats at this lag. The tiny term keeps silence from dividing zero by
    // zero, so silence gives 0.
    return xy / std::sqrt(xx * yy + 1e-30);
}

TEST(MusicSynthTest, PitchedVoicesSoundTheNoteTheyArePlaying) {
    struct Case {
        Voice voice;
        double midi;
    };
    const Case cases[] = {
        {Voice::Lead, 69},  {Voice::Lead, 81},  {Voice::Brass, 67}, {Voice::Pluck, 72}, {Voice::Bell, 69},
        {Voice::Bass, 38},  {Voice::Bass, 45},  {Voice::Pad, 57},   {Voice::Pad, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.voice) << " midi " << c.midi);
        Note note;
        note.voice = c.voice;
        note.midi = c.midi;
        // A full second, so the window measured below and the longest lag after it both lie inside
        // the held note.
        note.gate = kSampleRate;
        const std::vector<float> x = RenderVoice(note);
        // The length of one cycle in samples. For A4, at 440 Hz, it is 48000 / 440, about 109.
        const double period = kSampleRate / MidiToHz(c.midi);
        // 30 to 100 ms in: past the click of the attack, before the vibrato.
        const std::size_t from = kSampleRate * 3 / 100, length = kSampleRate * 7 / 100;
        // The best whole lag, then the best to a fiftieth of a sample near it.
        double best = -1.0, bestLag = 0.0;
        // The range leaves out half a period and two periods. A steady tone repeats at two periods
        // as well as at one, so a wider search could settle on the wrong lag.
        for (double lag = std::floor(0.55 * period); lag < 1.8 * period; lag += 1.0) {
            const double r = Correlation(x, from, length, lag);
            if (r > best) best = r, bestLag = lag;
        }
        // The end is fixed before the loop starts, because the loop itself moves bestLag and the
        // search would otherwise run on with it.
        for (double lag = bestLag - 1.0, end = bestLag + 1.0; lag <= end; lag += 0.02) {
            const double r = Correlation(x, from, length, lag);
            if (r > best) best = r, bestLag = lag;
        }
        EXPECT_GT(best, 0.9);
        // A semitone is a ratio of about 1.0595, and a tenth of one is about 1.0058.
        EXPECT_NEAR(bestLag / period, 1.0, 0.006);  // a tenth of a semitone
        // Not an octave up, which would also repeat at the period.
        EXPECT_LT(Correlation(x, from, length, period / 2.0), 0.5);
    }
}

TEST(MusicSynthTest, EveryVoiceRisesFromAndFallsBackToSilence) {
    const Voice voices[] = {Voice::Lead,  Voice::Brass,     Voice::Pluck,   Voice::Bell,  Voice::Bass, Voice::Pad,
                            Voice::Kick,  Voice::Snare,     Voice::HatClosed, Voice::HatOpen, Voice::Crash, Voice::Tom};
    for (const Voice voice : voices) {
        SCOPED_TRACE(static_cast<int>(voice));
        Note note;
        note.voice = voice;
        note.midi = 64;
        note.gate = kSampleRate / 2;
        const std::vector<float> x = RenderVoice(note);
        // VoiceLength has to agree with what is really rendered, to the sample.
        ASSERT_EQ(static_cast<std::int64_t>(x.size()), VoiceLength(note));
        // Must stop the test when it fails, because the checks below read the first and the last
        // sample.
        ASSERT_GT(x.size(), static_cast<std::size_t>(kSampleRate / 10));
        float peak = 0.0f;
        for (const float v : x) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f);
        EXPECT_LT(peak, 1.0f);
        // Starting at any level but zero, or stopping short of it, clicks.
        EXPECT_LT(std::fabs(x.front()), 0.02f * peak);
        EXPECT_EQ(x.back(), 0.0f);
        // The last tenth has died away: the length is not cutting off a tail.
        float tail = 0.0f;
        for (std::size_t i = x.size() * 9 / 10; i < x.size(); ++i) tail = std::max(tail, std::fabs(x[i]));
        EXPECT_LT(tail, 0.01f * peak);
    }
}

TEST(MusicSynthTest, NoiseFollowsTheSeedAndNothingElse) {
    Note snare;
    snare.voice = Voice::Snare;
    snare.seed = 7;
    const std::vector<float> a = RenderVoice(snare);
    // Rendering the same note twice gives the same samples, so no state is carried from one call
    // to the next. The committed music files depend on this.
    EXPECT_EQ(RenderVoice(snare), a);
    snare.seed = 8;
    EXPECT_NE(RenderVoice(snare), a);

    // The generator's own stream stays within its bounds and averages zero.
    Rng rng(12345);
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const float v = rng.NextSigned();
        // The range includes -1 and leaves out 1.
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
    }
    // For evenly spread values the mean of 100000 draws strays by about 0.0018, so 0.01 is a wide
    // margin. The fixed seed gives the same sum on every run.
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
}

// ---------------------------------------------------------------------------
// The pieces as the game plays them.

struct PieceLimits {
    const char* name;
    // Both bounds are included. They apply to the piece itself, without the extra second that the
    // test renders after it.
    double minSeconds, maxSeconds;
    bool loop;
};

// GoogleTest finds this function by the type's namespace and prints a failing parameter by its
// name instead of as raw bytes.
void PrintTo(const PieceLimits& limits, std::ostream* os) { *os << limits.name; }

// The names have to be those in Pieces() and also those of the .ogg files in the media folder, and
// they become the names of the tests. A new piece needs a row here, or the count in the last test
// fails.
const PieceLimits kLimits[] = {
    {"music_title", 20.0, 30.0, true}, {"music_waves", 30.0, 40.0, true}, {"music_boss", 30.0, 40.0, true},
    {"music_clear", 4.0, 6.0, false},  {"music_lost", 3.0, 5.0, false},
};

const Piece& Find(const std::string& name) {
    for (const Piece& piece : Pieces()) {
        if (piece.name == name) return piece;
    }
    // An unknown name throws, which fails the test that asked for it.
    throw std::out_of_range("no piece " + name);
}

std::uint64_t Hash(const Stereo& pcm, std::size_t frames) {
    // FNV-1a with 64 bits, over the left channel and then the right. It takes the bits of each
    // float, lowest byte first, so even a change in the last bit alters the result. Only the first
    // frames samples of each channel count, which lets a longer render be compared with a shorter
    // one.
    std::uint64_t h = 14695981039346656037ull;
    for (const std::vector<float>* channel : {&pcm.left, &pcm.right}) {
        for (std::size_t i = 0; i < frames; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &(*channel)[i], sizeof bits);
            for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
        }
    }
    return h;
}

struct Level {
    double peak = 0.0, rms = 0.0;
};

Level Measure(const Stereo& pcm, std::size_t from, std::size_t to) {
    Level level;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        // The peak is the larger of the two channels, while the rms below averages both, which is
        // why it divides by twice the number of frames. An empty range divides by 2 instead of 0
        // and gives 0.
        level.peak = std::max({level.peak, std::fabs(static_cast<double>(pcm.left[i])),
                               std::fabs(static_cast<double>(pcm.right[i]))});
        sum += static_cast<double>(pcm.left[i]) * pcm.left[i] + static_cast<double>(pcm.right[i]) * pcm.right[i];
    }
    level.rms = std::sqrt(sum / (2.0 * static_cast<double>(std::max<std::size_t>(to - from, 1))));
    return level;
}

class MusicPieceTest : public testing::TestWithParam<PieceLimits> {};

TEST_P(MusicPieceTest, FitsItsLengthAndLevelAndJoinsWithoutAClick) {
    const PieceLimits& limits = GetParam();
    const Piece& piece = Find(limits.name);
    ASSERT_EQ(piece.loop, limits.loop);
    const std::int64_t extra = kSampleRate;  // a second past the end
    const Stereo pcm = Render(piece, extra);
    // The extra second is taken off again, which leaves the length of the piece itself.
    const std::size_t frames = pcm.Frames() - static_cast<std::size_t>(extra);
    const double seconds = static_cast<double>(frames) / kSampleRate;
    EXPECT_GE(seconds, limits.minSeconds);
    EXPECT_LE(seconds, limits.maxSeconds);

    // Headroom for the sound effects on top, yet not so quiet it vanishes.
    const Level level = Measure(pcm, 0, frames);
    EXPECT_LT(level.peak, 1.0);
    // The mix is scaled to a fixed peak, so a louder track changes the balance and not the top
    // level.
    EXPECT_NEAR(level.peak, kPeak, 1e-4);
    // The rms must lie between -30 dB, about 0.032, and -12 dB, about 0.25 of full scale.
    EXPECT_GT(level.rms, std::pow(10.0, -30.0 / 20.0));
    EXPECT_LT(level.rms, std::pow(10.0, -12.0 / 20.0));

    const std::vector<float>* channels[] = {&pcm.left, &pcm.right};
    if (piece.loop) {
        // A whole number of bars, to the sample.
        const double barFrames = kStepsPerBar * SamplesPerStep(piece.bpm);
        EXPECT_EQ(std::fmod(static_cast<double>(frames), barFrames), 0.0) << barFrames;
        for (const std::vector<float>* x : channels) {
            // What follows the last sample is the first: the next pass is the
            // same music, tails and room included.
            double worst = 0.0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(extra); ++i) {
                // Sample frames + i is the start of the second pass, and it has to match sample i
                // of the first.
                worst = std::max(worst, static_cast<double>(std::fabs((*x)[frames + i] - (*x)[i])));
            }
            EXPECT_LT(worst, 1e-4);
            // And the step from the last sample to the first is an ordinary one.
            std::vector<float> steps;
            for (std::size_t i = 1; i < frames; ++i) steps.push_back(std::fabs((*x)[i] - (*x)[i - 1]));
            // Puts the 99th percentile in its place without sorting the rest. The largest step
            // would be a weak measure, since a single sharp drum hit could set it and hide a click
            // at the join.
            std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100),
                             steps.end());
            const float typical = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::fabs(x->front() - (*x)[frames - 1]), typical);
        }
    } else {
        for (const std::vector<float>* x : channels) {
            // A sting starts from silence and fades to exactly nothing.
            EXPECT_LT(std::fabs(x->front()), 0.01f);
            EXPECT_EQ((*x)[frames - 1], 0.0f);
        }
        // The last twentieth of a second, 2400 frames, has to stay below one percent of the
        // piece's peak.
        const Level last = Measure(pcm, frames - kSampleRate / 20, frames);
        EXPECT_LT(last.peak, 0.01 * level.peak);
    }
}

// Decodes Ogg Vorbis with libvorbis itself: what the game's SDL_mixer will
// hear, give or take the decoder.
struct Decoded {
    // Stays 0 when the data has no complete set of headers or has a bad one, so the caller's check
    // for 2 channels also catches a failed decode.
    int channels = 0;
    long rate = 0;
    std::size_t frames = 0;
    double peak = 0.0;
    std::string title;
};

Decoded DecodeOggVorbis(const std::vector<unsigned char>& bytes) {
    Decoded out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to the sync state, which learns from ogg_sync_wrote how much of it was
    // filled. The whole file goes in at once, so the loop below never has to add more.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));

    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // The two open flags record what has been set up, so the clean-up at the end clears only that,
    // even after an early stop.
    bool streamOpen = false, dspOpen = false, bad = false;
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    while (!bad && ogg_sync_pageout(&sync, &page) == 1) {
        if (!streamOpen) {
            // The stream needs the serial number of the file's first page, so it cannot be set up
            // before that page has been read.
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamOpen = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (!bad && ogg_stream_packetout(&stream, &packet) == 1) {
            // A Vorbis stream starts with three header packets, and the decoder can be set up only
            // once all three have filled info. Every later packet is audio.
            if (headers < 3) {
                bad = vorbis_synthesis_headerin(&info, &comment, &packet) != 0;
                if (!bad && ++headers == 3) {
                    vorbis_synthesis_init(&dsp, &info);
                    vorbis_block_init(&dsp, &block);
                    dspOpen = true;
                    out.channels = info.channels;
                    out.rate = info.rate;
                    const char* title = vorbis_comment_query(&comment, "TITLE", 0);
                    // Copied into a string here, because the pointer leads into comment, which is
                    // cleared before the function returns.
                    out.title = title != nullptr ? title : "";
                }
                continue;
            }
            if (vorbis_synthesis(&block, &packet) == 0) vorbis_synthesis_blockin(&dsp, &block);
            float** pcm = nullptr;
            int n = 0;
            while ((n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
                for (int c = 0; c < info.channels; ++c) {
                    for (int i = 0; i < n; ++i) out.peak = std::max(out.peak, std::fabs(static_cast<double>(pcm[c][i])));
                }
                out.frames += static_cast<std::size_t>(n);
                // Tells the decoder that these samples are used up; without it the loop would get
                // the same ones again and never end.
                vorbis_synthesis_read(&dsp, n);
            }
        }
    }
    // The block and the decoder refer to info, so they are cleared before it.
    if (dspOpen) {
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
    }
    if (streamOpen) ogg_stream_clear(&stream);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_sync_clear(&sync);
    if (bad) out.channels = 0;
    return out;
}

std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which then fails the comparison with the
    // encoded bytes. Binary mode keeps Windows from changing line-end bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(MusicPieceTest, MatchesTheCommittedFileAndStaysTheSameWithMoreRenderedAfterIt) {
    const Piece& piece = Find(GetParam().name);
    const Stereo pcm = Render(piece);
    // Rendered with more after the end, as the test of the seam hears it:
    // the piece itself is the same samples to the bit, so what that test
    // hears is what the game plays.
    const Stereo longer = Render(piece, kSampleRate / 10);
    // Guards the line below, where Hash reads as many frames from the longer render as the shorter
    // one has.
    ASSERT_GE(longer.Frames(), pcm.Frames());
    EXPECT_EQ(Hash(longer, pcm.Frames()), Hash(pcm, pcm.Frames()));

    // The committed file was written by another run of make_music: a render
    // or an encoding that differed from run to run would not match it.
    const std::vector<unsigned char> ogg = EncodeOggVorbis(pcm, piece.name, kVorbisQuality);
    const std::vector<unsigned char> committed = ReadFile(std::filesystem::path(MEDIA_DIR) / (piece.name + ".ogg"));
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the contents of
    // both files.
    EXPECT_TRUE(committed == ogg) << "media/" << piece.name << ".ogg is " << committed.size()
                                  << " bytes, make_music writes " << ogg.size() << ": rerun make_music";

    // The file plays back as the same length of 48 kHz stereo, and lossy
    // coding has not pushed any peak into clipping.
    const Decoded decoded = DecodeOggVorbis(committed);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.rate, kSampleRate);
    EXPECT_EQ(decoded.frames, pcm.Frames());
    EXPECT_LT(decoded.peak, 1.0);
    EXPECT_EQ(decoded.title, piece.name);
}

INSTANTIATE_TEST_SUITE_P(Pieces, MusicPieceTest, testing::ValuesIn(kLimits),
                         [](const testing::TestParamInfo<PieceLimits>& param) { return std::string(param.param.name); });

TEST(MusicFilesTest, EveryPieceHasItsFileAndTheFilesFitTheDownloadBudget) {
    // Equal counts, together with a successful Find for each of the different names below, mean
    // that both lists hold the same pieces.
    ASSERT_EQ(Pieces().size(), std::size(kLimits));
    std::uintmax_t total = 0;
    for (const PieceLimits& limits : kLimits) {
        const std::filesystem::path file = std::filesystem::path(MEDIA_DIR) / (std::string(limits.name) + ".ogg");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_NO_THROW(Find(limits.name));
        total += std::filesystem::file_size(file);
    }
    // All the files together must stay under 1,500,000 bytes.
    EXPECT_LT(total, 1500u * 1000u);
}

}  // namespace
}  // namespace music
