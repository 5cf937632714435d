#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/kit.h"

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(KitArguments(argc, argv));
    if (!line.error.empty()) {
        std::fprintf(stderr, "shooting3d: %s\n%s", line.error.c_str(), CommandLineUsage());
        return 2;
    }
    if (line.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("shooting3d %s\n", SHOOTING3D_VERSION);
        return 0;
    }
    KitCollectFrameStats(line.stats ? 1 : 0);
    // 1 when the platform cannot start (no display, no OpenGL 3.3).
    if (BeginGame(line, true) == -1) {
        return 1;
    }
    BeginMainLoop();
    // In a browser this returns at once, and the page runs the loop.
    KitDriveFrames(AdvanceFrame, [] {
        EndGame();
        // Empty without --stats.
        std::fputs(KitFrameStatsReport().c_str(), stdout);
    });
    return 0;
}
