#pragma once

// One frame of a small enemy's attack program: step attackStep of
// attackProgram fires its pattern's volley whenever attackFrames is a
// multiple of the pattern's period, and the step ends once attackFrames
// reaches its entry of attackLength. Periods, speeds and bullet counts come
// from GameSession.difficulty (0 Easy, 1 Normal, 2 Hard).
//
// Patterns: 0 restarts the program at step 0; 1 aimed shot; 2 string of
// bullets along a jittered aim; 3 straight stream with an aimed shot every 60
// frames; 4 ring ahead; 5 aimed ring; 6 straight shot; 7 jittered aimed
// shot; 8 holds forever; 9 waits out its length; any other number does
// nothing. A program stepped past its tenth entry holds.
//
// Called by the game update for live enemies inside the fighting box, after
// the enemy has moved; the caller then adds 1 to attackFrames.
void UpdateEnemyAttack(int slot);
