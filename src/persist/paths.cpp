#include "persist/paths.h"

#include <cstdlib>

#include "platform/kit.h"

namespace {

std::string storageRoot;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A path that begins at the root: "/..." (and on Windows "C:\..." or "\\...").
bool Absolute(const std::string& path) {
#if defined(_WIN32)
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1]) return true;
#endif
    return !path.empty() && path[0] == '/';
}

std::string UserDir(const char* xdgVariable, const char* underHome) {
    if (!storageRoot.empty()) return storageRoot;
#if !defined(_WIN32)
    if (const std::string xdg = Environment(xdgVariable); Absolute(xdg)) return xdg + "/shooting3d";
    if (const std::string home = Environment("HOME"); Absolute(home)) return home + "/" + underHome + "/shooting3d";
#else
    (void)xdgVariable;
    (void)underHome;
#endif
    return KitUserPrefDir();
}

}  // namespace

void SetStorageRoot(const std::string& dir) { storageRoot = dir; }

std::string ConfigDir() { return UserDir("XDG_CONFIG_HOME", ".config"); }

std::string DataDir() { return UserDir("XDG_DATA_HOME", ".local/share"); }
