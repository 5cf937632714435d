#pragma once

#include <cstdint>

// One frame of the stage on its difficulty (0 Easy, 1 Normal, 2 Hard), the
// same script for all three but for the boss's weapons: the current phase's
// waves, boss and cameras, the boss-bonus countdown and the phase's end
// test. The caller adds 1 to phaseFrames and stageFrames after the rest of
// the world has moved.
void RunStageScript(int difficulty);

// Stores ten values, in order, into a row of a program table; returns 10.
int FillProgram(std::int32_t (&record)[10], const std::int32_t (&values)[10]);
