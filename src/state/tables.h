#pragma once

// Every game table back to its program-start value (the asset handles
// excepted): a run that starts over, a replay's playback, starts from here.
void ResetAllTables();
