#pragma once

// The rank letter a rating earns: 0 D, 1 C, 2 B, 3 A, 4 S, 5 SS. Each bound
// belongs to the higher letter.
int RankLetterIndex(float rating);

// Once, when the front end is entered after a game: the final score,
// rating and titles.
void TallyResult();
// Screen -3 of the front end, one pass: the tally rows sliding in and
// counting up, the rating and the rank letter. GameSession.phaseFrames is
// its clock, 1000 once the animation is complete.
void DrawTallyScreen();
// Over screen -3 after a game that set the best total on its difficulty:
// "新記録！" beside the total, from the frame the total is shown.
void DrawNewRecordMark();
// Screen -5, one pass: the titles earned, on the same clock.
void DrawTitlesScreen();
