/*
 * Turns the player's settings into commented TOML text and back, and loads and saves that text as
 * one file in the folder the caller names. Reading starts from the defaults and lays the file's
 * values over them, then makes sure no two actions share a key. What had to be repaired comes back
 * in `error`, which makes persist::LoadOrSetAside keep the original and write the repaired text.
 * Saving replaces the whole file and takes no lock, so the last copy of the game to save wins.
 */
#include "persist/settings.h"

#include <exception>
#include <new>

#include "persist/files.h"
#include "persist/toml_fields.h"

namespace {

// The [keys] names, in KitKey order.
constexpr std::array<std::string_view, 13> kKeyNames = {
    "up", "down", "left", "right", "slow", "fire", "lock_on", "pause", "mute", "menu", "how_to_play", "options", "replays"};

constexpr const char* kFileName = "settings.toml";
// Known to the sweep as well, since a temporary for the .bad copy carries this name before its
// .tmp.<pid>.
constexpr const char* kBadCopyName = "settings.toml.bad";

// No two actions on one key: a key bound twice gives the later action its
// default back; if the default is taken as well, every key goes back to its
// default, which are distinct.
void ResolveDuplicateKeys(Settings& settings, persist::FieldReader& reader) {
    const Settings defaults;
    auto& keys = settings.keys;
    // Looks at later actions as well as earlier ones, and through a reference, so it sees the
    // default just put back.
    auto takenByOther = [&](std::size_t index) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (j != index && keys[j] == keys[index]) return true;
        }
        return false;
    };
    // After each step the keys up to i are distinct, so one pass is enough. Say `up` and `down`
    // are both 4: at i = 1 `down` gets its default back, and if `left` already holds that key, the
    // whole set is reset.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool earlier = false;
        for (std::size_t j = 0; j < i; ++j) earlier = earlier || keys[j] == keys[i];
        if (!earlier) continue;
        // The note is built before the key is overwritten, so it names the value from the file. It
        // also marks the settings as repaired, which gets the file rewritten.
        reader.Note("keys." + std::string(kKeyNames[i]) + " = " + std::to_string(keys[i]) +
                    " is bound already; reset to the default");
        keys[i] = defaults.keys[i];
        // Also true when an earlier action was moved onto this one's default while this one still
        // held it: putting the default back changes nothing, the clash remains, and every binding
        // is reset.
        if (takenByOther(i)) {
            keys = defaults.keys;
            return;
        }
    }
}

}  // namespace

Settings DefaultSettings() { return Settings{}; }

// Writes every setting, defaults included, under the section and key names that SettingsFromText
// looks up; a name changed in one of the two must change in the other, or the saved value is no
// longer found. The # lines are part of the file, as help for a player editing it, and comments
// the player added are lost at the next save.
std::string SettingsToText(const Settings& settings) {
    // std::to_string would turn a bool into 1 or 0, which TOML reads as integers, not booleans.
    auto flag = [](bool value) { return value ? "true" : "false"; };
    std::string text;
    text += "# shooting3d settings. Written by the game; edits are kept when they make sense.\n";
    text += "\n[display]\n";
    text += "fullscreen = " + std::string(flag(settings.fullscreen)) + "\n";
    text += "# pixels, 320..7680 x 240..4320\n";
    text += "window_width = " + std::to_string(settings.windowWidth) + "\n";
    text += "window_height = " + std::to_string(settings.windowHeight) + "\n";
    text += "# whole multiples of 640x480, nearest neighbour, when one fits\n";
    text += "integer_scaling = " + std::string(flag(settings.integerScaling)) + "\n";
    text += "# \"ja\", \"en\"; \"\" for the system's language\n";
    text += "language = \"" + settings.language + "\"\n";
    text += "\n[sound]\n";
    text += "# 0..255; music and effects are scaled by master\n";
    text += "master_volume = " + std::to_string(settings.masterVolume) + "\n";
    text += "music_volume = " + std::to_string(settings.musicVolume) + "\n";
    text += "effects_volume = " + std::to_string(settings.effectsVolume) + "\n";
    text += "muted = " + std::string(flag(settings.muted)) + "\n";
    text += "\n[access]\n";
    text += "# colour-blind-safe colours for enemy bullets, lock-on marks and warnings\n";
    text += "safe_palette = " + std::string(flag(settings.safePalette)) + "\n";
    text += "# at most three full-screen flashes a second\n";
    text += "reduce_flashes = " + std::string(flag(settings.reduceFlashes)) + "\n";
    text += "# a press of the fire key starts and stops the guns\n";
    text += "toggle_fire = " + std::string(flag(settings.toggleFire)) + "\n";
    text += "large_text = " + std::string(flag(settings.largeText)) + "\n";
    text += "\n[keys]\n";
    text += "# SDL scancodes (USB usage ids): 4 is A, 29 Z, 41 Escape, 44 Space, 79..82 the arrows\n";
    // The same index picks the name here and in SettingsFromText, so the order of kKeyNames ties
    // each name to its place in settings.keys.
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        text += std::string(kKeyNames[i]) + " = " + std::to_string(settings.keys[i]) + "\n";
    }
    return text;
}

// Text that is not TOML gives nullopt with the parser's message in `error`. Otherwise a value
// comes back, and a non-empty `error` means that something in it was repaired.
std::optional<Settings> SettingsFromText(std::string_view text, std::string& error) {
    error.clear();
    std::optional<toml::table> root = persist::ParseToml(text, error);
    if (!root) return std::nullopt;

    // Holds the defaults from the start, so a field the reader does not assign keeps its default.
    // That lets a file with some keys left out load.
    Settings settings;
    persist::FieldReader reader;
    const toml::table* display = reader.Section(*root, "display");
    reader.Bool(display, "display", "fullscreen", settings.fullscreen);
    reader.Int(display, "display", "window_width", kMinWindowWidth, kMaxWindowWidth, settings.windowWidth);
    reader.Int(display, "display", "window_height", kMinWindowHeight, kMaxWindowHeight, settings.windowHeight);
    reader.Bool(display, "display", "integer_scaling", settings.integerScaling);
    reader.Word(display, "display", "language", kMaxLanguageCode, settings.language);

    const toml::table* sound = reader.Section(*root, "sound");
    reader.Int(sound, "sound", "master_volume", 0, kMaxVolume, settings.masterVolume);
    reader.Int(sound, "sound", "music_volume", 0, kMaxVolume, settings.musicVolume);
    reader.Int(sound, "sound", "effects_volume", 0, kMaxVolume, settings.effectsVolume);
    reader.Bool(sound, "sound", "muted", settings.muted);

    const toml::table* access = reader.Section(*root, "access");
    reader.Bool(access, "access", "safe_palette", settings.safePalette);
    reader.Bool(access, "access", "reduce_flashes", settings.reduceFlashes);
    reader.Bool(access, "access", "toggle_fire", settings.toggleFire);
    reader.Bool(access, "access", "large_text", settings.largeText);

    const toml::table* keys = reader.Section(*root, "keys");
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        reader.Code(keys, "keys", kKeyNames[i], kMinScancode, kMaxScancode, settings.keys[i]);
    }
    // Has to follow the loop, since a clash can involve any two keys, and come before the note is
    // taken, or a reset binding would go unreported and stay wrong in the file.
    ResolveDuplicateKeys(settings, reader);

    error = reader.note();
    return settings;
}

// A missing file gives the defaults and is not created here. A broken one is set aside and a
// repaired one rewritten, so loading can change the folder.
Settings LoadSettings(const std::string& dir) {
    if (dir.empty()) return DefaultSettings();
    try {
        const std::string path = dir + "/" + kFileName;
        std::string error;
        const std::optional<Settings> settings = persist::LoadOrSetAside<Settings>(
            path, DefaultSettings(),
            [](std::string_view text, std::string& why) { return SettingsFromText(text, why); },
            [](const Settings& s) { return SettingsToText(s); }, error);
        // nullopt means the file could be neither used nor moved. Nothing has been reported yet in
        // that case, so the line is written here, and the game runs on defaults.
        if (settings) return *settings;
        persist::Report(path + ": " + error + "; using defaults and leaving the file as it is");
        return DefaultSettings();
    } catch (const std::exception& e) {
        persist::Report(dir + "/" + kFileName + ": " + e.what() + "; using defaults");
        return DefaultSettings();
    }
}

// The order of the checks matters: a file that cannot be read is moved away before the write
// replaces it, and if it cannot be moved the chain stops there and leaves it alone. The first step
// to fail leaves its reason in `error` for the single report below.
bool SaveSettings(const std::string& dir, const Settings& settings) {
    try {
        std::string error;
        const std::string path = dir + "/" + kFileName;
        if (dir.empty()) {
            error = "no folder for settings";
        } else if (!persist::SetAsideUnreadable(path, error)) {
            error = path + ": " + error;
        } else if (persist::MakeDirectories(dir, error) &&
                   persist::WriteFileAtomically(path, SettingsToText(settings), error)) {
            return true;
        }
        persist::Report("settings not saved: " + error);
        return false;
    } catch (const std::exception& e) {
        persist::Report(std::string("settings not saved: ") + e.what());
        return false;
    }
}

void RemoveOrphanedSettingsTemporaries(const std::string& dir) {
    // With no folder there is nothing to sweep, and an empty path must not reach the search.
    if (dir.empty()) return;
    persist::RemoveOrphanedTemporaries(
        dir, [](std::string_view name) { return name == kFileName || name == kBadCopyName; });
}
