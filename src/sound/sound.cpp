#include "sound/sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "cues/cues.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/stage_script.h"

namespace {

enum class Voice {
    Interface,  // centred, heard through the pause
    Game,       // centred, held by the pause
    World,      // placed by the cue's position, held by the pause
};

// How each cue sounds. The files carry their own loudness, balanced against
// each other; `volume` only trims. A cue waits `cooldown` passes after it
// sounded before it sounds again, so a gun firing every other frame does not
// stack voices; within one pass each cue (and variant) sounds once.
struct CueSound {
    const char* files[4];
    Voice voice;
    int volume;
    int cooldown;
};

constexpr int kMaxFiles = 4;

constexpr std::array<CueSound, kCueCount> kCueSounds = {{
    {{"menu_move"}, Voice::Interface, 255, 0},
    {{"menu_confirm"}, Voice::Interface, 255, 0},
    {{"menu_back"}, Voice::Interface, 255, 0},
    {{"pause"}, Voice::Interface, 255, 0},
    {{"resume"}, Voice::Interface, 255, 0},
    {{"loading_done"}, Voice::Interface, 255, 0},
    // Four pitches taken in turn, at most one every fourth frame.
    {{"gun_1", "gun_2", "gun_3", "gun_4"}, Voice::World, 255, 3},
    {{"gauge_full"}, Voice::Game, 255, 30},
    {{"lock_on"}, Voice::Game, 255, 6},
    {{"charge_ready"}, Voice::World, 255, 4},
    {{"charge_launch"}, Voice::World, 255, 6},
    {{"player_hit"}, Voice::Game, 255, 4},
    {{"player_destroyed"}, Voice::World, 255, 0},
    {{"enemy_hit"}, Voice::World, 255, 2},
    // By the enemy's kind.
    {{"enemy_destroyed_0", "enemy_destroyed_1", "enemy_destroyed_2"}, Voice::World, 255, 2},
    {{"heavy_volley"}, Voice::World, 255, 6},
    {{"boss_flyby"}, Voice::World, 255, 0},
    {{"boss_cannon"}, Voice::World, 255, 4},
    {{"missile_launch"}, Voice::World, 255, 3},
    {{"laser_warning"}, Voice::World, 255, 20},
    {{"beam"}, Voice::World, 255, 0},
    {{"boss_hit"}, Voice::World, 255, 4},
    {{"wreck_explosion"}, Voice::World, 255, 3},
    {{"final_blast"}, Voice::Game, 255, 0},
    {{"bullet_clear"}, Voice::Game, 255, 0},
    {{"stage_clear"}, Voice::Game, 255, 0},
    {{"tally_tick"}, Voice::Interface, 200, 2},
    {{"rank_stamp"}, Voice::Interface, 255, 0},
    {{"title_reveal"}, Voice::Interface, 255, 0},
    {{"failed"}, Voice::Interface, 255, 0},
}};

const CueSound& SoundOf(Cue cue) { return kCueSounds[static_cast<std::size_t>(cue)]; }

struct Piece {
    Music music;
    const char* file;
    bool loop;
    // Fade out of the piece before, then into this one, milliseconds.
    int fadeMs;
};

constexpr Piece kPieces[] = {
    {Music::Title, "music_title", true, 800},
    {Music::Waves, "music_waves", true, 400},
    {Music::Boss, "music_boss", true, 1500},
    {Music::Clear, "music_clear", false, 600},
    {Music::Lost, "music_lost", false, 300},
};
constexpr int kSilenceFadeMs = 800;

// World sounds within this many world units of the eye play at full
// volume; farther ones fall off as the inverse of the distance, down to
// the floor, so the boss far ahead is still heard.
constexpr float kNearDistance = 2500;
constexpr float kFarthestGain = 0.2f;
// The pause keeps a third of the music.
constexpr int kPauseMusicDivisor = 3;

struct State {
    int sounds[kCueCount][kMaxFiles];
    int music[std::size(kPieces)];
    SoundLevels levels;
    // Passes since start-up; the cooldowns count them.
    long pass = 0;
    long lastSounded[kCueCount][kMaxFiles];
    // The next of the gun's pitches.
    int gunTurn = 0;
    int beamVoice = -1;
    Music playing = Music::Silence;
    bool mLatch = false;
    bool paused = false;
};

State state;

void ApplyLevels() {
    const SoundLevels& l = state.levels;
    const int music = state.paused ? l.music / kPauseMusicDivisor : l.music;
    KitSetVolumes(l.master, music, l.effects);
    KitSetMute(l.muted ? 1 : 0);
}

int FileIndex(Cue cue, int variant) {
    if (cue == Cue::GunShot) {
        return state.gunTurn;
    }
    return std::clamp(variant, 0, kMaxFiles - 1);
}

// Volume and pan of a world sound, from where it is drawn on screen and
// how far it is from the eye.
void Place(Vec3 position, int& volume, int& pan) {
    const Vec3 screen = KitWorldToScreen(position);
    // Behind the camera or beyond the far plane the screen x means nothing.
    pan = screen.z > 0 && screen.z < 1 ? static_cast<int>((screen.x - 320) * 255 / 320) : 0;
    pan = std::clamp(pan, -255, 255);
    const float distance = KitLength(SubVec3(position, CameraRig.eye));
    const float gain = distance <= kNearDistance ? 1.0f : std::max(kNearDistance / distance, kFarthestGain);
    volume = static_cast<int>(static_cast<float>(volume) * gain);
}

void HoldBeam(const RaisedCue& cue) {
    int volume = SoundOf(Cue::Beam).volume;
    int pan = 0;
    Place(cue.position, volume, pan);
    if (state.beamVoice < 0) {
        state.beamVoice = KitLoopSound(state.sounds[static_cast<int>(Cue::Beam)][0], volume, pan);
    } else {
        KitSetVoice(state.beamVoice, volume, pan);
    }
}

void StopBeam() {
    KitStopVoice(state.beamVoice);
    state.beamVoice = -1;
}

void Sound(const RaisedCue& cue) {
    const CueSound& sound = SoundOf(cue.cue);
    const int c = static_cast<int>(cue.cue);
    const int file = FileIndex(cue.cue, cue.variant);
    long& last = state.lastSounded[c][cue.cue == Cue::GunShot ? 0 : file];
    // A cue never sounded has last = -1000; a repeat within the same pass
    // is always within the cooldown.
    if (state.pass - last <= sound.cooldown) {
        return;
    }
    last = state.pass;
    const int handle = state.sounds[c][file];
    int volume = sound.volume;
    int pan = 0;
    switch (sound.voice) {
    case Voice::Interface:
        KitPlayUiSound(handle, volume);
        break;
    case Voice::Game:
        KitPlaySound(handle, volume, 0);
        break;
    case Voice::World:
        if (cue.placed) {
            Place(cue.position, volume, pan);
        }
        KitPlaySound(handle, volume, pan);
        break;
    }
    if (cue.cue == Cue::GunShot) {
        state.gunTurn = (state.gunTurn + 1) % kMaxFiles;
    }
}

void FollowMusic(Music music) {
    if (music == Music::Keep || music == state.playing) {
        return;
    }
    state.playing = music;
    for (std::size_t i = 0; i < std::size(kPieces); ++i) {
        if (kPieces[i].music == music) {
            KitPlayMusic(state.music[i], kPieces[i].loop ? 1 : 0, kPieces[i].fadeMs);
            return;
        }
    }
    KitPlayMusic(-1, 0, kSilenceFadeMs);
}

}  // namespace

void LoadSounds() {
    const SoundLevels levels = state.levels;
    state = State{};
    state.levels = levels;
    for (auto& row : state.lastSounded) {
        std::fill(std::begin(row), std::end(row), -1000L);
    }
    for (int c = 0; c < kCueCount; ++c) {
        for (int f = 0; f < kMaxFiles; ++f) {
            const char* file = kCueSounds[static_cast<std::size_t>(c)].files[f];
            state.sounds[c][f] = file == nullptr ? -1 : KitLoadSound((std::string("media\\") + file + ".wav").c_str());
        }
    }
    for (std::size_t i = 0; i < std::size(kPieces); ++i) {
        state.music[i] = KitLoadMusic((std::string("media\\") + kPieces[i].file + ".ogg").c_str());
    }
    ApplyLevels();
}

void SetSoundLevels(const SoundLevels& levels) {
    state.levels = levels;
    ApplyLevels();
}

SoundLevels CurrentSoundLevels() { return state.levels; }

void ToggleMute() {
    state.levels.muted = !state.levels.muted;
    ApplyLevels();
}

void UpdateSound(Music music) {
    ++state.pass;
    const bool m = KitKeyDown(KitKey::M) != 0;
    if (m && !state.mLatch) {
        ToggleMute();
    }
    state.mLatch = m;

    bool beam = false;
    for (const RaisedCue& cue : TakeCues()) {
        if (cue.cue == Cue::Beam) {
            HoldBeam(cue);
            beam = true;
        } else {
            Sound(cue);
        }
    }
    if (!beam && state.beamVoice >= 0) {
        StopBeam();
    }
    FollowMusic(music);
}

Music MusicOfPlay() {
    if (PlayerShip.hitPoints <= 0) {
        return Music::Lost;
    }
    if (GameSession.phase >= kEndingPhase) {
        return Music::Clear;
    }
    return GameSession.phase >= kBossEntryPhase ? Music::Boss : Music::Waves;
}

void PauseSound() {
    state.paused = true;
    StopBeam();
    KitPauseSounds(1);
    KitPlayUiSound(state.sounds[static_cast<int>(Cue::Pause)][0], SoundOf(Cue::Pause).volume);
    ApplyLevels();
}

void ResumeSound() {
    state.paused = false;
    KitPlayUiSound(state.sounds[static_cast<int>(Cue::Resume)][0], SoundOf(Cue::Resume).volume);
    KitPauseSounds(0);
    ApplyLevels();
}
