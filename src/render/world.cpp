#include "render/world.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "effects/particles.h"
#include "math/trig.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/hazard_palette.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/slot_runs.h"

namespace {

constexpr int kStars = 500;
// The stars lie on a sphere of this radius (the far plane's distance)
// around kSkyCentre, world units.
constexpr float kSkyRadius = 30000;
constexpr Vec3 kSkyCentre = {0, 10000, 0};

// Exhaust puffs per engine; each puff is a flame, a glow and smoke.
constexpr int kPuffs = 15;

// Billboards turned at random take 0..32768 radians.
constexpr int kAnyAngle = 32768;

float Radians(double degrees) { return static_cast<float>(degrees * kGamePi / 180); }

void SetTint(Rgb c) { KitSetTint(c.r, c.g, c.b); }

void Glow(Vec3 at, float size, float angleRadians, int image) {
    KitDrawBillboard(at.x, at.y, at.z, 0.5f, 0.5f, size, angleRadians, image, 0, 0);
}

float RandomAngle() { return static_cast<float>(KitRandom(kAnyAngle)); }

void DrawPlacedModel(int model, Vec3 position, Vec3 zAxis, Vec3 yAxis, float rollDegrees) {
    KitSetModelPosition(model, position);
    KitSetModelRotation(model, zAxis, yAxis, Radians(rollDegrees));
    KitDrawModel(model);
}

constexpr Vec3 kWorldUp = {0, 1, 0};

void DrawFighter() {
    const PlayerShipTable& ship = PlayerShip;
    DrawPlacedModel(fighterModel, ship.position, ship.forward, ship.up, ship.roll);
}

// Two glows on the pods of kind 1, 45 units either side of a point above
// and ahead of the centre.
void DrawEngineGlows(int slot) {
    const EnemyTable& e = Enemy;
    const Vec3 forward = e.forward[slot];
    const Vec3 centre = AddVec3(AddVec3(e.position[slot], ScaleVec3(e.up[slot], 25)), ScaleVec3(forward, 90));
    // The forward components reversed: sideways only while the enemy flies
    // along z.
    const Vec3 side = ScaleVec3(MakeVec3(forward.z, forward.y, forward.x), 45);
    KitSetBlend(kKitBlendAdditive, 255);
    KitSetTint(255, 255, 255);
    Glow(AddVec3(centre, side), 30, 0, circleGImage);
    Glow(SubVec3(centre, side), 30, 0, circleGImage);
}

// Enemy and boss models are drawn like the fighter, opaque with the warm
// tint; each sets that state, since a kind-1 enemy's engine glows leave
// additive white behind and would turn every later model into a ghost.
void SetModelState() {
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 200);
}

void DrawEnemies() {
    const EnemyTable& e = Enemy;
    for (int slot = 0; slot < EnemyTable::kSlots; ++slot) {
        if (e.hitPoints[slot] <= 0) {
            continue;
        }
        const int kind = e.kind[slot];
        if (kind >= 0 && kind < EnemyTable::kKinds) {
            SetModelState();
            DrawPlacedModel(enemyModels[kind], e.position[slot], e.forward[slot], kWorldUp, e.roll[slot]);
        }
        if (kind == 1) {
            DrawEngineGlows(slot);
        }
    }
}

void DrawBossUnits() {
    const BossUnitTable& b = BossUnit;
    for (int unit = 0; unit < BossUnitTable::kUnits; ++unit) {
        if (b.state[unit] != 0) {
            SetModelState();
            DrawPlacedModel(bossModels[b.modelIndex[unit]], b.position[unit], b.forward[unit], kWorldUp, b.roll[unit]);
        }
    }
}

// Four glows trailing a gun shot by tenths of a frame's flight, fading from
// yellow white to dark amber (the kit clamps the first red and green).
void DrawGunShot(int slot) {
    const PlayerShotTable& s = PlayerShot;
    const float speed = s.speedByType[0];
    KitSetBlend(kKitBlendAdditive, 255);
    for (int k = 0; k < 4; ++k) {
        KitSetTint((5 - k) * 255 / 4 + 2, (5 - k) * 255 / 4 + 1, (4 - k) * 100 / 4);
        const Vec3 at = SubVec3(s.position[slot], ScaleVec3(s.direction[slot], static_cast<float>(k + 1) * speed / 10));
        Glow(at, 24, RandomAngle(), circleGSImage);
    }
}

// A square in the lock-on colour round a charge shot's target, shrinking 5
// pixels a frame from a half-size of 65 to 20 while the held shot's life
// runs down to the in-flight lifetime. Drawn at strength 0 once an enemy
// target is dead.
void DrawTargetFrame(int slot) {
    const PlayerShotTable& s = PlayerShot;
    const int target = s.target[slot];
    if (target < 0) {
        return;
    }
    KitSetBlend(kKitBlendAdditive, 200);
    const bool onEnemy = target < EnemyTable::kSlots;
    const Vec3 p = KitWorldToScreen(onEnemy ? Enemy.position[target] : BossUnit.position[target - EnemyTable::kSlots]);
    if (onEnemy && Enemy.hitPoints[target] <= 0) {
        KitSetBlend(kKitBlendAdditive, 0);
    }
    KitSetTint(255, 255, 255);
    const int flightLife = s.lifetimeByType[3];
    const auto e = static_cast<float>(s.life[slot] > flightLife ? (s.life[slot] - flightLife) * 5 : 0);
    const Rgb c = ShownPalette().lockOn;
    KitDrawRect(static_cast<int>(p.x - 20 - e), static_cast<int>(p.y - 20 - e), static_cast<int>(p.x + 20 + e),
                static_cast<int>(p.y + 20 + e), KitRGB(c.r, c.g, c.b), 0);
}

void DrawPlayerShots() {
    const PlayerShotTable& s = PlayerShot;
    KitSetDepthTest(1);
    KitSetSampling(0);
    for (int slot = 0; slot < PlayerShotTable::kSlots; ++slot) {
        if (s.life[slot] <= 0) {
            continue;
        }
        if (s.type[slot] == 0) {
            DrawGunShot(slot);
        } else if (s.type[slot] == 2 || s.type[slot] == 3) {
            DrawTargetFrame(slot);
        }
    }
}

// muzzleFlash counts frames since the muzzle fired: the flash grows and
// fades to nothing at 7 frames; from 10 no billboard is drawn at all.
void DrawMuzzleFlashes() {
    const PlayerShipTable& ship = PlayerShip;
    KitSetTint(255, 255, 255);
    KitSetSampling(1);
    for (int m = 0; m < 2; ++m) {
        const int f = ship.muzzleFlash[m];
        KitSetBlend(kKitBlendAdditive, FlashStrength(255 - 40 * f));
        if (f < 10) {
            Glow(ship.gunMuzzles[m], static_cast<float>(10 * f + 5), 0, circleG2Image);
        }
    }
}

void Puff(int blend, Rgb tint, Vec3 at, float size) {
    KitSetBlend(kKitBlendAdditive, blend);
    SetTint(tint);
    Glow(at, size, 0, circleGSImage);
}

// Puffs sliding back from 50 units behind each engine; their phases depend
// only on frameCounter (flame and glow cycle every 105 frames, smoke every
// 300), and the generator is reseeded with it, so the same frame and pose
// give the same exhaust.
void DrawExhaust() {
    const PlayerShipTable& ship = PlayerShip;
    const std::uint32_t frame = GameSession.frameCounter;
    KitSeedRandom(frame);
    KitSetSampling(0);
    for (const int side : {-1, 1}) {
        const auto sideF = static_cast<float>(side);
        const Vec3 offset = VecFromAngles(ship.yaw + 90 * sideF, -ship.roll * sideF - 90, 65);
        const Vec3 base = AddVec3(SubVec3(ship.position, ScaleVec3(ship.forward, 45)), offset);
        for (int k = 0; k < kPuffs; ++k) {
            const float r = RandomAngle();
            const auto k32 = static_cast<std::uint32_t>(k);
            const float t1 = static_cast<float>((frame / 7 + k32) % kPuffs) / kPuffs;
            const float t2 = static_cast<float>((frame / 20 + k32) % kPuffs) / kPuffs;
            const auto sinR = static_cast<float>(Sine(r));
            const auto cosR = static_cast<float>(Cosine(r));
            const auto around = [&](float spread, float back) {
                return MakeVec3(base.x + sinR * spread, base.y + cosR * spread, base.z - back - 50);
            };
            Puff(static_cast<int>((1 - t1) * 255), {64, 128, 255}, around(t1 * 7, 120 * t1), 2 * (5 * (1 - t1) + 10));
            Puff(static_cast<int>((1 - t1) * 48), {255, 192, 32}, around(t1 * 7, 160 * t1), 2 * (20 * t1 + 20));
            Puff(static_cast<int>((1 - t2) * 50), {255, 255, 255}, around(t2 * 42, 200 * t2 * t2), 2 * (50 * t2));
        }
    }
}

// A head glow on the bullet and two smaller ones half a frame's and a whole
// frame's travel behind.
void DrawStraightBullet(int slot, Rgb tint) {
    const EnemyBulletTable& b = EnemyBullet;
    KitSetBlend(kKitBlendAdditive, 255);
    SetTint(tint);
    for (int k = 0; k < 3; ++k) {
        const Vec3 at =
            SubVec3(b.position[slot], ScaleVec3(b.direction[slot], static_cast<float>(k) * b.speed[slot] / 2));
        Glow(at, (b.size[slot] + 20) / 3 * static_cast<float>(3 - k), RandomAngle(), circleGSImage);
    }
}

// The homing missile: a spinning core and five sparks scattered round it
// afresh every frame.
void DrawMissile(int slot) {
    const EnemyBulletTable& b = EnemyBullet;
    const HazardPalette& palette = ShownPalette();
    KitSetBlend(kKitBlendAdditive, 255);
    SetTint(palette.missileCore);
    Glow(b.position[slot], b.size[slot] + 20, Radians(static_cast<double>(GameSession.frameCounter * 5U)),
         circleGSImage);
    SetTint(palette.missileSparks);
    for (int spark = 0; spark < 5; ++spark) {
        const int distance = KitRandom(10) + 5;
        const int polar = KitRandom(359);
        const int yaw = KitRandom(359);
        const Vec3 at = AddVec3(b.position[slot], VecFromAngles(static_cast<float>(yaw), static_cast<float>(polar),
                                                                static_cast<float>(distance)));
        const float angle = RandomAngle();
        const auto size = static_cast<float>(KitRandom(20) + 10);
        Glow(at, size, angle, circleGSImage);
    }
}

static_assert(EnemyBulletTable::kSlots % kSlotRun == 0);

void DrawEnemyBullets() {
    const EnemyBulletTable& b = EnemyBullet;
    // Set once the first live bullet is found; with none, the state is left
    // as it was.
    bool stateSet = false;
    for (int first = 0; first < EnemyBulletTable::kSlots; first += kSlotRun) {
        if (!AnyLiveInRun(b.alive + first)) {
            continue;
        }
        for (int slot = first; slot < first + kSlotRun; ++slot) {
            if (b.alive[slot] <= 0) {
                continue;
            }
            if (!stateSet) {
                KitSetDepthTest(1);
                KitSetSampling(0);
                stateSet = true;
            }
            const int kind = b.kind[slot];
            if (kind >= 0 && kind < 3) {
                DrawStraightBullet(slot, ShownPalette().straightBullets[kind]);
            } else if (kind == 3) {
                DrawMissile(slot);
            }
        }
    }
}

// The same 500 points in every frame, placed by the generator seeded with 0
// (a polar angle, then a heading, each 0..32768 degrees); only the sky
// camera moves them on the screen.
struct Starfield {
    std::array<Vec3, kStars> points;
    // The generator's state once they are drawn.
    std::uint64_t generatorAfter;
};

Starfield MakeStarfield() {
    const std::uint64_t before = KitRandomState();
    KitSeedRandom(0);
    Starfield sky{};
    for (Vec3& p : sky.points) {
        const int polar = KitRandom(32768);
        const int yaw = KitRandom(32768);
        p = AddVec3(VecFromAngles(static_cast<float>(yaw), static_cast<float>(polar), kSkyRadius), kSkyCentre);
    }
    sky.generatorAfter = KitRandomState();
    KitSetRandomState(before);
    return sky;
}

// Made before main, once: the generator is plain state that needs no
// KitInit, and nothing records kit operations yet.
const Starfield kStarfield = MakeStarfield();

}  // namespace

void DrawSky() {
    if (GameSession.stage != 1) {
        return;
    }
    KitSetDepthTest(1);
    KitSetBlend(kKitBlendAdditive, 255);
    KitSetSampling(0);
    KitSetTint(255, 255, 200);
    // The generator is left exactly where drawing the stars afresh from seed
    // 0 would leave it.
    KitSetRandomState(kStarfield.generatorAfter);
    KitDrawPoints(kStarfield.points.data(), kStars, KitRGB(255, 255, 200));
    KitSetBlend(kKitBlendOpaque, 255);
}

void DrawWorld() {
    KitSetDepthTest(1);
    const bool flying = PlayerShip.hitPoints > 0;
    if (flying) {
        DrawFighter();
    }
    DrawEnemies();
    DrawBossUnits();
    DrawPlayerShots();
    DrawMuzzleFlashes();
    UpdateAndDrawParticles();
    if (flying) {
        DrawExhaust();
    }
    DrawEnemyBullets();
}
