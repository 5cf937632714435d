#pragma once

// What the player hears: the effects for each pass's cues, the music of the
// screen or the phase, the pause's hush and the mute key. Sound reads the
// tables but never writes them and never draws from the game's random
// generator, so a game plays alike with sound, without it, and headless.

enum class Music {
    Keep,  // whatever plays, plays on (a sting finishes, then silence)
    Silence,
    Title,
    Waves,
    Boss,
    Clear,
    Lost,
};

// The levels the player has chosen, 0..255, and the mute.
struct SoundLevels {
    int master = 255;
    int music = 170;
    int effects = 255;
    bool muted = false;
};

// At start-up, once the kit runs: every effect and piece of music, and the
// levels set so far.
void LoadSounds();
void SetSoundLevels(const SoundLevels& levels);
SoundLevels CurrentSoundLevels();
void ToggleMute();

// Once per pass, after the frame is drawn (world sounds are placed through
// the camera the world was drawn with): plays the pass's cues, keeps a beam
// humming while it fires, follows `music`, and toggles the mute on a fresh M.
void UpdateSound(Music music);
// What play calls for now: the waves, the boss from its entry on, the clear
// sting from the ending, the loss sting once the fighter is destroyed.
Music MusicOfPlay();

// The pause: a blip, every game sound held, the beam stopped, the music
// lowered; and back.
void PauseSound();
void ResumeSound();
