#pragma once

// The player's settings, kept between runs in <config dir>/settings.toml.

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct Settings {
    bool fullscreen = false;
    // The window's size in pixels, 320..7680 x 240..4320.
    int windowWidth = 640;
    int windowHeight = 480;
    // Scale the 640x480 picture by whole multiples, nearest neighbour, when
    // one fits the window.
    bool integerScaling = true;
    // 0..255, as KitSetVolumes takes them; music and effects are scaled by
    // master.
    int masterVolume = 255;
    int musicVolume = 170;
    int effectsVolume = 255;
    bool muted = false;
    // The keyboard keys of the game's keys as SDL scancodes, indexed by
    // KitKey (Up, Down, Left, Right, LeftShift, Z, X, Space, M, Escape, H,
    // O, R). No two the same. Defaults: the arrows, Left Shift, Z, X, Space,
    // M, Escape, H, O, R.
    std::array<int, 13> keys = {82, 81, 80, 79, 225, 29, 27, 44, 16, 41, 11, 18, 21};
    // The language of the texts, as a catalog's code ("ja", "en"); "" for
    // the first of the system's preferred languages the game speaks.
    std::string language;
    // Enemy bullets, lock-on marks and warnings in colours that stay apart
    // under every common kind of colour blindness.
    bool safePalette = false;
    // Full-screen flashes dimmed to at most three a second.
    bool reduceFlashes = false;
    // A press of the fire key starts the guns and the next stops them,
    // instead of firing while it is held.
    bool toggleFire = false;
    // The HUD's and the menus' text one size up, where the layout has room.
    bool largeText = false;

    bool operator==(const Settings&) const = default;
};

inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMaxWindowWidth = 7680;
inline constexpr int kMinWindowHeight = 240;
inline constexpr int kMaxWindowHeight = 4320;
inline constexpr int kMaxVolume = 255;
// The scancodes a key may be bound to: SDL numbers keys from 4 (A) and
// below SDL_NUM_SCANCODES (512); 0 is no key and 1..3 are error codes.
inline constexpr int kMinScancode = 4;
inline constexpr int kMaxScancode = 511;
// A language code: 2..8 letters, digits, '_' or '-'.
inline constexpr std::size_t kMaxLanguageCode = 8;

Settings DefaultSettings();

// The file's text: [display], [sound], [access] and [keys] sections with readable
// names (keys.fire = 29).
std::string SettingsToText(const Settings& settings);

// Reads the text form. Not TOML at all: nullopt, with "line L, column C:
// what" in `error`. Otherwise the settings, where unknown keys are ignored,
// absent ones keep their defaults, values out of range are clamped, values
// of the wrong type reset to their defaults, and of two actions bound to one
// key the later (in KitKey order) gets its default key back, or all keys
// their defaults when that key is taken too; `error` is then empty, or
// names the first value that had to be repaired so.
std::optional<Settings> SettingsFromText(std::string_view text, std::string& error);

// <dir>/settings.toml. Missing: the defaults, silently. Unreadable (no
// permission, over the size cap) or not TOML: one line on stderr, the file
// renamed to settings.toml.bad (an earlier one to settings.toml.bad.1, and
// so on), the defaults; where it cannot be renamed, it is left as it is.
// Repaired values: one line, the original kept as settings.toml.bad and the
// file rewritten repaired. Never throws.
Settings LoadSettings(const std::string& dir);

// Atomically replaces <dir>/settings.toml (through settings.toml.tmp.<pid>),
// creating the folder and its parents when missing. A file there that
// cannot be read is set aside as settings.toml.bad first, and never
// replaced when it cannot be. False after one line on stderr; the old file
// is then intact.
bool SaveSettings(const std::string& dir, const Settings& settings);

// What writers of <dir>/settings.toml killed mid-write left: their
// temporary files, when their process is gone. For the start.
void RemoveOrphanedSettingsTemporaries(const std::string& dir);
