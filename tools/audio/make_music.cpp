// Writes the game's music:
//   make_music <output media dir>
// Renders each piece of tools/audio/music_score.cpp to 48 kHz stereo and
// encodes it as <dir>/<name>.ogg (Ogg Vorbis, VBR). The output depends only
// on the score, the synth and the libvorbis in use: no clock, no randomness,
// a fixed stream serial number. Prints each piece's length, peak and RMS.
// Exits 2 with one line on stderr on bad arguments or a failed write.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/audio/music_score.h"

namespace {

double Decibels(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
        std::fprintf(stderr, "make_music: %s is not a directory\n", dir.string().c_str());
        return 2;
    }
    try {
        for (const music::Piece& piece : music::Pieces()) {
            const music::Stereo pcm = music::Render(piece);
            const std::vector<unsigned char> ogg =
                music::EncodeOggVorbis(pcm, piece.name, music::kVorbisQuality);
            const std::filesystem::path file = dir / (piece.name + ".ogg");
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
            out.close();
            if (!out) {
                std::fprintf(stderr, "make_music: cannot write %s\n", file.string().c_str());
                return 2;
            }
            double peak = 0.0, sum = 0.0;
            for (std::size_t i = 0; i < pcm.Frames(); ++i) {
                peak = std::max({peak, std::fabs(static_cast<double>(pcm.left[i])),
                                 std::fabs(static_cast<double>(pcm.right[i]))});
                sum += static_cast<double>(pcm.left[i]) * pcm.left[i] + static_cast<double>(pcm.right[i]) * pcm.right[i];
            }
            const double rms = std::sqrt(sum / (2.0 * static_cast<double>(std::max<std::size_t>(pcm.Frames(), 1))));
            std::printf("%-12s %5.1f BPM %3d bars %6.2f s  peak %5.1f dBFS  RMS %5.1f dBFS  %7zu bytes\n",
                        piece.name.c_str(), piece.bpm, music::PieceBars(piece),
                        static_cast<double>(pcm.Frames()) / music::kSampleRate, Decibels(peak), Decibels(rms),
                        ogg.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_music: %s\n", e.what());
        return 2;
    }
    return 0;
}
