#include "persist/paths.h"

#include <cstdlib>

#include "platform/kit.h"

namespace {

std::string storageRoot;

// XDG is neither Windows' way, even where a HOME is set, nor a browser's,
// whose HOME is Emscripten's made-up /home/web_user: there SDL's per-user
// folder is the place (%APPDATA%\shooting3d; in a browser /libsdl/shooting3d,
// which the page keeps in IndexedDB).
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#define SHOOTING3D_SDL_USER_DIR 1
#endif

#if !defined(SHOOTING3D_SDL_USER_DIR)
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A path that begins at the root.
bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }
#endif

std::string UserDir(const char* xdgVariable, const char* underHome) {
    if (!storageRoot.empty()) return storageRoot;
#if defined(SHOOTING3D_SDL_USER_DIR)
    (void)xdgVariable;
    (void)underHome;
#else
    if (const std::string xdg = Environment(xdgVariable); Absolute(xdg)) return xdg + "/shooting3d";
    if (const std::string home = Environment("HOME"); Absolute(home)) return home + "/" + underHome + "/shooting3d";
#endif
    return KitUserPrefDir();
}

}  // namespace

void SetStorageRoot(const std::string& dir) { storageRoot = dir; }

std::string ConfigDir() { return UserDir("XDG_CONFIG_HOME", ".config"); }

std::string DataDir() { return UserDir("XDG_DATA_HOME", ".local/share"); }
