#pragma once

#include "state/view_options.h"

// A colour as the kit's tints and KitRGB take it, 0..255 a channel.
struct Rgb {
    int r;
    int g;
    int b;
};

// The colours of what the player must tell apart at a glance: the enemies'
// bullets, the marks of a lock-on and the warning of the boss's laser.
struct HazardPalette {
    // Tints of the straight bullets by EnemyBullet kind 0..2. Kind 0 is
    // also the damaging core of the boss's laser, whose beam segments take
    // the same tint.
    Rgb straightBullets[3];
    // Kind 3, the homing missile: its spinning core and its sparks.
    Rgb missileCore;
    Rgb missileSparks;
    // The reticle, its lock-on brackets and the frames round charge-shot
    // targets.
    Rgb lockOn;
    // True: the reticle is drawn in the tint the world left, so that a red
    // bullet drawn last darkens it. False: in its own colour.
    bool reticleInWorldTint;
    // The laser's target mark until 60 frames are left, and the colour it
    // has faded to by its last frame.
    Rgb warning;
    Rgb warningDue;
};

inline constexpr HazardPalette kStandardPalette = {
    .straightBullets = {{255, 50, 50}, {100, 100, 255}, {0, 255, 0}},
    .missileCore = {255, 50, 0},
    .missileSparks = {255, 150, 0},
    .lockOn = {0, 255, 0},
    .reticleInWorldTint = true,
    .warning = {0, 255, 0},
    .warningDue = {255, 0, 0},
};

// Hues of Okabe and Ito's colour-blind-safe set (Wong 2011) at full
// brightness, some paled, so that the additive glows stay bright on the
// night sky: reddish purple, blue, vermilion, bluish green and sky blue.
// Protanopes and deuteranopes still see lightness and blue against yellow,
// tritanopes lightness and red against green; under each of the three
// every two of these differ in one of those, and none comes near the
// black sky, the stars' and the player's shots' yellow white or the
// explosions' orange. The sky is near black and the scenery warm, so
// the hazards lean to purple, blue and blue-green, which every dichromat
// sees apart from yellow; the one warm bullet (kind 2) is paled to stand
// off the explosions by lightness. Kind 0 stays reddish and kind 1 blue
// for those who see them so, and the warning still reddens as its laser
// comes due. tests/render/hazard_palette_render_test.cpp measures all of
// this in a drawn frame.
inline constexpr HazardPalette kSafePalette = {
    .straightBullets = {{255, 0, 141}, {0, 163, 255}, {255, 155, 77}},
    .missileCore = {115, 255, 217},
    .missileSparks = {115, 255, 217},
    .lockOn = {0, 255, 186},
    .reticleInWorldTint = false,
    .warning = {153, 218, 255},
    .warningDue = {255, 77, 175},
};

// The palette the player chose in the options.
inline const HazardPalette& ShownPalette() { return ViewOptions.safePalette ? kSafePalette : kStandardPalette; }
