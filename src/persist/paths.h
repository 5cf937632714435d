#pragma once

// Where the game keeps its files. Settings go in ConfigDir(), records in
// DataDir(). Neither is created here; the savers create them when they
// first write.

#include <string>

// Both folders become `dir` (for --config-dir and tests); "" goes back to
// the system's folders.
void SetStorageRoot(const std::string& dir);

// The storage root when set; else $XDG_CONFIG_HOME/shooting3d, by default
// $HOME/.config/shooting3d. XDG values count only when absolute: the
// freedesktop rules say a relative one is ignored. Without an absolute
// HOME, and always on Windows, the kit's per-user folder (SDL's,
// %APPDATA%\shooting3d there). "" when there is nowhere.
std::string ConfigDir();

// The same with $XDG_DATA_HOME, by default $HOME/.local/share/shooting3d.
std::string DataDir();
