#pragma once

// Multiplies the whole frame by GameSession.fadeLevel / 255: 255 leaves it
// unchanged, 0 makes it black.
void DrawFadeBox();
