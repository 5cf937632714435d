#pragma once

// At start-up, once the kit runs: the glow images; no model is loaded yet.
void LoadStartUpAssets();
// At every game start, after ResetNewGame: the models on the first call,
// and the boss model's scale from BossUnit.scale[0] every time.
void LoadModels();
