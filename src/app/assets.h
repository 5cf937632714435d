#pragma once

// Glow images loaded at start-up; -1 where a file failed to load, which
// draws nothing.
extern int circleGImage;   // soft large glow
extern int circleGSImage;  // small bright glow
extern int circleG2Image;  // flare

void LoadGlowImages();
