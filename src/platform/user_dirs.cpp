#include <SDL.h>

#include <string>

#include "platform/kit.h"
#include "platform/kit_internal.h"

std::string KitUserPrefDir() {
    // SDL_GetPrefPath needs no SDL_Init. It creates the folder and ends the
    // path with a separator, which the callers do not expect.
    char* path = SDL_GetPrefPath("", "shooting3d");
    if (path == nullptr) return "";
    std::string dir(path);
    SDL_free(path);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

std::string KitMediaFile(const char* path) { return kit::ResolveMediaPath(path); }
