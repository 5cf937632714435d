#pragma once

// The headless simulator: runs the real program (front end included) on the
// null display, the virtual clock and a key script, and prints the game's
// tables as JSON Lines at chosen frames. A frame is one tick of the 60 Hz
// vertical-blank clock, numbered from 1.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit_test.h"

// Longest run accepted, frames: about 46 hours of play, and a 40 MB key
// script.
inline constexpr int kMaxSimFrames = 10'000'000;

// One script line: hold `keys` for `frames` frames.
struct SimScriptStep {
    int frames = 0;
    KitKeySet keys = 0;
};

struct SimScript {
    std::vector<SimScriptStep> steps;
    // Empty when the text parsed; else one line naming the problem, with the
    // script's line number.
    std::string error;
};

// Lines of `<frames> [KEY ...]`, keys from UP DOWN LEFT RIGHT LSHIFT Z X
// SPACE; "#" comments to the end of the line; blank lines are skipped.
SimScript ParseSimScript(std::string_view text);

struct SimOptions {
    std::string inputPath;  // empty: no key is ever held
    int frames = 0;         // 0: to the end of the script
    int dumpEvery = 0;      // 0: none
    std::vector<int> dumpAt;
    std::uint32_t seed = 0;
    bool invincible = false;
    bool bullets = false;
    bool audio = false;
    bool help = false;
    // Empty when the arguments parsed; else one line naming the problem.
    std::string error;
};

// The arguments after the program name.
SimOptions ParseSimArguments(const std::vector<std::string>& args);

// Everything a run needs, checked: one key set per frame (the script's,
// then none), and for each frame 1..frames whether it is dumped.
struct SimPlan {
    std::vector<KitKeySet> keys;
    std::vector<bool> dumped;  // index = frame
    std::uint32_t seed = 0;
    bool invincible = false;
    bool bullets = false;
    bool audio = false;
    std::string error;
};

// Joins parsed options and the parsed script (nullptr when there is no
// --input) into a plan, or an error when they do not fit together.
SimPlan PlanSimRun(const SimOptions& options, const SimScript* script);

// The whole tool: parses, validates, runs. Exit status 0 after a run or
// --help, 1 when the kit cannot start, 2 on bad arguments or script, in
// which case `out` receives nothing and `err` one line.
int RunSimulator(int argc, char** argv, std::ostream& out, std::ostream& err);
