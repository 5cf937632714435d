#pragma once

// Asset handles; -1 where a file failed to load (or is not loaded yet),
// which draws nothing.

// Glow images, loaded at start-up.
extern int circleGImage;   // soft large glow
extern int circleGSImage;  // small bright glow
extern int circleG2Image;  // flare

// Models, loaded when the first game starts and kept for later games.
extern int fighterModel;
extern int enemyModels[3];  // one per small-enemy kind
extern int bossModels[10];  // by BossUnit.modelIndex; only [0] is loaded
