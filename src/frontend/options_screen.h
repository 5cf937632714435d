#pragma once

// The options screen, reached from the title, and its page of keys. Drawn in
// the menus' style: heading, rows, a cursor bar growing from the left, the
// keys' help at the foot.

struct Settings;

inline constexpr int kOptionRows = 13;
// The rows of the options screen, top to bottom.
enum OptionRow : int {
    kOptionLanguage,
    kOptionFullscreen,
    kOptionScaling,
    kOptionMaster,
    kOptionMusic,
    kOptionEffects,
    kOptionMute,
    kOptionPalette,
    kOptionFlashes,
    kOptionFire,
    kOptionTextSize,
    kOptionKeys,
    kOptionBack,
};

// The game's keys listed on the keys page, in KitKey order, then the row
// that puts them all back.
inline constexpr int kKeyRows = 14;

void DrawOptionsScreen(const Settings& settings, int row, int cursorGrow);
// `waiting`: the selected key is being rebound and the page asks for a key.
void DrawKeysScreen(const Settings& settings, int row, int cursorGrow, bool waiting);
