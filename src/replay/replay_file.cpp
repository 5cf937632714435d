/*
 * Writes a Replay as text and reads it back, refusing a text that breaks the fixed order or a
 * value's limits. FormatReplay and ParseReplay must change together, since the parser expects the
 * sections in just the order they are written. Parsing goes through one Lines cursor, apart from
 * the input section, which is cut out whole, handed to the key script parser and then skipped.
 * Carried fields are checked but not applied, so parsing leaves the live tables alone. A caller
 * has to look at `error` first, because a failed parse still returns the part read so far.
 */
#include "replay/replay_file.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "replay/carried_tables.h"
#include "replay/key_script.h"

namespace {

// The trailing space is part of the match; the format number follows straight after it.
constexpr std::string_view kMagic = "shooting3d replay ";
// More carried fields than any table set has.
constexpr std::size_t kMaxCarried = 1000;

// Indexed by ReplayOutcome, so the order must follow the enum. The outcome loop in ParseReplay
// also relies on there being four.
constexpr std::string_view kOutcomeNames[] = {"cleared", "lost", "left", "closed"};

// Zero-padded to a fixed width, as ParseReplay insists on 16 digits: 255 is written
// 00000000000000ff. Hex32 does the same with 8.
std::string Hex64(std::uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

std::string Hex32(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08" PRIx32, v);
    return text;
}

// Reads the text line by line, counting lines for the messages.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    // The line comes without its newline, and a last line lacking one is still returned. "a\n"
    // gives one line, not a second empty one.
    bool Next(std::string_view& line) {
        if (rest_.empty()) {
            return false;
        }
        const std::size_t newline = rest_.find('\n');
        line = rest_.substr(0, newline);
        rest_ = newline == std::string_view::npos ? std::string_view{} : rest_.substr(newline + 1);
        ++number_;
        return true;
    }
    // The number of the line last handed out, 0 before the first.
    int number() const { return number_; }
    std::string_view rest() const { return rest_; }
    // `consumed` must be the front of rest(), and `lines` the number of newlines in it, or later
    // messages name the wrong line.
    void Skip(std::string_view consumed, int lines) {
        rest_.remove_prefix(consumed.size());
        number_ += lines;
    }

private:
    std::string_view rest_;
    int number_ = 0;
};

// The whole text must be the number and fit T. A minus sign passes for signed types only, as rank
// -1 needs. Base 16 takes no 0x prefix: "0x1f" stops at the x and fails.
template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
    if (text.empty() || text.front() == '+') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc{} && end == text.data() + text.size();
}

// A header's free text: printable, so that it writes back as it was read.
bool PlainText(std::string_view text) {
    for (const char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up would turn negative and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return text.size() <= 64;
}

// The value after `key ` on the line, or false when the line is another.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // The space is tested too, so the key "frame" does not match the line "frames 10". The value
    // may be empty, and it is left untouched when the line does not match.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

// ParseReplay looks for this exact line, so renaming or reordering the tables makes it refuse
// replays written before.
std::string CheckedTablesLine() {
    std::string line = "checks";
    for (const char* name : kCheckedTables) {
        line += ' ';
        line += name;
    }
    return line;
}

}  // namespace

std::string_view OutcomeName(ReplayOutcome outcome) { return kOutcomeNames[static_cast<int>(outcome)]; }

// Nothing is checked on the way out. A `game` or `recorded` text that holds a newline or is longer
// than 64 bytes gives a file that ParseReplay refuses.
std::string FormatReplay(const Replay& r) {
    std::string text;
    text += std::string(kMagic) + std::to_string(kReplayFormat) + "\n";
    text += "game " + r.game + "\n";
    text += "recorded " + r.recorded + "\n";
    text += "difficulty " + std::to_string(r.difficulty) + "\n";
    text += "outcome " + std::string(OutcomeName(r.outcome)) + "\n";
    text += "score " + std::to_string(r.score) + "\n";
    text += "rank " + std::to_string(r.rank) + "\n";
    text += "frames " + std::to_string(r.frames) + "\n";
    text += "random " + Hex64(r.random) + "\n";
    text += "escape-latch " + std::to_string(r.escapeLatch) + "\n";
    for (const std::string& field : r.carried) {
        // `carried` holds the text without "set ", the form that CheckCarriedField and
        // ApplyCarriedField take.
        text += "set " + field + "\n";
    }
    text += "input\n";
    text += FormatKeyScript(r.pumps);
    text += CheckedTablesLine() + "\n";
    for (const ReplayCheck& check : r.checks) {
        text += "check " + std::to_string(check.pump) + " " + std::to_string(check.frame);
        for (const std::uint32_t hash : check.hashes) {
            // Two appends: GCC 12 at -O3 warns, wrongly, of an overlapping
            // copy in " " + a temporary string (its bug 105651).
            text += ' ';
            text += Hex32(hash);
        }
        text += "\n";
    }
    text += "digest " + Hex64(r.digest) + "\n";
    text += "end\n";
    return text;
}

ReplayParse ParseReplay(std::string_view text) {
    ReplayParse result;
    // A file that went through a Windows editor reads the same.
    std::string unixLines;
    // Only a '\r' directly before '\n' is dropped; a lone one stays. The size is tested first so
    // that an oversized text is not copied before it is refused below. `text` then views
    // `unixLines`, which therefore has to live as long as the parsing does.
    if (text.size() <= kMaxReplayBytes && text.find('\r') != std::string_view::npos) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                unixLines += text[i];
            }
        }
        text = unixLines;
    }
    Replay& r = result.replay;
    Lines lines(text);
    std::string_view line;
    // Names the line last read, so when the text has run out the message points at its final line.
    const auto fail = [&](const std::string& what) {
        result.error = "line " + std::to_string(lines.number()) + ": " + what;
        return result;
    };
    if (text.size() > kMaxReplayBytes) {
        result.error = "larger than any replay";
        return result;
    }

    if (!lines.Next(line) || line.substr(0, kMagic.size()) != kMagic) {
        result.error = "not a replay of this game";
        return result;
    }
    int format = 0;
    if (!ParseNumber(line.substr(kMagic.size()), format) || format < 1) {
        return fail("not a replay of this game");
    }
    // Compared before the rest is read, so a replay in another format gets this message and not a
    // complaint about some line further down.
    if (format != kReplayFormat) {
        result.error = std::string("made by ") + (format > kReplayFormat ? "a newer" : "an older") +
                       " version of the game (replay format " + std::to_string(format) + "; this one reads " +
                       std::to_string(kReplayFormat) + ")";
        return result;
    }

    // The header, in its fixed order.
    std::string_view value;
    // Moves on one line with each call, matching or not, so each key gets a single try and the
    // order of the calls below is the order of the file.
    const auto header = [&](std::string_view key) {
        return lines.Next(line) && ValueOf(line, key, value);
    };
    if (!header("game") || !PlainText(value)) {
        return fail("expected the game's version");
    }
    r.game = std::string(value);
    if (!header("recorded") || !PlainText(value)) {
        return fail("expected when it was recorded");
    }
    r.recorded = std::string(value);
    if (!header("difficulty") || !ParseNumber(value, r.difficulty) || r.difficulty < 0 || r.difficulty > 2) {
        return fail("expected a difficulty of 0, 1 or 2");
    }
    if (!header("outcome")) {
        return fail("expected the outcome");
    }
    bool known = false;
    for (int o = 0; o < 4; ++o) {
        if (value == kOutcomeNames[o]) {
            r.outcome = static_cast<ReplayOutcome>(o);
            known = true;
        }
    }
    if (!known) {
        return fail("unknown outcome " + Quoted(value));
    }
    if (!header("score") || !ParseNumber(value, r.score)) {
        return fail("expected the score");
    }
    if (!header("rank") || !ParseNumber(value, r.rank) || r.rank < -1 || r.rank > 25) {
        return fail("expected a rank");
    }
    if (!header("frames") || !ParseNumber(value, r.frames) || r.frames < 0 || r.frames > kMaxScriptSteps) {
        return fail("expected the frame count");
    }
    // The length is tested apart because ParseNumber alone would accept a shorter number such as
    // "ff".
    if (!header("random") || value.size() != 16 || !ParseNumber(value, r.random, 16)) {
        return fail("expected the generator's state (16 hex digits)");
    }
    if (!header("escape-latch") || !ParseNumber(value, r.escapeLatch) || r.escapeLatch < 0 || r.escapeLatch > 1) {
        return fail("expected Esc's latch");
    }

    // Carried fields up to "input".
    for (;;) {
        if (!lines.Next(line)) {
            return fail("the replay ends before its input");
        }
        if (line == "input") {
            break;
        }
        // The 1000th field is accepted and the next one refused, which bounds the memory a file
        // can ask for.
        if (!ValueOf(line, "set", value) || r.carried.size() == kMaxCarried) {
            return fail("expected a carried field or the input");
        }
        // Checked here, before anything is applied: a value play cannot give
        // (an index outside its table, a zero divisor) would break the game.
        if (const std::string problem = CheckCarriedField(value); !problem.empty()) {
            return fail(problem);
        }
        r.carried.emplace_back(value);
    }

    // The input: a key script up to the "checks" line.
    const std::string checksLine = CheckedTablesLine();
    const std::string_view afterInput = lines.rest();
    // The newline in front makes the match start at a line's beginning, and the + 1 below leaves
    // that newline with the input. In "600 Z\nchecks ...\n" it is found at 5, so the input is the
    // first 6 characters. The separate test for 0 covers a checks line directly after "input",
    // which has no newline left before it.
    const std::size_t checksAt = afterInput.find("\n" + checksLine + "\n");
    const std::size_t inputEnd = afterInput.substr(0, checksLine.size() + 1) == checksLine + "\n" ? 0
                                 : checksAt == std::string_view::npos                             ? std::string_view::npos
                                                                                                  : checksAt + 1;
    if (inputEnd == std::string_view::npos) {
        return fail("no table checks after the input (a cut-off file, or another game's tables)");
    }
    const std::string_view input = afterInput.substr(0, inputEnd);
    const KeyScript script = ParseKeyScript(input, lines.number() + 1);
    if (!script.error.empty()) {
        result.error = "input " + script.error;
        return result;
    }
    // The parser has capped the total at kMaxScriptSteps, so this allocation is bounded and the
    // size fits the int casts below.
    r.pumps = ExpandKeyScript(script.steps);
    if (r.pumps.empty()) {
        return fail("the replay holds no input");
    }
    int inputLines = 0;
    for (const char c : input) {
        inputLines += c == '\n' ? 1 : 0;
    }
    // The key script parser worked on its own view, so the cursor still stands before the input.
    // Skip brings it past, and the Next after it takes the checks line, already matched above.
    lines.Skip(input, inputLines);
    lines.Next(line);

    // Checks, in order, then the digest and the end.
    for (;;) {
        if (!lines.Next(line)) {
            return fail("the replay is cut off before its digest");
        }
        if (ValueOf(line, "digest", value)) {
            break;
        }
        if (!ValueOf(line, "check", value)) {
            return fail("expected a check or the digest");
        }
        ReplayCheck check;
        std::string_view rest = value;
        // Splits at single spaces, so two in a row give an empty word, which fails as a number.
        const auto word = [&rest] {
            const std::size_t space = rest.find(' ');
            const std::string_view w = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
            return w;
        };
        bool ok = ParseNumber(word(), check.pump) && ParseNumber(word(), check.frame);
        for (std::uint32_t& hash : check.hashes) {
            const std::string_view w = word();
            ok = ok && w.size() == 8 && ParseNumber(w, hash, 16);
        }
        // Both pump and frame must rise strictly from check to check. With no check before it, the
        // first may have pump 0 but needs a frame of at least 1.
        const int lastPump = r.checks.empty() ? -1 : r.checks.back().pump;
        const int lastFrame = r.checks.empty() ? 0 : r.checks.back().frame;
        // A non-empty `rest` means more hashes than there are tables. The upper limits keep each
        // check inside the input and the frame count given by the header.
        if (!ok || !rest.empty() || check.pump <= lastPump || check.pump > static_cast<int>(r.pumps.size()) ||
            check.frame <= lastFrame || check.frame > r.frames) {
            return fail("a broken check");
        }
        r.checks.push_back(check);
    }
    // The game ends with a check (unless it ended before its first frame),
    // on the last pump of its input and at the frame the header gives.
    const ReplayCheck* last = r.checks.empty() ? nullptr : &r.checks.back();
    // Without checks the header must say 0 frames; the input may then have any length.
    if ((last == nullptr ? 0 : last->frame) != r.frames) {
        return fail("the frame count is not where the checks end");
    }
    if (last != nullptr && last->pump != static_cast<int>(r.pumps.size())) {
        return fail("the input runs past the game's end");
    }
    // `value` still holds the digest's text from the line that ended the loop, so nothing in
    // between may reuse it.
    if (value.size() != 16 || !ParseNumber(value, r.digest, 16)) {
        return fail("expected the digest (16 hex digits)");
    }
    if (!lines.Next(line) || line != "end") {
        return fail("expected the end");
    }
    // One empty line after "end" is tolerated, as when an editor adds a newline; a second one, or
    // any other text, is refused.
    if (lines.Next(line) && !(line.empty() && lines.rest().empty())) {
        return fail("text after the end");
    }
    return result;
}
