#include "effects/particles.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "math/trig.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/asset_handles.h"
#include "state/game_session.h"
#include "state/hazard_palette.h"
#include "state/particle_groups.h"
#include "state/slot_runs.h"
#include "state/view_options.h"

// Out of 255: the most additive strength a flash takes when the player has
// chosen fewer flashes. Sparks, blasts and muzzle flashes appear at full
// strength and fade over their lives; held to this, they light up at under
// two fifths of it and fade as before once below it, so a burst still reads
// but no longer pops. Explosions, whose tint fades instead, keep to it
// throughout.
constexpr int kReducedFlashStrength = 96;

int FlashStrength(int additiveAmount) {
    return ViewOptions.reduceFlashes ? std::min(additiveAmount, kReducedFlashStrength) : additiveAmount;
}

int SpawnParticle(int group, Vec3 position, int life) {
    ParticleGroupsTable& p = ParticleGroups;
    if (p.nextSlot[group] >= ParticleGroupsTable::kSlots) {
        p.nextSlot[group] = 0;
    }
    const int slot = p.nextSlot[group];
    p.position[group][slot] = position;
    p.life[group][slot] = life;
    p.velocity[group][slot] = Vec3{};
    p.nextSlot[group] += 1;
    return slot;
}

namespace {

// Groups 10 to 14 hold particles that nothing draws or ages.
constexpr int kDrawnGroups = 10;

float Sin(double radians) { return static_cast<float>(Sine(radians)); }

float Cos(double radians) { return static_cast<float>(Cosine(radians)); }

float Radians(double degrees) { return static_cast<float>(degrees * kGamePi / 180); }

void SetTint(Rgb c) { KitSetTint(c.r, c.g, c.b); }

void Glow(Vec3 at, float size, float angleRadians, int image) {
    KitDrawBillboard(at.x, at.y, at.z, 0.5f, 0.5f, size, angleRadians, image, 0, 0);
}

// Shared by every spinning particle of a frame: 5 degrees a frame, the
// product wrapping as an unsigned 32-bit count.
float SpinAngle() { return Radians(static_cast<double>(GameSession.frameCounter * 5U)); }

// Blobs flying out from the spawn point. The generator is seeded with the
// slot, so a slot's blobs take the same directions and distances in every
// frame and the pattern only spreads as the particle ages.
struct Burst {
    int blobs;
    // Random part of a blob's distance factor, which is 50..50 + spread.
    int spread;
    // The distance factor's scale is sin(pi * (span - L) * rate / span).
    int span;
    double rate;
    // Tints cycle through the palette, changing every blobsPerTint blobs.
    Rgb palette[3];
    int blobsPerTint;
    // Non-zero: the tint is the palette colour x L / fadeLife, so the
    // blobs darken as the particle ages.
    int fadeLife;
    const int* image;
    int copies;
    float (*size)(int life);
};

// Swells from 10 at L = 20 toward 30.
float SparkSize(int life) { return 20 * (Sin(kGamePi * (life * 0.5 / 20 + 1)) + 1) + 10; }
float ChargeSparkSize(int) { return 20; }
float ExplosionSize(int) { return 100; }
float BlastSize(int) { return 50; }

constexpr Rgb kFireColours[3] = {{255, 128, 64}, {255, 192, 32}, {255, 0, 0}};

constexpr Burst kGunSparks = {.blobs = 3,
                              .spread = 300,
                              .span = 20,
                              .rate = 0.4,
                              .palette = {{255, 255, 0}, {255, 192, 32}, {255, 255, 255}},
                              .blobsPerTint = 1,
                              .fadeLife = 0,
                              .image = &circleGSImage,
                              .copies = 2,
                              .size = SparkSize};
constexpr Burst kExplosion = {.blobs = 30,
                              .spread = 650,
                              .span = 120,
                              .rate = 0.5,
                              .palette = {kFireColours[0], kFireColours[1], kFireColours[2]},
                              .blobsPerTint = 10,
                              .fadeLife = 120,
                              .image = &circleGImage,
                              .copies = 1,
                              .size = ExplosionSize};
constexpr Burst kBlast = {.blobs = 3,
                          .spread = 400,
                          .span = 60,
                          .rate = 0.5,
                          .palette = {kFireColours[0], kFireColours[1], kFireColours[2]},
                          .blobsPerTint = 1,
                          .fadeLife = 0,
                          .image = &circleGImage,
                          .copies = 1,
                          .size = BlastSize};
constexpr Burst kChargeSparks = {.blobs = 18,
                                 .spread = 300,
                                 .span = 20,
                                 .rate = 0.4,
                                 .palette = {{0, 0, 255}, {32, 192, 255}, {255, 255, 255}},
                                 .blobsPerTint = 1,
                                 .fadeLife = 0,
                                 .image = &circleGSImage,
                                 .copies = 2,
                                 .size = ChargeSparkSize};

void DrawBurst(const Burst& burst, int slot, int life, Vec3 origin) {
    KitSeedRandom(static_cast<std::uint32_t>(slot));
    const float reach = Sin(kGamePi * (burst.span - life) * burst.rate / burst.span);
    const float size = burst.size(life);
    for (int blob = 0; blob < burst.blobs; ++blob) {
        if (blob % burst.blobsPerTint == 0) {
            const Rgb c = burst.palette[(blob / burst.blobsPerTint) % 3];
            SetTint(burst.fadeLife == 0
                        ? c
                        : Rgb{c.r * life / burst.fadeLife, c.g * life / burst.fadeLife, c.b * life / burst.fadeLife});
        }
        const float distance = static_cast<float>(KitRandom(burst.spread) + 50) * reach;
        const int polar = KitRandom(359);
        const int yaw = KitRandom(359);
        const Vec3 at = AddVec3(origin, VecFromAngles(static_cast<float>(yaw), static_cast<float>(polar), distance));
        for (int copy = 0; copy < burst.copies; ++copy) {
            Glow(at, size, 0.0f, *burst.image);
        }
    }
}

struct GroupLook;
using DrawParticle = void (*)(const GroupLook& look, int group, int slot, int life);

// How one group draws. `begin` sets the render state the whole group
// shares, once before its slots are visited, whether or not any is live;
// what it sets stays in force for the groups after it.
struct GroupLook {
    void (*begin)();
    DrawParticle draw;
    const Burst* burst;
    // Spinning trails: tint and billboard size per frame of life; 0 takes
    // the particle's own size.
    Rgb tint;
    int sizePerLife;
};

Vec3& PositionOf(int group, int slot) { return ParticleGroups.position[group][slot]; }

void DrawSparks(const GroupLook& look, int group, int slot, int life) {
    KitSetBlend(kKitBlendAdditive, FlashStrength((life + 5) * 255 / 25));
    DrawBurst(*look.burst, slot, life, PositionOf(group, slot));
}

void DrawExplosion(const GroupLook& look, int group, int slot, int life) {
    DrawBurst(*look.burst, slot, life, PositionOf(group, slot));
}

// Grows from 24 to 96 units as it fades.
void DrawMuzzleFlash(const GroupLook&, int group, int slot, int life) {
    KitSetBlend(kKitBlendAdditive, FlashStrength(life * 255 / 10));
    Glow(PositionOf(group, slot), static_cast<float>((13 - life) * 8), 0.0f, circleG2Image);
}

// A flare over the first 20 frames, drawn in whatever tint the previous
// particle left, then the fading burst.
void DrawBlast(const GroupLook& look, int group, int slot, int life) {
    const Vec3 position = PositionOf(group, slot);
    if (life > 40) {
        KitSetBlend(kKitBlendAdditive, FlashStrength((life - 40) * 255 / 20));
        Glow(position, 150 * Sin(kGamePi * (60 - life) * 0.5 / 20), 0.0f, circleG2Image);
    }
    KitSetBlend(kKitBlendAdditive, FlashStrength(life * 255 / 60));
    DrawBurst(*look.burst, slot, life, position);
}

void DrawTrailIn(Rgb tint, const GroupLook& look, int group, int slot, int life) {
    SetTint(tint);
    const int size = look.sizePerLife != 0 ? look.sizePerLife * life : ParticleGroups.size[group][slot];
    Vec3& position = PositionOf(group, slot);
    Glow(position, static_cast<float>(size), SpinAngle(), circleGSImage);
    position = AddVec3(position, ParticleGroups.velocity[group][slot]);
}

void DrawTrail(const GroupLook& look, int group, int slot, int life) { DrawTrailIn(look.tint, look, group, slot, life); }

// The beam carries the laser's damaging core, a kind-0 bullet, and takes
// that bullet's tint.
void DrawBeamSegment(const GroupLook& look, int group, int slot, int life) {
    DrawTrailIn(ShownPalette().straightBullets[0], look, group, slot, life);
}

// Where a laser will cross the fighter's plane: rings on the screen in the
// warning colour until 60 frames are left, then fading linearly to the due
// colour, with a cross that turns 6 degrees a frame until 30 frames are
// left and then stands still.
void DrawTargetMark(const GroupLook&, int group, int slot, int life) {
    const HazardPalette& palette = ShownPalette();
    if (life > 60) {
        SetTint(palette.warning);
    } else {
        const Rgb& from = palette.warning;
        const Rgb& to = palette.warningDue;
        const int left = 60 - life;
        KitSetTint((to.r * left + from.r * life) / 60, (to.g * left + from.g * life) / 60,
                   (to.b * left + from.b * life) / 60);
    }
    const Vec3 screen = KitWorldToScreen(PositionOf(group, slot));
    const int x = static_cast<int>(screen.x);
    const int y = static_cast<int>(screen.y);
    const KitColor white = KitRGB(255, 255, 255);
    for (const int radius : {20, 18, 16}) {
        KitDrawCircle(x, y, radius, white, 0);
    }
    if (life > 30) {
        const double theta = ((life - 30) % 90) * 6 * kGamePi / 180;
        const float c = 25 * Cos(theta);
        const float s = 25 * Sin(theta);
        const auto fx = static_cast<float>(x);
        const auto fy = static_cast<float>(y);
        const auto end = [](float v) { return static_cast<int>(v); };
        KitDrawLine(end(fx + c), end(fy + s), end(fx - c), end(fy - s), white, 1);
        KitDrawLine(end(fx - s), end(fy + c), end(fx + s), end(fy - c), white, 1);
    } else {
        KitDrawLine(x, y - 25, x, y + 25, white, 1);
        KitDrawLine(x - 25, y, x + 25, y, white, 1);
    }
}

void AdditiveFull() { KitSetBlend(kKitBlendAdditive, 255); }
void ExplosionState() { KitSetBlend(kKitBlendAdditive, FlashStrength(255)); }
void WhiteTint() { KitSetTint(255, 255, 255); }
void BlendOff() { KitSetBlend(kKitBlendOpaque, 255); }
// Kept by the groups after it.
void TrailState() {
    KitSetDepthTest(1);
    KitSetBlend(kKitBlendAdditive, 255);
    KitSetSampling(0);
}

constexpr GroupLook kLooks[kDrawnGroups] = {
    {nullptr, DrawSparks, &kGunSparks, {}, 0},             // 0: gun hit sparks
    {ExplosionState, DrawExplosion, &kExplosion, {}, 0},   // 1: explosion
    {WhiteTint, DrawMuzzleFlash, nullptr, {}, 0},          // 2: muzzle flash, cleared bullet
    {nullptr, DrawBlast, &kBlast, {}, 0},                  // 3: hit on the ship, boss wreck
    {TrailState, DrawTrail, nullptr, {255, 50, 50}, 6},    // 4: red trail
    {nullptr, DrawTrail, nullptr, {200, 40, 0}, 2},        // 5: destruction ring, enemy exhaust
    {nullptr, DrawTrail, nullptr, {50, 50, 255}, 2},       // 6: charge-shot glow
    {nullptr, DrawSparks, &kChargeSparks, {}, 0},          // 7: charge-shot sparks
    {BlendOff, DrawTargetMark, nullptr, {}, 0},            // 8: laser target mark
    {AdditiveFull, DrawBeamSegment, nullptr, {}, 0},       // 9: laser beam segment
};

static_assert(ParticleGroupsTable::kSlots % kSlotRun == 0);

}  // namespace

void UpdateAndDrawParticles() {
    ParticleGroupsTable& p = ParticleGroups;
    for (int group = 0; group < kDrawnGroups; ++group) {
        const GroupLook& look = kLooks[group];
        if (look.begin != nullptr) {
            look.begin();
        }
        std::int32_t* lives = p.life[group];
        for (int first = 0; first < ParticleGroupsTable::kSlots; first += kSlotRun) {
            if (!AnyLiveInRun(lives + first)) {
                continue;
            }
            for (int slot = first; slot < first + kSlotRun; ++slot) {
                const int life = lives[slot];
                if (life > 0) {
                    look.draw(look, group, slot, life);
                    lives[slot] = life - 1;
                }
            }
        }
    }
}
