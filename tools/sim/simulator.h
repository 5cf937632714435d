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
#include "replay/key_script.h"

struct SimOptions {
    std::string inputPath;  // empty: no key is ever held
    int frames = 0;         // 0: to the end of the script
    int dumpEvery = 0;      // 0: none
    std::vector<int> dumpAt;
    std::string replayPath;  // play this replay instead of a script
    std::string recordPath;  // write the run's first game as a replay here
    bool verify = false;     // compare the replay's checks and digest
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
    bool invincible = false;
    bool bullets = false;
    bool audio = false;
    std::string error;
};

// Joins parsed options and the parsed script (nullptr when there is no
// --input) into a plan, or an error when they do not fit together.
SimPlan PlanSimRun(const SimOptions& options, const KeyScript* script);

// The whole tool: parses, validates, runs. Exit status 0 after a run or
// --help, 1 when the kit cannot start, 2 on bad arguments, script or replay,
// in which case `out` receives nothing and `err` one line, 3 when a verified
// replay did not play out as recorded (one line on `err`).
int RunSimulator(int argc, char** argv, std::ostream& out, std::ostream& err);
