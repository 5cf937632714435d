#include <cstdio>
#include <cstring>

#include "app/main_loop.h"
#include "sound/sound.h"

// shooting3d [--mute]
int main(int argc, char** argv) {
    SoundLevels levels = CurrentSoundLevels();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mute") == 0) {
            levels.muted = true;
        } else {
            std::fprintf(stderr, "shooting3d: unknown option '%s'\nusage: shooting3d [--mute]\n", argv[i]);
            return 2;
        }
    }
    SetSoundLevels(levels);
    return RunGame();
}
