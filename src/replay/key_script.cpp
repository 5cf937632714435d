/*
 * Converts between key script text and one key set per step. ParseKeyScript cuts the text into
 * lines and words and yields counted steps, ExpandKeyScript repeats each step's keys count times,
 * and FormatKeyScript goes the other way by merging equal neighbours into runs. Both directions
 * share kKeyNames, so text written here parses back to the same keys as long as each bit has a
 * name there and the total stays within kMaxScriptSteps.
 */
#include "replay/key_script.h"

#include <charconv>
#include <cstdio>

namespace {

struct KeyName {
    std::string_view name;
    KitKeySet bit;
};
// The order here is the order of names on a written line. A bit without an entry is dropped by
// FormatKeyScript, and a new entry also belongs in the list inside ParseKeyScript's error message.
// Names match by exact case.
constexpr KeyName kKeyNames[] = {
    {"UP", KitKeyBit(KitKey::Up)},
    {"DOWN", KitKeyBit(KitKey::Down)},
    {"LEFT", KitKeyBit(KitKey::Left)},
    {"RIGHT", KitKeyBit(KitKey::Right)},
    {"LSHIFT", KitKeyBit(KitKey::LeftShift)},
    {"Z", KitKeyBit(KitKey::Z)},
    {"X", KitKeyBit(KitKey::X)},
    {"SPACE", KitKeyBit(KitKey::Space)},
    {"ESC", KitKeyBit(KitKey::Escape)},
    {"H", KitKeyBit(KitKey::H)},
    {"M", KitKeyBit(KitKey::M)},
    {"O", KitKeyBit(KitKey::O)},
    {"R", KitKeyBit(KitKey::R)},
    {"ENTER", kKitEnterKeyBit},
    {"OTHER", kKitOtherKeyBit},
    {"PAUSE", kKitPauseAskedBit},
};

// The words are views into `line`, so they last only as long as its text. '\r' counts as a blank,
// which lets lines ending in "\r\n" parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

}  // namespace

// The first character must be a digit, which shuts out a minus sign; from_chars itself takes no
// plus. Leading zeros pass, so "007" is 7. `value` may have been overwritten even when the answer
// is false, as with "0".
bool ParseCount(std::string_view text, int& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value >= 1 && value <= kMaxScriptSteps;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The quote and the backslash are escaped as well, so the quoted text has one reading: a
        // newline becomes \x0A and a backslash \x5C.
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

KeyScript ParseKeyScript(std::string_view text, int firstLine) {
    KeyScript script;
    int line = firstLine - 1;
    // Wider than a step's count, and checked after each addition, so the sum cannot overflow
    // before the limit stops it.
    long long total = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view content = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Without a '#', find gives npos and substr keeps the whole line.
        content = content.substr(0, content.find('#'));
        const std::vector<std::string_view> words = Words(content);
        if (words.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(line) + ": ";
        // A count with no names after it is a step with no keys held. A name given twice changes
        // nothing, since the bits are combined with OR.
        KeyScriptStep step;
        if (!ParseCount(words[0], step.count)) {
            script.error = where + "count " + Quoted(words[0]) + " is not a whole number from 1 to " +
                           std::to_string(kMaxScriptSteps);
            return script;
        }
        for (std::size_t w = 1; w < words.size(); ++w) {
            const KeyName* found = nullptr;
            for (const KeyName& k : kKeyNames) {
                if (k.name == words[w]) {
                    found = &k;
                }
            }
            if (found == nullptr) {
                script.error = where + "unknown key " + Quoted(words[w]) +
                               " (keys: UP DOWN LEFT RIGHT LSHIFT Z X SPACE ESC H M O R ENTER OTHER PAUSE)";
                return script;
            }
            step.keys |= found->bit;
        }
        total += step.count;
        // Bounds the sum as well as each count: two lines of 6000000 pass singly but fail here,
        // before ExpandKeyScript would allocate a set for each step.
        if (total > kMaxScriptSteps) {
            script.error = where + "the script runs past " + std::to_string(kMaxScriptSteps) + " steps";
            return script;
        }
        script.steps.push_back(step);
    }
    return script;
}

std::vector<KitKeySet> ExpandKeyScript(const std::vector<KeyScriptStep>& steps) {
    std::vector<KitKeySet> keys;
    for (const KeyScriptStep& step : steps) {
        keys.insert(keys.end(), static_cast<std::size_t>(step.count), step.keys);
    }
    return keys;
}

// Three steps of Z and then one with nothing held become "3 Z" and "1". `run` starts at 1, so `i`
// moves on each time and the loop ends.
std::string FormatKeyScript(const std::vector<KitKeySet>& keys) {
    std::string text;
    std::size_t i = 0;
    while (i < keys.size()) {
        std::size_t run = 1;
        while (i + run < keys.size() && keys[i + run] == keys[i]) {
            ++run;
        }
        text += std::to_string(run);
        for (const KeyName& k : kKeyNames) {
            if ((keys[i] & k.bit) != 0) {
                text += ' ';
                text += k.name;
            }
        }
        text += '\n';
        i += run;
    }
    return text;
}
