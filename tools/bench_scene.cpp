// The fullest scene the tables hold, drawn and stepped, and the title
// screen. Run with SDL_VIDEODRIVER=offscreen where there is no display.
//
// BM_DrawnFrame: one frame on real OpenGL as the main loop draws it (sky,
// world, HUD, present), ended by reading the target back, which waits for
// the GPU to finish. Its CPU column is the processor time of every thread
// (llvmpipe rasterises on threads of its own), which moves less than the
// real time when other programs share the machine. BM_TitleFrame: the
// title screen as the front end draws it, present and read-back alike.
// BM_GameStep: one pass of the player's logic and the
// same drawing on the headless kit, whose drawing still ages the particles
// and draws from the random generator. The scene: 100 live player shots of
// every type, 1000 enemy bullets of kinds 0 to 3, 100 enemies of the three
// kinds, all 15 x 500 particles live (groups 10 to 14 are never drawn) and
// the boss. The scene is restored before every iteration, untimed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/new_game.h"
#include "frontend/fade_box.h"
#include "frontend/hud.h"
#include "frontend/menu_screens.h"
#include "platform/kit.h"
#include "platform/kit_test.h"
#include "player/player_ship.h"
#include "player/player_weapons.h"
#include "render/world.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"

namespace {

// Each group's longest life at spawn, so that every particle is drawn at
// its largest.
constexpr int kGroupLife[ParticleGroupsTable::kGroups] = {20, 120, 10, 60, 30, 60, 15, 20, 70, 10, 50, 50, 50, 50, 50};

float Spread(int i, int period, float low, float high) {
    return low + (high - low) * static_cast<float>(i % period) / static_cast<float>(period - 1);
}

// Somewhere in the fighting box ahead of the fighter, in view of the chase
// camera.
Vec3 Ahead(int i) {
    return MakeVec3(Spread(i * 7, 31, -1500, 1500), Spread(i * 3, 17, 0, 1000), Spread(i, 97, 800, 6000));
}

void TopUpParticles() {
    ParticleGroupsTable& p = ParticleGroups;
    for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
        for (int slot = 0; slot < ParticleGroupsTable::kSlots; ++slot) {
            p.life[group][slot] = kGroupLife[group];
        }
    }
}

void FillScene() {
    GameSession = GameSessionTable{};
    GameSession.stage = 1;
    GameSession.difficulty = 1;
    GameSession.phase = 3;
    GameSession.frameCounter = 1234;
    ResetNewGame();

    PlayerShip.forward = MakeVec3(0, 0, 1);
    PlayerShip.up = MakeVec3(0, 1, 0);
    PlayerShip.gunMuzzles[0] = MakeVec3(-20, 500, 100);
    PlayerShip.gunMuzzles[1] = MakeVec3(20, 500, 100);
    PlayerShip.muzzleFlash[0] = 0;
    PlayerShip.muzzleFlash[1] = 1;
    PlayerShip.chargeGauge = 350;

    CameraRig.eye = MakeVec3(0, 800, -700);
    CameraRig.forward = VecFromAngles(0, 110, 1);
    CameraRig.up = VecFromAngles(0, 20, 1);
    CameraRig.skyOffset = MakeVec3(0, 500, 1000);
    CameraRig.skyForward = MakeVec3(0, 0, 1);
    CameraRig.skyUp = MakeVec3(0, 1, 0);

    for (int slot = 0; slot < EnemyTable::kSlots; ++slot) {
        Enemy.hitPoints[slot] = 15;
        Enemy.kind[slot] = slot % EnemyTable::kKinds;
        Enemy.position[slot] = Ahead(slot);
        Enemy.forward[slot] = MakeVec3(0, 0, -1);
        Enemy.up[slot] = MakeVec3(0, 1, 0);
    }
    BossUnit.state[0] = 1;
    BossUnit.position[0] = MakeVec3(0, 600, 7000);
    BossUnit.forward[0] = MakeVec3(0, 0, 1);

    // Gun shots, held charge shots and charge shots in flight, each with a
    // live target.
    for (int slot = 0; slot < PlayerShotTable::kSlots; ++slot) {
        const int type = slot % 5 < 3 ? 0 : slot % 5 == 3 ? 2 : 3;
        PlayerShot.type[slot] = type;
        PlayerShot.life[slot] = PlayerShot.lifetimeByType[type];
        PlayerShot.position[slot] = Ahead(slot + 500);
        PlayerShot.direction[slot] = MakeVec3(0, 0, 1);
        PlayerShot.target[slot] = slot % 2 == 0 ? slot : 100;
    }
    for (int slot = 0; slot < EnemyBulletTable::kSlots; ++slot) {
        EnemyBullet.alive[slot] = 1;
        EnemyBullet.kind[slot] = static_cast<std::int16_t>(slot % 4);
        EnemyBullet.position[slot] = Ahead(slot + 1000);
        EnemyBullet.direction[slot] = MakeVec3(0, 0, -1);
        EnemyBullet.speed[slot] = Spread(slot, 7, 20, 40);
        EnemyBullet.size[slot] = Spread(slot, 5, 20, 60);
    }
    for (int group = 0; group < ParticleGroupsTable::kGroups; ++group) {
        for (int slot = 0; slot < ParticleGroupsTable::kSlots; ++slot) {
            const int i = group * ParticleGroupsTable::kSlots + slot;
            ParticleGroups.position[group][slot] = Ahead(i + 3000);
            ParticleGroups.velocity[group][slot] = MakeVec3(0, 0, -2);
            ParticleGroups.size[group][slot] = 40;
        }
    }
    TopUpParticles();
}

// The main loop's drawn frame up to the present: both cameras, sky, world,
// HUD.
void DrawGameFrame() {
    const CameraRigTable& rig = CameraRig;
    KitClearScreen();
    const Vec3 skyEye = AddVec3(rig.skyOffset, rig.eye);
    KitSetCamera(skyEye, AddVec3(skyEye, rig.skyForward), rig.skyUp);
    DrawSky();
    KitSetCamera(rig.eye, AddVec3(rig.forward, rig.eye), rig.up);
    DrawWorld();
    DrawHud();
}

// The kit in the given modes with the game's start-up settings and assets;
// false when it cannot start or the media is missing.
bool StartKit(const KitTestModes& modes) {
    KitTestSetModes(modes);
    if (KitInit() != 0) {
        return false;
    }
    KitSetFontStyle(2);
    KitSetPerspective(1.0471966f);
    KitSetClipRange(300, 30000);
    const std::string media = std::string(MEDIA_ROOT) + "/media/";
    circleGImage = KitLoadImage((media + "circle_g.bmp").c_str(), 0);
    circleGSImage = KitLoadImage((media + "circle_g_s.bmp").c_str(), 0);
    circleG2Image = KitLoadImage((media + "circle_g2.bmp").c_str(), 0);
    fighterModel = KitLoadModel((media + "fighter1.mqo").c_str());
    const char* const enemies[3] = {"enemy1.mqo", "enemy2.mqo", "enemy3.mqo"};
    for (int kind = 0; kind < 3; ++kind) {
        enemyModels[kind] = KitLoadModel((media + enemies[kind]).c_str());
    }
    bossModels[0] = KitLoadModel((media + "boss1.mqo").c_str());
    FillScene();
    KitSetModelScale(bossModels[0], MakeVec3(BossUnit.scale[0], BossUnit.scale[0], BossUnit.scale[0]));
    return modes.nullDisplay ||
           (circleGImage >= 0 && circleGSImage >= 0 && circleG2Image >= 0 && fighterModel >= 0 && bossModels[0] >= 0);
}

void BM_DrawnFrame(benchmark::State& state) {
    if (!StartKit(KitTestModes{false, true, true})) {
        state.SkipWithError("no OpenGL display (try SDL_VIDEODRIVER=offscreen) or no media");
        KitShutdown();
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TopUpParticles();
        state.ResumeTiming();
        DrawGameFrame();
        KitPresent();
        benchmark::DoNotOptimize(KitTestReadPixels());
    }
    state.counters["draw_calls"] = KitTestDrawCalls();
    KitShutdown();
}
BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(3.0);

void BM_TitleFrame(benchmark::State& state) {
    if (!StartKit(KitTestModes{false, true, true})) {
        state.SkipWithError("no OpenGL display (try SDL_VIDEODRIVER=offscreen) or no media");
        KitShutdown();
        return;
    }
    // No game played yet: the title, the prompt and the keys.
    PlayerShot.cursor = -1;
    GameSession.stage = 0;
    for (auto _ : state) {
        KitClearScreen();
        KitSetBlend(kKitBlendOpaque, 255);
        KitSetTint(255, 255, 255);
        KitSetFontStyle(2);
        DrawTitleScreen(nullptr);
        DrawFadeBox();
        KitPresent();
        benchmark::DoNotOptimize(KitTestReadPixels());
        ++GameSession.frameCounter;
    }
    state.counters["draw_calls"] = KitTestDrawCalls();
    KitShutdown();
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(3.0);

void BM_GameStep(benchmark::State& state) {
    if (!StartKit(KitTestHeadless())) {
        state.SkipWithError("the headless kit did not start");
        KitShutdown();
        return;
    }
    for (auto _ : state) {
        // The step spends shots and kills enemies: start each from the
        // full scene.
        state.PauseTiming();
        FillScene();
        state.ResumeTiming();
        MovePlayer();
        UpdatePlayer();
        UpdatePlayerShots();
        DrawGameFrame();
        KitPresent();
    }
    KitShutdown();
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
