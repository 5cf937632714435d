#pragma once

// One frame of the how-to-play sequence, run in place of the stage script
// while the phase is negative: -1 the title, -2 moving, -3 slow movement,
// -4 firing, -5 enemies fire, -6 target marks, -7 grazing and the core,
// -8 the goal. It aims the cameras down on the fighter, reads the keys the
// current page asks for into GameSession.tutorialFlags, spawns the firing
// pages' target, and steps on to the next page (phase - 1, phaseFrames 0,
// flags 0) when the page is done; -8 ends in phase 0 with the fighter's hit
// points refilled. The caller adds 1 to phaseFrames afterwards, as for every
// phase. A phase below -8 does nothing.
void RunHowToPlay();
