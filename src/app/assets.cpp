#include "app/assets.h"

#include "platform/kit.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"

namespace {

// Models live as long as the kit; loading them for every game would only
// pile up copies.
bool modelsLoaded = false;

}  // namespace

void LoadStartUpAssets() {
    circleGImage = KitLoadImage("media\\circle_g.bmp", 0);
    circleGSImage = KitLoadImage("media\\circle_g_s.bmp", 0);
    circleG2Image = KitLoadImage("media\\circle_g2.bmp", 0);
    modelsLoaded = false;
}

void LoadModels() {
    if (!modelsLoaded) {
        fighterModel = KitLoadModel("media\\fighter1.mqo");
        enemyModels[0] = KitLoadModel("media\\enemy1.mqo");
        enemyModels[1] = KitLoadModel("media\\enemy2.mqo");
        enemyModels[2] = KitLoadModel("media\\enemy3.mqo");
        bossModels[0] = KitLoadModel("media\\boss1.mqo");
        modelsLoaded = true;
    }
    const float s = BossUnit.scale[0];
    KitSetModelScale(bossModels[0], MakeVec3(s, s, s));
}
