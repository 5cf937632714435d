#pragma once

#include <string>
#include <vector>

// What the command line asks of this run. Display options apply to this run
// only; what the player changes while it runs is what lasts.
struct CommandLine {
    bool help = false;
    bool version = false;
    // -1 as the settings say, 0 windowed, 1 fullscreen.
    int fullscreen = -1;
    // The window at this many times 640x480; 0 as the settings say.
    int scale = 0;
    bool mute = false;
    // The texts' language for this run, a code GameLanguages() lists; empty
    // as the settings say.
    std::string language;
    // At exit, print how steady the steps were and how long frames took.
    bool stats = false;
    // Settings, records and everything else the game writes go here
    // instead of the usual places; empty for those.
    std::string configDir;
    // A replay to watch before the title; empty for none.
    std::string replayPath;
    // Empty when the arguments parsed; else one line naming the problem.
    std::string error;
};

inline constexpr int kMaxWindowScale = 8;

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text, for --help and after an error.
const char* CommandLineUsage();
