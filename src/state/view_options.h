#pragma once

// How this player wants the game shown, from the options: read by the
// drawing code. Nothing here changes a step of play.
struct ViewOptionsTable {
    // Enemy bullets, lock-on marks and warnings in the colour-blind-safe
    // palette.
    bool safePalette = false;
    // Full-screen flashes dimmed to at most three a second.
    bool reduceFlashes = false;
    // The HUD's and the menus' text one size up.
    bool largeText = false;
};

inline ViewOptionsTable ViewOptions;
