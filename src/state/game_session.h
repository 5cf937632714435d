#pragma once

#include <cstdint>

// The game-wide variables every module reads. Default values are those at
// program start.
struct GameSessionTable {
    // Stage in progress; 0 = none: the next pass runs the front end.
    std::uint16_t stage = 0;
    // 0 Easy, 1 Normal, 2 Hard.
    std::uint16_t difficulty = 1;
    // Frames since the stage began.
    std::int32_t stageFrames = 0;
    // Frames since the current stage-script phase began; the front end's
    // result screens reuse it as their animation clock (1000 = complete).
    std::uint32_t phaseFrames = 0;
    // Negative while the how-to-play sequence runs (-1 .. -8, one page
    // each); the stage script's own phases run from 0.
    std::int32_t phase = 0;
    // Four flags the how-to-play sequence sets and clears: which keys have
    // been tried on the current page, whether its target has been spawned,
    // and on the enemies-fire page the target's Enemy slot. All 0 whenever a
    // page begins; 0 at program start.
    std::int32_t tutorialFlags[4] = {};
    // +1 at the end of every pass of the main loop and of the front end;
    // wraps as an unsigned 32-bit count.
    std::uint32_t frameCounter = 0;
    // KitNowMs at the end of the previous drawn frame.
    std::uint32_t lastFrameMs = 0;
    // 1000 over the milliseconds between the last two drawn frames.
    float measuredFps = 0.0f;
    // Hidden choice of the front end's mode screen: 0 = confirming the
    // difficulty starts the stage, 1 = it opens the stage menu.
    std::int32_t startMode = 0;
    // Key latches: 1 from the pass in which the key was found pressed until
    // it is seen released, so "down with latch 0" means newly pressed.
    std::int32_t upLatch = 0;
    std::int32_t downLatch = 0;
    std::int32_t zLatch = 0;
    std::int32_t xLatch = 0;
    std::int32_t spaceLatch = 0;
    // 1 from the frame Space was pressed until the pause ends.
    std::int32_t paused = 0;
    // Trailing width of the player's hit-point bar, pixels.
    std::int32_t hpBarWidth = 0;
    // Brightness of the full-screen fade box; 255 = no box, 0 = black.
    std::int32_t fadeLevel = 255;
    // Factors on the 2D coordinates of the HUD and the fade box.
    float screenScaleX = 1.0f;
    float screenScaleY = 1.0f;
    // World units ahead of the ship at which the reticle is projected.
    float reticleDistance = 1500.0f;
};

extern GameSessionTable GameSession;
