#include "app/assets.h"

#include "platform/kit.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"

namespace {

// In the order they load: the fighter, the three enemy kinds, the boss.
constexpr const char* kModelFiles[] = {"media\\fighter1.mqo", "media\\enemy1.mqo", "media\\enemy2.mqo",
                                       "media\\enemy3.mqo", "media\\boss1.mqo"};

// Models live as long as the kit; loading them for every game would only
// pile up copies.
bool modelsLoaded = false;
bool drawable = true;

}  // namespace

void LoadStartUpAssets() {
    circleGImage = KitLoadImage("media\\circle_g.bmp", 0);
    circleGSImage = KitLoadImage("media\\circle_g_s.bmp", 0);
    circleG2Image = KitLoadImage("media\\circle_g2.bmp", 0);
    drawable = circleGImage != -1 && circleGSImage != -1 && circleG2Image != -1;
    // The models load with the first game, but a missing one is worth
    // telling on the title already rather than as an invisible fighter.
    for (const char* model : kModelFiles) {
        drawable = KitCheckMedia(model) == 1 && drawable;
    }
    modelsLoaded = false;
}

void LoadModels() {
    if (!modelsLoaded) {
        fighterModel = KitLoadModel(kModelFiles[0]);
        enemyModels[0] = KitLoadModel(kModelFiles[1]);
        enemyModels[1] = KitLoadModel(kModelFiles[2]);
        enemyModels[2] = KitLoadModel(kModelFiles[3]);
        bossModels[0] = KitLoadModel(kModelFiles[4]);
        modelsLoaded = true;
        drawable = drawable && fighterModel != -1 && enemyModels[0] != -1 && enemyModels[1] != -1 &&
                   enemyModels[2] != -1 && bossModels[0] != -1;
    }
    const float s = BossUnit.scale[0];
    KitSetModelScale(bossModels[0], MakeVec3(s, s, s));
}

bool GameCanBeDrawn() { return drawable; }
