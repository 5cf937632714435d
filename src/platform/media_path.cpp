#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/kit_internal.h"

namespace kit {
namespace {

bool Readable(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

}  // namespace

std::string ResolveMediaPath(std::string_view path) {
    std::string relative(path);
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (char* base = SDL_GetBasePath()) {
        std::string besideExecutable = std::string(base) + relative;
        SDL_free(base);
        if (Readable(besideExecutable)) {
            return besideExecutable;
        }
    }
    return Readable(relative) ? relative : std::string();
}

int ReportMediaFailure(const char* path, const char* reason) {
    std::fprintf(stderr, "shooting3d: %s: %s\n", path, reason);
    return -1;
}

}  // namespace kit
