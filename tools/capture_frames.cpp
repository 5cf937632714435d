// Plays the game on real OpenGL (run with SDL_VIDEODRIVER=offscreen where
// there is no display) through a key script and writes chosen frames as
// BMP files, to look at what a change draws.
//
//   capture_frames [--lang CODE] <output dir> <script>
//
// The script is one word per 60 Hz tick: the keys held during it, from
// U D L R (arrows), S (Left Shift), Z, X, P (Space, pause), E (Esc), H, M,
// O, or "-" for none.
// A word ending in "@" also writes the frame of that tick as NNNN.bmp.
// Example: capture_frames shots "- @ Z - - - - - -@"

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "lang/language.h"
#include "platform/kit_test.h"
#include "tools/bmp_encode.h"

namespace {

KitKeySet KeysOf(const std::string& word) {
    KitKeySet keys = 0;
    for (const char c : word) {
        switch (c) {
        case 'U': keys |= KitKeyBit(KitKey::Up); break;
        case 'D': keys |= KitKeyBit(KitKey::Down); break;
        case 'L': keys |= KitKeyBit(KitKey::Left); break;
        case 'R': keys |= KitKeyBit(KitKey::Right); break;
        case 'S': keys |= KitKeyBit(KitKey::LeftShift); break;
        case 'Z': keys |= KitKeyBit(KitKey::Z); break;
        case 'X': keys |= KitKeyBit(KitKey::X); break;
        case 'P': keys |= KitKeyBit(KitKey::Space); break;
        case 'E': keys |= KitKeyBit(KitKey::Escape); break;
        case 'H': keys |= KitKeyBit(KitKey::H); break;
        case 'M': keys |= KitKeyBit(KitKey::M); break;
        case 'O': keys |= KitKeyBit(KitKey::O); break;
        default: break;
        }
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    // The texts in another language than the game's own Japanese.
    if (argc == 5 && std::string(argv[1]) == "--lang") {
        if (!SetLanguage(argv[2])) {
            std::fprintf(stderr, "capture_frames: no language '%s'\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: capture_frames [--lang CODE] <output dir> <script>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::vector<KitKeySet> script;
    std::set<std::size_t> wanted;
    std::istringstream words(argv[2]);
    for (std::string word; words >> word;) {
        if (word.back() == '@') {
            wanted.insert(script.size());
        }
        script.push_back(KeysOf(word));
    }

    // Real OpenGL; the clock, the keys and the sound are the headless ones.
    KitTestSetModes(KitTestModes{false, true, true, true});
    if (StartUp() != 0) {
        return 1;
    }
    std::size_t presented = 0;
    int written = 0;
    KitTestOnPresent([&] {
        if (wanted.count(presented) != 0) {
            char name[32];
            std::snprintf(name, sizeof name, "%04zu.bmp", presented);
            if (WriteBmp24(out / name, 640, 480, KitTestReadPixels())) {
                ++written;
            }
        }
        ++presented;
    });
    KitTestSetKeyScript(std::move(script));
    RunMainLoop();
    KitShutdown();
    std::printf("%d frames written to %s\n", written, out.string().c_str());
    return 0;
}
