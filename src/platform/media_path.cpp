#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "platform/kit_internal.h"

namespace kit {
namespace {

// Only a regular file is media: opening a FIFO would block the game for
// good, and a folder is nothing to read.
bool Readable(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

}  // namespace

std::string ResolveMediaPathFrom(std::string_view baseDir, std::string_view path) {
    std::string relative(path);
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (!baseDir.empty()) {
        std::string besideExecutable = std::string(baseDir) + relative;
        if (Readable(besideExecutable)) {
            return besideExecutable;
        }
    }
    if (Readable(relative)) {
        return relative;
    }
    // An installed game: the program in <prefix>/bin, its media in
    // <prefix>/share/shooting3d/media. Relative to the program, so a prefix
    // that is moved as a whole still works.
    if (!baseDir.empty()) {
        std::string installed = std::string(baseDir) + "../share/shooting3d/" + relative;
        if (Readable(installed)) {
            return installed;
        }
    }
    return std::string();
}

std::string ResolveMediaPath(std::string_view path) {
    std::string base;
    // With a separator at the end, or null when SDL cannot tell.
    if (char* sdlBase = SDL_GetBasePath()) {
        base = sdlBase;
        SDL_free(sdlBase);
    }
    return ResolveMediaPathFrom(base, path);
}

int ReportMediaFailure(const char* path, const char* reason) {
    std::fprintf(stderr, "shooting3d: %s: %s\n", path, reason);
    NoteMissingMedia(path);
    return -1;
}

namespace {

// The first media file found missing or broken since KitInit, and where it
// was looked for, for the title screen: noted once, read every frame.
std::string firstMissing;
std::string places;

}  // namespace

void NoteMissingMedia(const char* path) {
    if (!firstMissing.empty() || path == nullptr) {
        return;
    }
    firstMissing = path;
    std::string base;
    if (char* sdlBase = SDL_GetBasePath()) {
        base = sdlBase;
        SDL_free(sdlBase);
    }
    places = base.empty() ? std::string("./") : base + ", ./, " + base + "../share/shooting3d/";
}

void ForgetMissingMedia() {
    firstMissing.clear();
    places.clear();
}

}  // namespace kit

int KitCheckMedia(const char* path) {
    if (path == nullptr || kit::ResolveMediaPath(path).empty()) {
        kit::NoteMissingMedia(path);
        return 0;
    }
    return 1;
}

const char* KitMissingMedia() { return kit::firstMissing.c_str(); }

const char* KitMediaPlaces() { return kit::places.c_str(); }
