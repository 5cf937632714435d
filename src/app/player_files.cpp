#include "app/player_files.h"

#include "app/main_loop.h"
#include "app/play_screen.h"
#include "lang/language.h"
#include "persist/paths.h"
#include "platform/kit.h"
#include "replay/replay_store.h"
#include "sound/sound.h"
#include "state/view_options.h"

namespace {

// The files whose saving can fail.
enum class SavedFile { None, Settings, Records, Replay };

struct PlayerFiles {
    bool open = false;
    // As loaded: what the run started from, before the command line.
    Settings loaded;
    // What the run started with, so that only the player's own changes are
    // written back, not the command line's.
    bool startFullscreen = false;
    int startWidth = 0;
    int startHeight = 0;
    SoundLevels startLevels;
    Records records;
    // PlayerFilesProblem's line, and which file it is about: the next save
    // of that file that works takes it away.
    std::string problem;
    SavedFile problemFile = SavedFile::None;
};

PlayerFiles files;

std::string ProblemLine(RecordProblem problem) {
    switch (problem) {
    case RecordProblem::None:
        return {};
    case RecordProblem::NoFolder:
        return Tr("記録を保存できません: 保存先のフォルダがありません");
    case RecordProblem::Unreadable:
        return Tr("記録を保存できません: records.toml を読めません");
    case RecordProblem::NotWritten:
        return Tr("記録を保存できません: records.toml に書き込めません");
    }
    return {};
}

// The line about `file` is `line` from now: set when a save fails, cleared
// when a later one of the same file works.
void NoteSave(SavedFile file, std::string line) {
    if (!line.empty()) {
        files.problem = std::move(line);
        files.problemFile = file;
    } else if (files.problemFile == file) {
        files.problem.clear();
        files.problemFile = SavedFile::None;
    }
}

void SaveSettingsSaying(const Settings& settings) {
    const bool saved = SaveSettings(ConfigDir(), settings);
    NoteSave(SavedFile::Settings, saved ? std::string() : Tr("設定を保存できません: settings.toml に書き込めません"));
    KitFilesChanged();
}

// The choices that change how the game is shown and played by hand, never
// what a step of it does.
void ApplyViewChoices(const Settings& s) {
    ViewOptions.safePalette = s.safePalette;
    ViewOptions.reduceFlashes = s.reduceFlashes;
    ViewOptions.largeText = s.largeText;
    SetFireToggle(s.toggleFire);
}

// The texts' language: `chosen` when the game speaks it, else the first of
// the system's languages that it speaks.
void ApplyLanguage(const std::string& chosen) {
    if (!SetLanguage(chosen)) {
        SetLanguage(ChooseLanguage(KitPreferredLanguages()));
    }
}

}  // namespace

void OpenPlayerFiles(const CommandLine& line) {
    SetStorageRoot(line.configDir);
    RemoveOrphanedSettingsTemporaries(ConfigDir());
    RemoveOrphanedRecordsTemporaries(DataDir());
    RemoveOrphanedReplayTemporaries();
    files = PlayerFiles{};
    files.loaded = LoadSettings(ConfigDir());
    files.records = LoadRecords(DataDir());
    files.open = true;

    const Settings& s = files.loaded;
    files.startFullscreen = line.fullscreen >= 0 ? line.fullscreen == 1 : s.fullscreen;
    files.startWidth = line.scale > 0 ? 640 * line.scale : s.windowWidth;
    files.startHeight = line.scale > 0 ? 480 * line.scale : s.windowHeight;
    KitSetFullscreen(files.startFullscreen ? 1 : 0);
    KitSetWindowSize(files.startWidth, files.startHeight);
    KitSetIntegerScaling(s.integerScaling ? 1 : 0);
    for (std::size_t key = 0; key < s.keys.size(); ++key) {
        KitBindKey(static_cast<KitKey>(key), s.keys[key]);
    }
    files.startLevels = SoundLevels{s.masterVolume, s.musicVolume, s.effectsVolume, s.muted || line.mute};
    SetSoundLevels(files.startLevels);
    ApplyViewChoices(s);
    ApplyLanguage(line.language.empty() ? s.language : line.language);
    // Broken files set aside, stale temporaries removed.
    KitFilesChanged();
}

void NoteWindowOpened() {
    if (files.open) {
        KitGetWindowSize(&files.startWidth, &files.startHeight);
    }
}

void ClosePlayerFiles() {
    if (!files.open) {
        return;
    }
    KeepQuickChanges();
    Settings changed = files.loaded;
    int width = 0;
    int height = 0;
    KitGetWindowSize(&width, &height);
    if (KitFullscreen() == 0 && (width != files.startWidth || height != files.startHeight)) {
        changed.windowWidth = width;
        changed.windowHeight = height;
    }
    const SoundLevels levels = CurrentSoundLevels();
    changed.masterVolume = levels.master;
    changed.musicVolume = levels.music;
    changed.effectsVolume = levels.effects;
    if (!(changed == files.loaded)) {
        SaveSettingsSaying(changed);
    }
    files.open = false;
}

void KeepQuickChanges() {
    if (!files.open) {
        return;
    }
    const bool muted = CurrentSoundLevels().muted;
    const bool fullscreen = KitFullscreen() != 0;
    if (muted == files.startLevels.muted && fullscreen == files.startFullscreen) {
        return;
    }
    // Only what the player changed: the command line's --mute and
    // --fullscreen last for the run alone.
    Settings changed = files.loaded;
    if (muted != files.startLevels.muted) {
        changed.muted = muted;
    }
    if (fullscreen != files.startFullscreen) {
        changed.fullscreen = fullscreen;
    }
    files.startLevels.muted = muted;
    files.startFullscreen = fullscreen;
    if (changed == files.loaded) {
        return;
    }
    files.loaded = changed;
    SaveSettingsSaying(changed);
}

Settings CurrentSettings() {
    Settings s = files.loaded;
    const SoundLevels levels = CurrentSoundLevels();
    s.masterVolume = levels.master;
    s.musicVolume = levels.music;
    s.effectsVolume = levels.effects;
    s.muted = levels.muted;
    s.fullscreen = KitFullscreen() != 0;
    for (std::size_t key = 0; key < s.keys.size(); ++key) {
        s.keys[key] = KitKeyScancode(static_cast<KitKey>(key));
    }
    return s;
}

void ChangeSettings(const Settings& settings) {
    if (settings.fullscreen != (KitFullscreen() != 0)) {
        KitSetFullscreen(settings.fullscreen ? 1 : 0);
    }
    KitSetIntegerScaling(settings.integerScaling ? 1 : 0);
    for (std::size_t key = 0; key < settings.keys.size(); ++key) {
        KitBindKey(static_cast<KitKey>(key), settings.keys[key]);
    }
    SetSoundLevels(SoundLevels{settings.masterVolume, settings.musicVolume, settings.effectsVolume, settings.muted});
    ApplyViewChoices(settings);
    if (settings.language != files.loaded.language) {
        ApplyLanguage(settings.language);
        ShowWindowCaption();
    }
    files.loaded = settings;
    // What the player chose here is what lasts, not the start's state.
    files.startFullscreen = settings.fullscreen;
    files.startLevels = CurrentSoundLevels();
    if (files.open) {
        SaveSettingsSaying(settings);
    }
}

const Records* KeptRecords() { return files.open ? &files.records : nullptr; }

bool KeepResult(int difficulty, const ResultTallyTable& tally, int rankIndex, bool cleared) {
    if (!files.open) {
        return false;
    }
    const ResultEntry entry{tally.total, tally.rating, rankIndex, TodayDate(), cleared};
    const RecordOutcome outcome = AddResult(DataDir(), difficulty, entry);
    KitFilesChanged();
    if (outcome.saved) {
        files.records = outcome.records;
        NoteSave(SavedFile::Records, {});
        return outcome.newBestTotal;
    }
    NoteSave(SavedFile::Records, ProblemLine(outcome.problem));
    // Kept for this run's title, but no record is claimed that the file
    // did not take.
    InsertResult(files.records, difficulty, entry);
    return false;
}

void KeepReplay(const Replay& replay) {
    const bool saved = !SaveReplay(replay).empty();
    NoteSave(SavedFile::Replay, saved ? std::string() : Tr("リプレイを保存できません: replays フォルダに書き込めません"));
    KitFilesChanged();
}

const std::string& PlayerFilesProblem() { return files.problem; }
