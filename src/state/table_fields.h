#pragma once

// Every table's fields, listed once, in declaration order, with what a new
// game does to each and the values play can give it. A replay's carried
// values and their checks, the simulator's JSON, the state hashes and the
// whole-world snapshot are all walked from these lists, so a field is
// carried, printed and hashed alike. Every byte of a table is one of its
// listed fields: tables.cpp does not compile otherwise.

#include <concepts>
#include <iterator>
#include <type_traits>

#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

// The values play can give each number of a field (each element of an
// array, each coordinate of a vector). A replay comes from outside: a
// carried value beyond these is a broken file, never applied. Indices and
// divisors are held to their tables exactly; counters, scores and world
// positions to bounds no game reaches but that keep every sum and
// conversion made of them inside its type.
struct FieldRange {
    double low;
    double high;
};

// What a new game does to a field decides whether a replay carries it;
// whether the field holds one value a slot decides where the JSON prints it
// (under the table's live slots).
//
// One value for the table, left as it was by a new game: a replay carries it.
struct Carried {
    FieldRange range;
};
// The same, but read from the real clock: a window and the virtual clock
// read different times, and nothing in play steers by it, so the state
// hashes leave it out.
struct ClockReading {
    FieldRange range;
};
// One value for the table, set by every new game.
struct NotCarried {};
// One value a slot, set by the spawn that fills the slot; a new game frees
// every slot.
struct PerSlot {};
// One value a slot that a spawn leaves as it was: the slot's next occupant
// goes on from it, so a replay carries every slot's.
struct CarriedPerSlot {
    FieldRange range;
};

template <typename Use>
inline constexpr bool kFieldUse = std::same_as<Use, Carried> || std::same_as<Use, ClockReading> ||
                                  std::same_as<Use, NotCarried> || std::same_as<Use, PerSlot> ||
                                  std::same_as<Use, CarriedPerSlot>;
template <typename Use>
inline constexpr bool kCarriedUse =
    std::same_as<Use, Carried> || std::same_as<Use, ClockReading> || std::same_as<Use, CarriedPerSlot>;
template <typename Use>
inline constexpr bool kPerSlotUse = std::same_as<Use, PerSlot> || std::same_as<Use, CarriedPerSlot>;

inline constexpr FieldRange kFlagValues{0, 1};
// World units and degrees; a wreck's dive carries the boss some tens of
// thousands of units away.
inline constexpr FieldRange kWorldValues{-1e7, 1e7};
// Frame counts: ten million steps, the longest replay, cannot take one past
// its type from here.
inline constexpr FieldRange kFrameCountValues{0, 1 << 30};
inline constexpr FieldRange kWholeUint32Values{0, 4294967295.0};
inline constexpr FieldRange kWholeInt16Values{-32768, 32767};
inline constexpr FieldRange kTimer16Values{0, 32767};
// Widths of the HUD's bars, pixels; the trailing width eases from below 0
// (a destroyed ship's bar) to the bar's full 600.
inline constexpr FieldRange kBarPixelValues{-4096, 4096};
// Score parts; four of them sum without overflow.
inline constexpr FieldRange kScoreValues{-(1 << 28), 1 << 28};
// Hit points, far above any difficulty's; x 10000 stays an int.
inline constexpr FieldRange kHitPointValues{-(1 << 16), 1 << 16};
// -1 none, an Enemy slot, or 100 + a BossUnit unit.
inline constexpr FieldRange kTargetReferenceValues{-1, EnemyTable::kSlots + BossUnitTable::kUnits - 1};

// `T` is `Table` or a const `Table`: the lists serve readers and writers.
template <typename T, typename Table>
concept TableOf = std::same_as<std::remove_const_t<T>, Table>;

// Each list calls visit(name, field, use) once a field, in declaration
// order.

template <TableOf<GameSessionTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("stage", t.stage, Carried{{0, 1}});
    visit("difficulty", t.difficulty, Carried{{0, 2}});
    visit("stageFrames", t.stageFrames, Carried{kFrameCountValues});
    visit("phaseFrames", t.phaseFrames, Carried{kFrameCountValues});
    visit("phase", t.phase, Carried{{kLastHowToPlayPhase, kEndingPhase}});
    // Tried-key flags, or the enemies-fire page's target slot (-1 none).
    visit("tutorialFlags", t.tutorialFlags, Carried{{-1, EnemyTable::kSlots - 1}});
    visit("frameCounter", t.frameCounter, Carried{kWholeUint32Values});
    visit("lastFrameMs", t.lastFrameMs, ClockReading{kWholeUint32Values});
    // 1000 over at least one millisecond.
    visit("measuredFps", t.measuredFps, ClockReading{{0, 1000}});
    visit("startMode", t.startMode, Carried{kFlagValues});
    visit("upLatch", t.upLatch, Carried{kFlagValues});
    visit("downLatch", t.downLatch, Carried{kFlagValues});
    visit("zLatch", t.zLatch, Carried{kFlagValues});
    visit("xLatch", t.xLatch, Carried{kFlagValues});
    visit("spaceLatch", t.spaceLatch, Carried{kFlagValues});
    visit("paused", t.paused, Carried{kFlagValues});
    visit("hpBarWidth", t.hpBarWidth, Carried{kBarPixelValues});
    visit("fadeLevel", t.fadeLevel, Carried{{0, 255}});
    // Nothing in play changes these three.
    visit("screenScaleX", t.screenScaleX, Carried{{1, 1}});
    visit("screenScaleY", t.screenScaleY, Carried{{1, 1}});
    visit("reticleDistance", t.reticleDistance, Carried{{1500, 1500}});
}

template <TableOf<CameraRigTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("eye", t.eye, Carried{kWorldValues});
    visit("forward", t.forward, Carried{kWorldValues});
    visit("up", t.up, Carried{kWorldValues});
    visit("goalYaw", t.goalYaw, Carried{kWorldValues});
    visit("goalPitch", t.goalPitch, Carried{kWorldValues});
    visit("goalEye", t.goalEye, Carried{kWorldValues});
    visit("goalForward", t.goalForward, Carried{kWorldValues});
    visit("goalUp", t.goalUp, Carried{kWorldValues});
    visit("goalFromAngles", t.goalFromAngles, Carried{kFlagValues});
    visit("skyYaw", t.skyYaw, Carried{kWorldValues});
    visit("skyPitch", t.skyPitch, Carried{kWorldValues});
    visit("skyOffset", t.skyOffset, Carried{kWorldValues});
    visit("skyForward", t.skyForward, Carried{kWorldValues});
    visit("skyUp", t.skyUp, Carried{kWorldValues});
    visit("skyFromAngles", t.skyFromAngles, Carried{kFlagValues});
}

// A new game sets some of the ship's fields, but carrying them all costs
// nothing: they are applied again over the new game's reset.
template <TableOf<PlayerShipTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("position", t.position, Carried{kWorldValues});
    visit("forward", t.forward, Carried{kWorldValues});
    visit("up", t.up, Carried{kWorldValues});
    visit("gunMuzzles", t.gunMuzzles, Carried{kWorldValues});
    visit("yaw", t.yaw, Carried{kWorldValues});
    visit("pitch", t.pitch, Carried{kWorldValues});
    visit("roll", t.roll, Carried{kWorldValues});
    visit("gunSide", t.gunSide, Carried{kFlagValues});
    visit("chargeSide", t.chargeSide, Carried{kFlagValues});
    visit("gunCooldown", t.gunCooldown, Carried{kTimer16Values});
    visit("chargeCooldown", t.chargeCooldown, Carried{kTimer16Values});
    visit("muzzleFlash", t.muzzleFlash, Carried{{0, 10}});
    visit("chargeTarget", t.chargeTarget, Carried{kTargetReferenceValues});
    visit("chargeGauge", t.chargeGauge, Carried{{0, 1000}});
    visit("hitPoints", t.hitPoints, Carried{{-1, kHitPointValues.high}});
    // A divisor of the tally's bonus.
    visit("maxHitPoints", t.maxHitPoints, Carried{{1, kHitPointValues.high}});
    visit("moveStep", t.moveStep, Carried{{10, 20}});
}

template <TableOf<ResultTallyTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("killScore", t.killScore, Carried{kScoreValues});
    visit("hitScore", t.hitScore, Carried{kScoreValues});
    visit("bossBonus", t.bossBonus, Carried{kScoreValues});
    visit("hpBonus", t.hpBonus, Carried{{0, 10000}});
    visit("total", t.total, Carried{{4 * kScoreValues.low, 4 * kScoreValues.high}});
    // The rating's divisor.
    visit("par", t.par, Carried{{1, kScoreValues.high}});
    visit("maxKillScore", t.maxKillScore, Carried{kScoreValues});
    visit("rating", t.rating, Carried{{4 * kScoreValues.low, 4 * kScoreValues.high}});
    // Indices into the tally's title lists.
    visit("rankTitle", t.rankTitle, Carried{{0, 4}});
    visit("hpTitle", t.hpTitle, Carried{{0, 4}});
    visit("killTitle", t.killTitle, Carried{{0, 2}});
    visit("weaponTitle", t.weaponTitle, Carried{{-1, 2}});
}

// Every field holds one value a unit; the JSON prints unit 0's.
template <TableOf<BossUnitTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("state", t.state, Carried{{0, 2}});
    visit("hitPoints", t.hitPoints, Carried{kHitPointValues});
    visit("maxHitPoints", t.maxHitPoints, Carried{{0, kHitPointValues.high}});
    visit("barWidth", t.barWidth, Carried{kBarPixelValues});
    visit("yaw", t.yaw, Carried{kWorldValues});
    visit("pitch", t.pitch, Carried{kWorldValues});
    visit("roll", t.roll, Carried{kWorldValues});
    visit("position", t.position, Carried{kWorldValues});
    visit("forward", t.forward, Carried{kWorldValues});
    visit("modelIndex", t.modelIndex, Carried{{0, std::size(bossModels) - 1}});
    // A side (0 or 1) or a particle slot of the laser's mark.
    visit("work", t.work, Carried{{0, ParticleGroupsTable::kSlots - 1}});
    visit("scale", t.scale, Carried{kWorldValues});
    visit("hitBoxOffset", t.hitBoxOffset, Carried{kWorldValues});
    visit("hitBoxSize", t.hitBoxSize, Carried{kWorldValues});
}

template <TableOf<StageScriptTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("counter", t.counter, Carried{kWholeInt16Values});
    visit("threshold", t.threshold, Carried{kWholeInt16Values});
    visit("scratch", t.scratch, Carried{kWorldValues});
    visit("aimPoint", t.aimPoint, Carried{kWorldValues});
    visit("muzzle", t.muzzle, Carried{kWorldValues});
    visit("orbitPitch", t.orbitPitch, Carried{kWorldValues});
    visit("orbitRadius", t.orbitRadius, Carried{kWorldValues});
}

// An enemy's attack program resumes from the step and frame the slot's last
// occupant reached.
template <TableOf<EnemyTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("hitPoints", t.hitPoints, PerSlot{});
    visit("kind", t.kind, PerSlot{});
    visit("position", t.position, PerSlot{});
    visit("yaw", t.yaw, PerSlot{});
    visit("pitch", t.pitch, PerSlot{});
    visit("roll", t.roll, PerSlot{});
    visit("forward", t.forward, PerSlot{});
    visit("up", t.up, PerSlot{});
    visit("moveProgram", t.moveProgram, PerSlot{});
    visit("moveStep", t.moveStep, PerSlot{});
    visit("moveFrames", t.moveFrames, PerSlot{});
    visit("attackProgram", t.attackProgram, PerSlot{});
    visit("attackLength", t.attackLength, PerSlot{});
    visit("attackStep", t.attackStep, CarriedPerSlot{{0, EnemyTable::kProgramSteps - 1}});
    visit("attackFrames", t.attackFrames, CarriedPerSlot{kFrameCountValues});
    visit("sizeByKind", t.sizeByKind, NotCarried{});
    visit("hitPointsByKind", t.hitPointsByKind, NotCarried{});
    visit("pointsByKind", t.pointsByKind, NotCarried{});
    visit("nextSlot", t.nextSlot, NotCarried{});
}

// A gun shot keeps the target of the charge shot that last had its slot.
template <TableOf<PlayerShotTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("position", t.position, PerSlot{});
    visit("direction", t.direction, PerSlot{});
    visit("life", t.life, PerSlot{});
    visit("type", t.type, PerSlot{});
    visit("target", t.target, CarriedPerSlot{kTargetReferenceValues});
    visit("cursor", t.cursor, NotCarried{});
    visit("speedByType", t.speedByType, NotCarried{});
    visit("lifetimeByType", t.lifetimeByType, NotCarried{});
}

template <TableOf<EnemyBulletTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("kind", t.kind, PerSlot{});
    visit("position", t.position, PerSlot{});
    visit("direction", t.direction, PerSlot{});
    visit("speed", t.speed, PerSlot{});
    visit("size", t.size, PerSlot{});
    visit("alive", t.alive, PerSlot{});
    visit("framesToImpact", t.framesToImpact, PerSlot{});
    visit("nextSlot", t.nextSlot, NotCarried{});
}

// Slots by group, then slot in the group. The size is set by the spawns of
// the one group that reads it.
template <TableOf<ParticleGroupsTable> T, typename Visit>
constexpr void VisitFields(T& t, Visit&& visit) {
    visit("life", t.life, PerSlot{});
    visit("position", t.position, PerSlot{});
    visit("velocity", t.velocity, PerSlot{});
    visit("size", t.size, PerSlot{});
    visit("nextSlot", t.nextSlot, NotCarried{});
}
