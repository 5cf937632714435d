#include "tools/audio/music_score.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace music {

namespace {

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Pitch class of a root letter with an optional # or b, and how many
// characters it took; -1 if there is none.
int PitchClass(std::string_view text, std::size_t& used) {
    static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return -1;
    int pc = kLetters[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    return (pc + 12) % 12;
}

std::string NoteName(int midi) {
    static constexpr const char* kNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    return std::string(kNames[((midi % 12) + 12) % 12]) + std::to_string(midi / 12 - 1);
}

// One sounding note of a track before it is placed in time: steps from the
// pattern's start.
struct StepNote {
    Voice voice;
    int midi;
    int step;
    int length;
    float velocity;
    int tone;  // index within its chord, for the pan spread; 0 otherwise
    int tones;
};

Voice DrumVoice(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'k': return Voice::Kick;
        case 's': return Voice::Snare;
        case 'h': return Voice::HatClosed;
        case 'o': return Voice::HatOpen;
        case 'c': return Voice::Crash;
        case 't':
        case 'l': return Voice::Tom;
        default: throw std::invalid_argument(std::string("unknown drum '") + letter + "'");
    }
}

void CheckBarLine(int step) {
    if (step % kStepsPerBar != 0) {
        throw std::invalid_argument("bar line at step " + std::to_string(step) + ", inside bar " +
                                    std::to_string(step / kStepsPerBar + 1));
    }
}

std::vector<StepNote> ParseDrums(const Track& track, int& steps) {
    std::vector<StepNote> notes;
    steps = 0;
    for (const char c : track.text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '|') {
            CheckBarLine(steps);
            continue;
        }
        if (c != '.') {
            const Voice voice = DrumVoice(c);
            const int midi = std::tolower(static_cast<unsigned char>(c)) == 'l' ? 43 : 50;  // toms: G2 and D3
            const bool accent = std::isupper(static_cast<unsigned char>(c)) != 0;
            notes.push_back({voice, midi, steps, 1, accent ? 1.0f : 0.7f, 0, 1});
        }
        ++steps;
    }
    return notes;
}

std::vector<StepNote> ParseTones(const Track& track, int& steps) {
    std::vector<StepNote> notes;
    steps = 0;
    std::size_t sounding = 0, soundingEnd = 0;  // notes[sounding, soundingEnd) are held by '-'
    for (const std::string& word : Words(track.text)) {
        if (word == "|") {
            CheckBarLine(steps);
            continue;
        }
        if (word == "-") {
            if (sounding == soundingEnd) {
                throw std::invalid_argument("'-' at step " + std::to_string(steps) + " holds nothing");
            }
            for (std::size_t i = sounding; i < soundingEnd; ++i) notes[i].length += track.stepsPerToken;
        } else if (word == ".") {
            sounding = soundingEnd = notes.size();
        } else {
            sounding = notes.size();
            const std::vector<int> pitches =
                track.kind == TrackKind::Chords ? ParseChord(word) : std::vector<int>{ParseNote(word)};
            for (std::size_t i = 0; i < pitches.size(); ++i) {
                notes.push_back({track.voice, pitches[i] + track.transpose, steps, track.stepsPerToken, 1.0f,
                                 static_cast<int>(i), static_cast<int>(pitches.size())});
            }
            soundingEnd = notes.size();
        }
        steps += track.stepsPerToken;
    }
    return notes;
}

std::string Where(const Piece& piece, std::size_t pattern, std::size_t track) {
    return piece.name + " pattern " + std::to_string(pattern + 1) + " track " + std::to_string(track + 1) + ": ";
}

// A gap between melody notes so repeated notes are heard as two.
constexpr double kMelodyGate = 0.9;

}  // namespace

int ParseNote(std::string_view name) {
    std::size_t used = 0;
    const int pc = PitchClass(name, used);
    const std::string_view octave = name.substr(std::min(used, name.size()));
    const bool digits = !octave.empty() && octave.size() <= 2 &&
                        std::all_of(octave.begin(), octave.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (pc < 0 || !digits) throw std::invalid_argument("not a note: '" + std::string(name) + "'");
    // The octave number belongs to the letter, so Cb4 is B3 and B#3 is C4.
    std::size_t letterUsed = 0;
    const int letter = PitchClass(name.substr(0, 1), letterUsed);
    const int accidental = used == 2 ? (name[1] == '#' ? 1 : -1) : 0;
    return 12 * (std::stoi(std::string(octave)) + 1) + letter + accidental;
}

std::vector<int> ParseChord(std::string_view symbol) {
    std::size_t used = 0;
    const int root = PitchClass(symbol, used);
    const std::string_view quality = symbol.substr(std::min(used, symbol.size()));
    struct Quality {
        const char* name;
        std::vector<int> intervals;
    };
    static const Quality kQualities[] = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},    {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},     {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}}, {"5", {0, 7}},
    };
    if (root >= 0) {
        for (const Quality& q : kQualities) {
            if (quality != q.name) continue;
            std::vector<int> tones;
            for (const int interval : q.intervals) {
                // Into [55, 67): G3 up to F#4.
                const int pc = (root + interval) % 12;
                tones.push_back(55 + (pc - 7 + 12) % 12);
            }
            std::sort(tones.begin(), tones.end());
            tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
            return tones;
        }
    }
    throw std::invalid_argument("not a chord: '" + std::string(symbol) + "'");
}

double SamplesPerStep(double bpm) { return kSampleRate * 15.0 / bpm; }

int PieceBars(const Piece& piece) {
    int bars = 0;
    for (const Pattern& pattern : piece.order) bars += pattern.bars;
    return bars;
}

std::int64_t PassFrames(const Piece& piece) {
    return std::llround(PieceBars(piece) * kStepsPerBar * SamplesPerStep(piece.bpm));
}

std::vector<Event> Sequence(const Piece& piece, int passes) {
    const double perStep = SamplesPerStep(piece.bpm);
    const std::int64_t pass = PassFrames(piece);
    std::vector<Event> events;
    for (int p = 0; p < passes; ++p) {
        int patternStart = 0;  // steps
        for (std::size_t pi = 0; pi < piece.order.size(); ++pi) {
            const Pattern& pattern = piece.order[pi];
            for (std::size_t ti = 0; ti < pattern.tracks.size(); ++ti) {
                const Track& track = pattern.tracks[ti];
                int steps = 0;
                std::vector<StepNote> notes;
                try {
                    notes = track.kind == TrackKind::Drums ? ParseDrums(track, steps) : ParseTones(track, steps);
                } catch (const std::invalid_argument& e) {
                    throw std::invalid_argument(Where(piece, pi, ti) + e.what());
                }
                if (steps != pattern.bars * kStepsPerBar) {
                    throw std::invalid_argument(Where(piece, pi, ti) + std::to_string(steps) + " steps in " +
                                                std::to_string(pattern.bars) + " bars");
                }
                for (const StepNote& n : notes) {
                    const int step = patternStart + n.step;
                    Event event;
                    event.note.voice = n.voice;
                    event.note.midi = n.midi;
                    event.note.seed = MixSeed(MixSeed(static_cast<std::uint32_t>(pi), static_cast<std::uint32_t>(ti)),
                                              static_cast<std::uint32_t>(step * 8 + n.tone));
                    float velocity = n.velocity;
                    if (n.voice == Voice::HatClosed || n.voice == Voice::HatOpen) {
                        // A drummer's hats are never all the same.
                        velocity *= 0.88f + 0.24f * Rng(event.note.seed).NextUnit();
                    }
                    event.note.velocity = velocity * track.gain;
                    const double held = n.length * perStep * (track.kind == TrackKind::Melody ? kMelodyGate : 1.0);
                    event.note.gate = std::llround(held);
                    event.start = p * pass + std::llround(step * perStep);
                    // Chord tones fan out by up to 0.3 either side of the track's pan.
                    const float spread = n.tones > 1 ? 0.6f * static_cast<float>(n.tone) / (n.tones - 1) - 0.3f : 0.0f;
                    event.pan = std::clamp(track.pan + spread, -1.0f, 1.0f);
                    event.reverb = track.reverb;
                    events.push_back(event);
                    Event echo = event;
                    for (int e = 1; e <= track.echoes && track.echoSteps > 0; ++e) {
                        echo.start = event.start + std::llround(e * track.echoSteps * perStep);
                        echo.note.velocity *= track.echoFeedback;
                        echo.pan = e % 2 == 1 ? -0.5f : 0.5f;
                        events.push_back(echo);
                    }
                }
            }
            patternStart += pattern.bars * kStepsPerBar;
        }
    }
    return events;
}

Stereo Render(const Piece& piece, std::int64_t extraFrames) {
    const std::int64_t pass = PassFrames(piece);
    const int passes = piece.loop ? (extraFrames > 0 ? 3 : 2) : 1;
    // Every pass plays the same notes, so each is rendered once and added
    // at each pass's offset.
    const std::vector<Event> events = Sequence(piece, 1);
    std::int64_t end = passes * pass;
    for (const Event& event : events) {
        const std::int64_t stop = event.start + VoiceLength(event.note);
        // A loop's tails reach at most into the next pass, or the one pass
        // rendered before the heard one would not hold them all.
        if (piece.loop && stop > 2 * pass) throw std::invalid_argument(piece.name + ": a note rings over a whole pass");
        end = std::max(end, (passes - 1) * pass + stop);
    }

    const std::size_t frames = static_cast<std::size_t>(end);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    std::vector<float> sendLeft(frames, 0.0f), sendRight(frames, 0.0f);
    for (const Event& event : events) {
        const std::vector<float> voice = RenderVoice(event.note);
        // Equal power: the centre gets 0.707 on each side.
        const double angle = (event.pan + 1.0) * std::numbers::pi / 4.0;
        const float gl = static_cast<float>(std::cos(angle)), gr = static_cast<float>(std::sin(angle));
        const float sl = event.reverb * gl, sr = event.reverb * gr;
        for (int p = 0; p < passes; ++p) {
            const std::size_t at = static_cast<std::size_t>(event.start + p * pass);
            for (std::size_t i = 0; i < voice.size(); ++i) {
                left[at + i] += gl * voice[i];
                right[at + i] += gr * voice[i];
                sendLeft[at + i] += sl * voice[i];
                sendRight[at + i] += sr * voice[i];
            }
        }
    }
    AddReverb(sendLeft, sendRight, left, right, 1.0f);

    // The span the game hears.
    std::size_t from = 0, length = frames;
    if (piece.loop) {
        from = static_cast<std::size_t>(pass);
        length = static_cast<std::size_t>(pass);
    } else {
        length = static_cast<std::size_t>(pass + std::llround(piece.tailSeconds * kSampleRate));
        left.resize(std::max(left.size(), length), 0.0f);
        right.resize(std::max(right.size(), length), 0.0f);
        const std::size_t fade = std::min(length, static_cast<std::size_t>(std::llround(piece.fadeSeconds * kSampleRate)));
        for (std::size_t i = 0; i < fade; ++i) {
            // Raised cosine from 1 down to exactly 0 at the last sample.
            const double x = static_cast<double>(i) / static_cast<double>(fade > 1 ? fade - 1 : 1);
            const float g = static_cast<float>(0.5 * (1.0 - std::cos(std::numbers::pi * x)));
            left[length - 1 - i] *= g;
            right[length - 1 - i] *= g;
        }
    }
    float peak = 0.0f;
    for (std::size_t i = from; i < from + length; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const float gain = peak > 0.0f ? kPeak / peak : 1.0f;

    Stereo out;
    const std::size_t total = length + static_cast<std::size_t>(std::max<std::int64_t>(extraFrames, 0));
    out.left.assign(total, 0.0f);
    out.right.assign(total, 0.0f);
    for (std::size_t i = 0; i < total && from + i < left.size(); ++i) {
        if (!piece.loop && i >= length) break;
        out.left[i] = gain * left[from + i];
        out.right[i] = gain * right[from + i];
    }
    return out;
}

std::vector<unsigned char> EncodeOggVorbis(const Stereo& pcm, const std::string& title, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("libvorbis refused quality " + std::to_string(quality));
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);

    // The serial number tells streams apart in a chained file; ours are
    // alone, so a hash of the title keeps it fixed.
    std::uint32_t serial = 2166136261u;
    for (const char c : title) serial = (serial ^ static_cast<unsigned char>(c)) * 16777619u;
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

    std::vector<unsigned char> bytes;
    ogg_page page;
    const auto append = [&bytes](const ogg_page& p) {
        bytes.insert(bytes.end(), p.header, p.header + p.header_len);
        bytes.insert(bytes.end(), p.body, p.body + p.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The audio starts on a fresh page, as the format asks.
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    const auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(page);
            }
        }
    };
    const std::size_t chunk = 4096;
    for (std::size_t at = 0; at < pcm.Frames(); at += chunk) {
        const std::size_t n = std::min(chunk, pcm.Frames() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy_n(pcm.left.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
        std::copy_n(pcm.right.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[1]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

std::vector<unsigned char> PieceOgg(const Piece& piece) {
    return EncodeOggVorbis(Render(piece), piece.name, kVorbisQuality);
}

// ---------------------------------------------------------------------------
// The pieces.

namespace {

Track Melody(Voice voice, std::string text, int stepsPerToken, float gain, float pan, float reverb) {
    Track t;
    t.kind = TrackKind::Melody;
    t.voice = voice;
    t.text = std::move(text);
    t.stepsPerToken = stepsPerToken;
    t.gain = gain;
    t.pan = pan;
    t.reverb = reverb;
    return t;
}

Track Chords(Voice voice, std::string text, int stepsPerToken, float gain, float reverb) {
    Track t = Melody(voice, std::move(text), stepsPerToken, gain, 0.0f, reverb);
    t.kind = TrackKind::Chords;
    return t;
}

Track Drums(std::string text, float gain, float reverb) {
    Track t = Melody(Voice::Kick, std::move(text), 1, gain, 0.0f, reverb);
    t.kind = TrackKind::Drums;
    return t;
}

Track WithEcho(Track t, int steps, int echoes, float feedback) {
    t.echoSteps = steps;
    t.echoes = echoes;
    t.echoFeedback = feedback;
    return t;
}

Track Transposed(Track t, int semitones) {
    t.transpose = semitones;
    return t;
}

std::string Repeat(std::string_view bar, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        if (i > 0) out += " | ";
        out += bar;
    }
    return out;
}

// A bass line from one root a bar ("A2 F2 G2 E2") and one bar's shape,
// a token each: R the root, F its fifth, O its octave, '-' hold, '.' rest.
std::string BassLine(std::string_view roots, std::string_view shape) {
    std::string out;
    for (const std::string& root : Words(roots)) {
        if (!out.empty()) out += " | ";
        const int midi = ParseNote(root);
        for (const std::string& s : Words(shape)) {
            if (s == "R") out += NoteName(midi);
            else if (s == "F") out += NoteName(midi + 7);
            else if (s == "O") out += NoteName(midi + 12);
            else out += s;
            out += ' ';
        }
    }
    return out;
}

// An arpeggio from one chord a bar ("Am F G Em") and one bar's shape of
// chord-tone indices: 1 the lowest tone of the voiced chord, counting up,
// past the top into the next octave; '-' hold, '.' rest.
std::string Arpeggio(std::string_view chords, std::string_view shape) {
    std::string out;
    for (const std::string& chord : Words(chords)) {
        if (!out.empty()) out += " | ";
        const std::vector<int> tones = ParseChord(chord);
        const int n = static_cast<int>(tones.size());
        for (const std::string& s : Words(shape)) {
            if (std::isdigit(static_cast<unsigned char>(s[0]))) {
                const int i = std::stoi(s) - 1;
                out += NoteName(tones[static_cast<std::size_t>(i % n)] + 12 * (i / n));
            } else {
                out += s;
            }
            out += ' ';
        }
    }
    return out;
}

std::string Join(std::initializer_list<std::string_view> bars) {
    std::string out;
    for (const std::string_view bar : bars) {
        if (!out.empty()) out += " | ";
        out += bar;
    }
    return out;
}

// Title: D major at an easy 90 BPM. Warm pad, a soft bell melody that rises
// and settles, a rolling pluck arpeggio with dotted echoes, and a light
// half-time beat: calm, bright, and never in a hurry. The last bar's A
// resolves into the first bar's D across the loop.
Piece Title() {
    const char* chords = "Dmaj7 Bm7 Gmaj7 Asus4 Dmaj7 F#m7 Gmaj7 A";
    Pattern p;
    p.bars = 8;
    p.tracks = {
        Chords(Voice::Pad, "Dmaj7 | Bm7 | Gmaj7 | Asus4 | Dmaj7 | F#m7 | Gmaj7 | A", 16, 0.26f, 0.35f),
        Melody(Voice::Bass, BassLine("D2 B1 G1 A1 D2 F#2 G1 A1", "R - - - F - O -"), 2, 0.55f, 0.0f, 0.0f),
        WithEcho(Transposed(Melody(Voice::Pluck, Arpeggio(chords, "1 2 3 4 5 4 3 2"), 2, 0.22f, 0.35f, 0.3f), 12),
                 3, 2, 0.4f),
        Melody(Voice::Bell,
               Join({"A4 - D5 - F#5 - E5 D5", "F#5 - - - D5 - B4 -", "B4 - D5 - G5 - F#5 E5", "E5 - - - - - . .",
                     "A4 - D5 - F#5 - A5 -", "C#6 - A5 - F#5 - E5 -", "D5 - - B4 D5 - G5 F#5", "E5 - - - C#5 - - -"}),
               2, 0.5f, -0.1f, 0.35f),
        Drums(Repeat("k.......s.....k.", 4) + " | " + Repeat("k.......s...k.k.", 3) + " | k.......s...s.ss", 0.55f,
              0.12f),
        Drums(Repeat("..h...h...h...h.", 7) + " | ..h...h...h.o...", 0.5f, 0.1f),
    };
    Piece piece;
    piece.name = "music_title";
    piece.bpm = 90.0;
    piece.order = {p};
    return piece;
}

// Waves: A minor at 150 BPM, the tune the fighter works to. Octave-jumping
// eighths in the bass, a busy pluck arpeggio, and a pulse lead that states a
// climbing figure twice and then lifts it in the second half; the beat never
// lets up. Five four-bar sections, the last ending on E to fall back into A.
Piece Waves() {
    const char* groove = "k...s...k.k.s...";
    const char* eighthHats = "h.h.h.h.h.h.h.h.";
    const char* busyHats = "HhhhHhhhHhhhHhhh";
    const char* bassShape = "R R O R R R O R";
    const char* arpShape = "1 2 3 1 2 3 1 2 3 1 2 3 4 3 2 1";
    const auto section = [&](const char* chords, const char* roots, std::string lead, std::string kit,
                             std::string hats, bool arp) {
        Pattern p;
        p.bars = 4;
        p.tracks = {
            Chords(Voice::Pad, chords, 16, 0.2f, 0.3f),
            Melody(Voice::Bass, BassLine(roots, bassShape), 2, 0.6f, 0.0f, 0.0f),
            Drums(std::move(kit), 0.75f, 0.08f),
            Drums(std::move(hats), 0.55f, 0.05f),
        };
        if (arp) {
            p.tracks.push_back(
                Transposed(Melody(Voice::Pluck, Arpeggio(chords, arpShape), 1, 0.2f, -0.4f, 0.2f), 12));
        }
        if (!lead.empty()) {
            p.tracks.push_back(WithEcho(Melody(Voice::Lead, std::move(lead), 2, 0.42f, 0.1f, 0.25f), 3, 2, 0.35f));
        }
        return p;
    };
    const std::string crashBar = "c.h.h.h.h.h.h.h.";
    const std::string crashBusy = "c.hhHhhhHhhhHhhh";
    Piece piece;
    piece.name = "music_waves";
    piece.bpm = 150.0;
    piece.order = {
        // Intro: rhythm section and arpeggio only.
        section("Am F G Em", "A2 F2 G2 E2", "", Repeat(groove, 3) + " | k...s...k.k.s.ss", Repeat(eighthHats, 4),
                true),
        // The theme, then its answer ending on E major.
        section("Am F G Em", "A2 F2 G2 E2",
                Join({"A4 - C5 - E5 - D5 C5", "C5 - A4 - - - G4 A4", "B4 - D5 - G5 - F5 E5", "E5 - - - - - . ."}),
                Repeat(groove, 4), crashBar + " | " + Repeat(eighthHats, 3), false),
        section("Am F G E", "A2 F2 G2 E2",
                Join({"A4 - C5 - E5 - A5 -", "G5 - F5 - E5 - C5 -", "D5 - E5 - F5 - G5 -", "G#5 - - - E5 - B4 -"}),
                Repeat(groove, 3) + " | k...s...k.k.s.s.", crashBar + " | " + Repeat(eighthHats, 3), false),
        // Lift: sixteenth hats, the figure a sixth higher, the arpeggio back.
        section("F G Em Am", "F2 G2 E2 A2",
                Join({"F5 - - E5 F5 - A5 -", "G5 - - F5 G5 - B5 -", "E5 - - D5 E5 - G5 -", "A5 - - - - - . ."}),
                Repeat(groove, 4), crashBusy + " | " + Repeat(busyHats, 3), true),
        section("F G E E", "F2 G2 E2 E2",
                Join({"F5 - E5 - C5 - A4 -", "G5 - F5 - D5 - B4 -", "E5 - - - G#5 - - -", "B5 - - - - - . ."}),
                Repeat(groove, 3) + " | k.s.s.ssS.S.SSSS", crashBusy + " | " + Repeat(busyHats, 2) + " | HhhhHhhhHhhh....",
                true),
    };
    return piece;
}

// Boss: D minor at 160 BPM, heavier and darker. Sixteenth chugs in the bass,
// a pluck arpeggio low in the mix, double-time kicks and constant sixteenth
// hats; the lead leans on the C# of the harmonic minor. The intro's and the
// bridge's Eb (a semitone above the tonic) keep it uneasy, and the bridge
// climbs through Bb, C and Eb to A, which falls back into the intro's Dm.
Piece Boss() {
    const char* bassShape = "R . R R R . R R R . R R O . F .";
    const char* arpShape = "1 2 3 2 1 2 3 2 1 2 3 2 4 3 2 1";
    const char* groove = "k.k.s.kkk.k.s.k.";
    const char* hats = "HhhhHhhhHhhhHhhh";
    const char* fill = "k.s.t.t.ttllL.S.";
    const auto section = [&](const char* chords, const char* roots, std::string lead, std::string kit,
                             std::string hatLine) {
        Pattern p;
        p.bars = 4;
        p.tracks = {
            Chords(Voice::Pad, chords, 16, 0.2f, 0.3f),
            Melody(Voice::Bass, BassLine(roots, bassShape), 1, 0.6f, 0.0f, 0.0f),
            Melody(Voice::Pluck, Arpeggio(chords, arpShape), 1, 0.16f, 0.4f, 0.2f),
            Drums(std::move(kit), 0.65f, 0.08f),
            Drums(std::move(hatLine), 0.45f, 0.05f),
        };
        if (!lead.empty()) {
            p.tracks.push_back(WithEcho(Melody(Voice::Lead, std::move(lead), 2, 0.4f, -0.1f, 0.25f), 3, 1, 0.3f));
        }
        return p;
    };
    const std::string crashed = std::string("c") + (hats + 1);
    Piece piece;
    piece.name = "music_boss";
    piece.bpm = 160.0;
    piece.order = {
        section("Dm Dm Eb Eb", "D2 D2 Eb2 Eb2", "", Repeat("k.k.k.k.k.k.k.k.", 3) + " | t.t.tltlL.L.SSSS",
                Repeat(hats, 4)),
        section("Dm Bb Gm A", "D2 Bb1 G1 A1",
                Join({"D5 - - - A4 - D5 E5", "F5 - - - E5 - D5 -", "G5 - - - F5 - E5 D5", "C#5 - - - E5 - A4 -"}),
                Repeat(groove, 4), crashed + " | " + Repeat(hats, 3)),
        section("Dm Bb Gm A", "D2 Bb1 G1 A1",
                Join({"D5 - F5 - A5 - - -", "G5 - F5 - D5 - - -", "Bb5 - A5 - G5 - F5 -", "E5 - C#5 - A4 - - -"}),
                Repeat(groove, 3) + " | " + fill, crashed + " | " + Repeat(hats, 3)),
        section("Gm Dm Eb A", "G1 D2 Eb2 A1",
                Join({"G4 - Bb4 - D5 - G5 -", "F5 - - - E5 D5 - -", "Eb5 - G5 - Bb5 - G5 -", "A5 - - - - - C#5 -"}),
                Repeat(groove, 4), crashed + " | " + Repeat(hats, 3)),
        section("Gm Dm Eb A", "G1 D2 Eb2 A1",
                Join({"Bb5 - A5 - G5 - D5 -", "F5 - E5 - D5 - A4 -", "G5 - F5 - Eb5 - D5 -", "C#5 - - - - - . ."}),
                Repeat(groove, 3) + " | " + fill, crashed + " | " + Repeat(hats, 3)),
        section("Bb C Eb A", "Bb1 C2 Eb2 A1",
                Join({"F5 - - - - - - -", "G5 - - - - - - -", "Bb5 - - - - - - -", "A5 - - - - - . ."}),
                Repeat(groove, 3) + " | " + fill, crashed + " | " + Repeat(hats, 3)),
    };
    return piece;
}

// Clear: a C major fanfare at 144 BPM. Brass calls up the triad, swings
// through Ab and Bb (the borrowed chords that make it sound like a win), and
// lands on a held C with a crash, which rings and fades.
Piece Clear() {
    Pattern p;
    p.bars = 3;
    p.tracks = {
        Melody(Voice::Brass,
               Join({"G4 . G4 . C5 . E5 - - - C5 - E5 - - -", "Eb5 - - - C5 - - - F5 - - - D5 - - -",
                     "G5 - - - - - - - - - - - - - - -"}),
               1, 0.5f, 0.1f, 0.3f),
        Chords(Voice::Brass, "C - | Ab Bb | C -", 8, 0.22f, 0.3f),
        Chords(Voice::Pad, "C - | Ab Bb | Cadd9 -", 8, 0.3f, 0.4f),
        Melody(Voice::Bass, "C2 - | Ab1 Bb1 | C2 -", 8, 0.55f, 0.0f, 0.0f),
        Drums("k...s...k...s.s. | k.s.k.s.sSsSSSSS | K...............", 0.8f, 0.15f),
        Drums("................ | ................ | C...............", 0.7f, 0.2f),
    };
    Piece piece;
    piece.name = "music_clear";
    piece.bpm = 144.0;
    piece.loop = false;
    piece.order = {p};
    piece.tailSeconds = 0.6;
    piece.fadeSeconds = 1.8;
    return piece;
}

// Lost: A minor at 120 BPM. A lone lead falls step by step over Dm and F
// and comes to rest on A over a dark A minor, with one low drum at each
// chord; then everything fades.
Piece Lost() {
    Pattern p;
    p.bars = 2;
    p.tracks = {
        Melody(Voice::Lead, "E5 D5 C5 B4 | A4 - - -", 4, 0.38f, 0.0f, 0.35f),
        Chords(Voice::Pad, "Dm F | Am -", 8, 0.3f, 0.4f),
        Melody(Voice::Bass, "D2 F2 | A1 -", 8, 0.5f, 0.0f, 0.0f),
        Drums("L.......l....... | L...............", 0.8f, 0.25f),
    };
    Piece piece;
    piece.name = "music_lost";
    piece.bpm = 120.0;
    piece.loop = false;
    piece.order = {p};
    piece.tailSeconds = 0.6;
    piece.fadeSeconds = 1.6;
    return piece;
}

}  // namespace

const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = {Title(), Waves(), Boss(), Clear(), Lost()};
    return pieces;
}

}  // namespace music
