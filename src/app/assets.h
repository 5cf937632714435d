#pragma once

// At start-up, once the kit runs: the glow images; no model is loaded yet.
void LoadStartUpAssets();
// At every game start, after ResetNewGame: the models on the first call,
// and the boss model's scale from BossUnit.scale[0] every time.
void LoadModels();
// False once an image or a model the game is drawn with was found missing
// or broken: a game (or a replay) would fly unseen fighters, so none starts.
bool GameCanBeDrawn();
