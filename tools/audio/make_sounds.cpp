// Writes the game's sound effects as WAV files (mono, 16-bit, 48000 Hz):
//   make_sounds [--summary] OUTPUT_DIR
// The sounds are synthesised in sound_effects.cpp; the output depends only
// on that code, so media/*.wav can be regenerated and compared. --summary
// also prints each effect's length, peak and RMS level.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/audio/sound_effects.h"

int main(int argc, char** argv) {
    bool summary = false;
    int first = 1;
    if (argc == 3 && std::string(argv[1]) == "--summary") {
        summary = true;
        first = 2;
    }
    if (argc != first + 1 || argv[first][0] == '\0' || argv[first][0] == '-') {
        std::fprintf(stderr, "usage: make_sounds [--summary] OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[first];
    std::size_t total = 0;
    for (const SoundEffect& effect : BuildSoundEffects()) {
        const std::string bytes = EncodeWav(effect.samples);
        const std::filesystem::path path = dir / (effect.name + ".wav");
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
            return 2;
        }
        total += bytes.size();
        if (summary) {
            std::printf("%-18s %6.3f s  peak %6.1f dBFS  rms %6.1f dBFS\n", effect.name.c_str(),
                        double(effect.samples.size()) / synth::kSampleRate,
                        synth::GainToDb(synth::Peak(effect.samples)), synth::GainToDb(synth::Rms(effect.samples)));
        }
    }
    if (summary) std::printf("total %zu bytes\n", total);
    return 0;
}
