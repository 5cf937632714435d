#pragma once

// The 3D part of a drawn frame of play.

// The fixed starfield, through the sky camera, while stage 1 is in
// progress; otherwise nothing, and the render state is left as it was.
void DrawSky();
// Through the main camera, right after DrawSky: the fighter, enemies, boss,
// shots and charge-shot target frames, muzzle flashes, particles (which this
// ages by one frame), the fighter's exhaust and the enemy bullets. Each step
// sets only the render state it needs and inherits the rest, the first from
// DrawSky.
void DrawWorld();
