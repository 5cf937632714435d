#include "frontend/hud.h"

#include <cstddef>
#include <cstdint>

#include "frontend/text_size.h"
#include "lang/language.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/hazard_palette.h"
#include "state/player_ship.h"
#include "state/result_tally.h"

namespace {

// Screen pixels scaled by the session's factors, truncated.
int X(double n) { return static_cast<int>(n * GameSession.screenScaleX); }
int Y(double n) { return static_cast<int>(n * GameSession.screenScaleY); }

KitColor White() { return KitRGB(255, 255, 255); }

// Both bars are 600 pixels long at full hit points. Before any game the
// ship has no hit points to show (maximum 0): an empty bar, not a division
// by zero.
int BarWidth(std::int32_t hitPoints, std::int32_t maxHitPoints) {
    if (maxHitPoints <= 0) {
        return 0;
    }
    return static_cast<int>(hitPoints * 600.0 / maxHitPoints * GameSession.screenScaleX);
}

// Line segments of the reticle, in pixels (scaled by screenScaleX on both
// axes) from the projected aim point.
struct Stroke {
    int x1;
    int y1;
    int x2;
    int y2;
};
constexpr Stroke kCross[] = {{-20, 0, -10, 0}, {20, 0, 10, 0}, {0, -20, 0, -10}, {0, 20, 0, 10}};
// Brackets round the cross while X holds a lock.
constexpr Stroke kBrackets[] = {{-20, -20, -13, -20}, {20, -20, 13, -20},  {-20, 20, -13, 20},
                                {20, 20, 13, 20},     {-20, -20, -20, 20}, {20, -20, 20, 20}};

template <std::size_t N>
void DrawStrokes(const Stroke (&strokes)[N], Vec3 centre, KitColor colour) {
    const float s = GameSession.screenScaleX;
    for (const Stroke& k : strokes) {
        KitDrawLine(static_cast<int>(centre.x + k.x1 * s), static_cast<int>(centre.y + k.y1 * s),
                    static_cast<int>(centre.x + k.x2 * s), static_cast<int>(centre.y + k.y2 * s), colour, 1);
    }
}

// In the lock-on colour, multiplied by the tint the world left where the
// palette says so.
void DrawReticle() {
    const PlayerShipTable& ship = PlayerShip;
    if (ship.position.z < CameraRig.eye.z) {
        return;
    }
    const HazardPalette& palette = ShownPalette();
    KitSetDepthTest(0);
    KitSetBlend(kKitBlendAdditive, 255);
    if (!palette.reticleInWorldTint) {
        KitSetTint(255, 255, 255);
    }
    const KitColor colour = KitRGB(palette.lockOn.r, palette.lockOn.g, palette.lockOn.b);
    const Vec3 aim = KitWorldToScreen(AddVec3(ship.position, ScaleVec3(ship.forward, GameSession.reticleDistance)));
    DrawStrokes(kCross, aim, colour);
    if (KitKeyDown(KitKey::X) != 0) {
        DrawStrokes(kBrackets, aim, colour);
    }
}

// A hit-point bar's look: body, edge and shade colours, and the row of its
// frame's top edge (unscaled; every other row is an offset from it).
struct BarLook {
    KitColor body;
    KitColor edge;
    KitColor shade;
    int top;
};

// The filled part, w pixels from the frame's left edge, bevelled with light
// top, bottom and left edges and a dark shadow at its right end.
void DrawBarBody(const BarLook& look, int w) {
    const int t = look.top;
    KitDrawRect(X(23), Y(t + 4), X(18) + w, Y(t + 17), look.body, 1);
    KitDrawRect(X(22), Y(t + 2), X(20) + w, Y(t + 4), look.edge, 1);
    KitDrawRect(X(22), Y(t + 16), X(20) + w, Y(t + 18), look.edge, 1);
    KitDrawLine(X(22), Y(t + 4), X(22), Y(t + 16), look.edge, 1);
    KitDrawLine(X(23), Y(t + 17), X(23), Y(t + 17), look.shade, 1);
    KitDrawLine(X(19) + w, Y(t + 3), X(19) + w, Y(t + 18), look.edge, 1);
    KitDrawLine(X(18) + w, Y(t + 3), X(18) + w, Y(t + 18), look.shade, 1);
}

// Bar, lagging segment and frame, opaque in white tint; then the lagging
// width closes a third of its gap to w (truncated), snapping onto w from 1
// or 2 pixels above it.
void DrawHitPointBar(const BarLook& look, int w, bool withBody, std::int32_t& laggingWidth) {
    const int t = look.top;
    KitSetTint(255, 255, 255);
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetFontSize(X(TextSize(13)));
    if (withBody) {
        DrawBarBody(look, w);
    }
    KitDrawRect(X(20) + w, Y(t + 1), X(20) + laggingWidth, Y(t + 18), White(), 1);
    KitDrawRect(X(20), Y(t), X(620), Y(t + 20), White(), 0);
    KitDrawRect(X(21), Y(t + 1), X(619), Y(t + 19), White(), 0);
    laggingWidth -= (laggingWidth - w) / 3;
    if (laggingWidth - w == 1 || laggingWidth - w == 2) {
        laggingWidth = w;
    }
}

// A band of additive white columns `bandWidth` pixels wide whose left end
// lies `phase` - `bandWidth` pixels right of the bar's left end, brightest
// (200) in its middle and fading to 0 at both ends; columns right of
// `limit` are not drawn. Leaves the blend at the last column's strength.
void DrawHighlight(int bandWidth, int phase, int limit, int y1, int y2) {
    const int h = (bandWidth - 1) / 2;
    const int start = static_cast<int>(static_cast<float>(phase) * GameSession.screenScaleX - bandWidth);
    for (int x = start; x - start < bandWidth && x <= limit; ++x) {
        const int k = x - start;
        KitSetBlend(kKitBlendAdditive, (k <= h + 1 ? k : 2 * h - k + 2) * 200 / (h + 1));
        if (x > 1) {
            const int column = static_cast<int>(20 * GameSession.screenScaleX + static_cast<float>(x));
            KitDrawLine(column, y1, column, y2, White(), 1);
        }
    }
}

constexpr int kPlayerBarTop = 450;
constexpr int kBossBarTop = 20;

void DrawPlayerBar() {
    const PlayerShipTable& ship = PlayerShip;
    const BarLook look = {KitRGB(0, 0, 255), KitRGB(150, 150, 255), KitRGB(100, 100, 255), kPlayerBarTop};
    const int w = BarWidth(ship.hitPoints, ship.maxHitPoints);
    DrawHitPointBar(look, w, ship.hitPoints > 0, GameSession.hpBarWidth);
    if (ship.hitPoints > 0) {
        KitDrawTextF(X(23), Y(kPlayerBarTop + 2), White(), "%4d/%4d", ship.hitPoints, ship.maxHitPoints);
    }
    DrawHighlight(X(101), static_cast<int>(GameSession.frameCounter % 60) * 30, w, Y(kPlayerBarTop + 2),
                  Y(kPlayerBarTop + 18));
}

// Ten 20-pixel segments of 100 gauge points each, the part of the segment
// being filled in dark blue. The filled boxes are opaque: in the blend the
// bar's highlight leaves they would fade out while its band crosses the bar.
void DrawChargeGauge() {
    const int gauge = PlayerShip.chargeGauge;
    const int full = gauge / 100;
    KitSetBlend(kKitBlendOpaque, 255);
    KitDrawRect(X(20), Y(430), X(full * 20 + 20), Y(445), KitRGB(50, 50, 255), 1);
    KitDrawRect(X(full * 20 + 20), Y(430), X(gauge / 5 + 20), Y(445), KitRGB(0, 0, 150), 1);
    DrawHighlight(X(21), static_cast<int>(GameSession.frameCounter % 60) * 5, full * 20, Y(430), Y(445));
    KitSetBlend(kKitBlendOpaque, 255);
    KitDrawRect(X(20), Y(430), X(220), Y(445), White(), 0);
    KitDrawRect(X(21), Y(431), X(219), Y(444), White(), 0);
    for (int i = 1; i <= 9; ++i) {
        KitDrawLine(X(20 * i + 20), Y(431), X(20 * i + 20), Y(444), KitRGB(155, 155, 155), 1);
    }
}

// The score's line, pixels from the top; the boss bonus sits right under it.
constexpr int kScoreTop = 50;

// Under the score, right-aligned with it: the boss bonus with its sign.
void DrawBossBonus() {
    KitSetFontSize(TextSize(24));
    const int scoreWidth = KitTextWidth("Score:000000", 12, 0);
    KitSetFontSize(TextSize(12));
    const int bonusWidth = KitTextWidth("+00000", 6, 0);
    KitDrawTextF(480 + scoreWidth - bonusWidth, kScoreTop + TextSize(24), White(), "%+6d", ResultTally.bossBonus);
}

// Drawn whatever the boss's hit points, also at 0 or below; its highlight
// runs half a period after the player's.
void DrawBossBar() {
    BossUnitTable& boss = BossUnit;
    if (boss.state[0] == 0) {
        return;
    }
    const BarLook look = {KitRGB(255, 0, 0), KitRGB(255, 150, 150), KitRGB(255, 100, 100), kBossBarTop};
    const int w = BarWidth(boss.hitPoints[0], boss.maxHitPoints[0]);
    DrawHitPointBar(look, w, true, boss.barWidth[0]);
    DrawHighlight(X(101), static_cast<int>((GameSession.frameCounter + 30) % 60) * 30, w, Y(kBossBarTop + 2),
                  Y(kBossBarTop + 18));
    KitSetBlend(kKitBlendOpaque, 255);
    DrawBossBonus();
}

void DrawScore() {
    KitSetBlend(kKitBlendAdditive, 255);
    KitSetFontSize(TextSize(24));
    ResultTally.total = ResultTally.killScore + ResultTally.hitScore;
    KitDrawTextF(480, kScoreTop, White(), Tr("Score:%6d"), ResultTally.total);
}

}  // namespace

void DrawHud() {
    DrawReticle();
    DrawPlayerBar();
    DrawChargeGauge();
    DrawBossBar();
    DrawScore();
}
