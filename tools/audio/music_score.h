// The game's music as a step sequencer plays it: tracks of note text, bars of
// sixteen 1/16-note steps, patterns of bars, pieces as lists of patterns; and
// the renderer and Ogg Vorbis encoder that turn a piece into the file the
// game plays.
//
// Note text, one token per step group (a track's stepsPerToken steps, so 1
// writes sixteenths, 2 eighths, 4 quarters, 16 whole bars), separated by
// spaces:
//   melodies   a note name (C4 = MIDI 60, A4 = 440 Hz; # and b allowed) starts
//              a note, '-' holds the one before, '.' rests
//   chords     a chord symbol (root, optional # or b, then one of "", m, 7,
//              m7, maj7, sus2, sus4, dim, add9, 5) voiced close around middle
//              C, or '-' and '.' as above
//   drums      one letter per step, spaces ignored: k kick, s snare, h closed
//              hat, o open hat, c crash, t high tom, l low tom, '.' nothing;
//              a capital is accented
// '|' marks a bar line and must fall on one; it takes no step. Every track
// fills its pattern exactly: a typo that adds or drops a step is an error,
// never a shifted tune.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/audio/music_synth.h"

namespace music {

inline constexpr int kStepsPerBar = 16;

enum class TrackKind { Melody, Chords, Drums };

struct Track {
    TrackKind kind = TrackKind::Melody;
    Voice voice = Voice::Lead;  // ignored by drum tracks, whose letters choose
    std::string text;
    int stepsPerToken = 1;
    float gain = 1.0f;          // amplitude scale of every note
    float pan = 0.0f;           // -1 left .. +1 right; chords spread around it
    float reverb = 0.0f;        // send to the room, 0..1
    int transpose = 0;          // semitones added to every note
    int echoSteps = 0;          // delay of each echo, in steps; 0 for none
    int echoes = 0;             // how many echoes
    float echoFeedback = 0.0f;  // level of each echo relative to the one before
};

struct Pattern {
    int bars = 1;
    std::vector<Track> tracks;
};

struct Piece {
    std::string name;      // file name without ".ogg"
    double bpm = 120.0;    // quarter notes per minute
    bool loop = true;
    std::vector<Pattern> order;
    // Stings only: seconds after the last bar for notes to ring, and the
    // final span over which the whole piece fades to exact silence.
    double tailSeconds = 0.0;
    double fadeSeconds = 0.0;
};

// One note placed in time, with where it sits in the mix.
struct Event {
    Note note;
    std::int64_t start = 0;  // sample index from the start of the first pass
    float pan = 0.0f;
    float reverb = 0.0f;
};

struct Stereo {
    std::vector<float> left, right;
    std::size_t Frames() const { return left.size(); }
};

// MIDI number of a note name such as "C4", "F#3" or "Bb5"; throws
// std::invalid_argument on anything else.
int ParseNote(std::string_view name);

// MIDI numbers of a chord symbol such as "Am", "Gmaj7" or "F#m7", lowest
// first, every tone within [55, 67) so that changes of chord move the voices
// by small steps; throws std::invalid_argument on anything else.
std::vector<int> ParseChord(std::string_view symbol);

double SamplesPerStep(double bpm);
int PieceBars(const Piece& piece);
// Samples in one pass through the piece's bars.
std::int64_t PassFrames(const Piece& piece);

// Every note of `passes` passes through the piece, echoes included, in order
// of tracks and steps. A note's seed depends on where it is in the piece, not
// on the pass, so every pass sounds the same. Throws std::invalid_argument,
// naming the piece, pattern and track, on text that does not parse or does
// not fill its pattern.
std::vector<Event> Sequence(const Piece& piece, int passes);

// Peak of the finished mix: -3 dBFS, headroom for the effects on top.
inline constexpr float kPeak = 0.7079f;

// The piece as the game plays it. A loop is one pass, taken from the second
// of several rendered back to back, so the tails of the notes at its end
// (and the room's reverb) are already sounding at its start; `extraFrames`
// more samples (up to a pass) carry on into the following pass, to hear
// across the seam. A
// sting is its bars, its tail and its fade; `extraFrames` adds silence. The
// gain puts the peak of the loop or sting at kPeak.
Stereo Render(const Piece& piece, std::int64_t extraFrames = 0);

// The five pieces: music_title, music_waves, music_boss, music_clear,
// music_lost.
const std::vector<Piece>& Pieces();

// Ogg Vorbis, variable bit rate at the given quality (-0.1..1), with a fixed
// stream serial number and only a TITLE tag, so the same PCM always gives the
// same bytes from the same libvorbis. Throws std::runtime_error if libvorbis
// refuses.
std::vector<unsigned char> EncodeOggVorbis(const Stereo& pcm, const std::string& title, float quality);

// The bytes of media/<piece.name>.ogg.
inline constexpr float kVorbisQuality = 0.3f;
std::vector<unsigned char> PieceOgg(const Piece& piece);

}  // namespace music
