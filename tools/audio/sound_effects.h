#pragma once

// The game's sound effects, synthesised. media/<name>.wav is this output,
// committed, so a change here shows up as a change of those files.
//
// Each effect's peak level is baked in for its role (the game plays every
// file at full volume): the machine gun sits far below an explosion.

#include <string>
#include <vector>

#include "tools/audio/synth.h"

struct SoundEffect {
    std::string name;  // the file name without ".wav": "gun_1"
    synth::Samples samples;
};

// Every effect, in a fixed order; the same bits on every run and machine.
std::vector<SoundEffect> BuildSoundEffects();

// The one effect that the game loops: its last sample runs on into its first.
inline constexpr const char* kLoopingEffect = "beam";

// A whole .wav file for `samples`.
std::string EncodeWav(const synth::Samples& samples);
