#pragma once

// The sound's state in the picture's bottom right corner, over every
// screen: a small grey mark while muted and, for a moment after each change
// (M, or the options' row), which way it went, brighter.
void DrawSoundMark(bool muted, bool justChanged);
