#pragma once

// Key scripts: the simulator's input, and the input section of a replay.
// One step a line, `<count> [KEY ...]`: hold those keys (and nothing else)
// for <count> steps; `#` comments run to the end of a line; blank lines are
// skipped. KEY is one of UP DOWN LEFT RIGHT LSHIFT Z X SPACE ESC H M O R, or
// OTHER (a key the game has no use for, which still ends a pause) or PAUSE
// (the system asked for a pause: the window lost focus, a controller was
// unplugged).

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.h"

// Longest run accepted, steps: about 46 hours at 60 a second.
inline constexpr int kMaxScriptSteps = 10'000'000;

struct KeyScriptStep {
    int count = 0;
    KitKeySet keys = 0;
};

struct KeyScript {
    std::vector<KeyScriptStep> steps;
    // Empty when the text parsed; else one line naming the problem, with the
    // line number counted from `firstLine`.
    std::string error;
};

KeyScript ParseKeyScript(std::string_view text, int firstLine = 1);

// One key set per step.
std::vector<KitKeySet> ExpandKeyScript(const std::vector<KeyScriptStep>& steps);
// Runs of equal key sets as script lines, each ending in a newline.
std::string FormatKeyScript(const std::vector<KitKeySet>& keys);

// In double quotes, with control characters and bytes past ASCII shown as
// \xNN, so that text read from a file cannot write escape sequences to the
// terminal.
std::string Quoted(std::string_view text);

// A whole decimal number in 1..kMaxScriptSteps, no sign.
bool ParseCount(std::string_view text, int& value);
