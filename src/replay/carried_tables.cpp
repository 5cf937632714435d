#include "replay/carried_tables.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "math/vec3.h"
#include "replay/key_script.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

namespace {

// The values a field can hold in play, for each of its numbers. A replay
// comes from outside: a value beyond these is a broken file, never applied.
// Indices and divisors are held to their tables exactly; counters, scores
// and world positions to bounds no game reaches but that keep every sum and
// conversion made of them inside its type.
struct Range {
    double low;
    double high;
};

constexpr Range kFlag{0, 1};
// World units and degrees; a wreck's dive carries the boss some tens of
// thousands of units away.
constexpr Range kWorld{-1e7, 1e7};
// Frame counts: ten million steps, the longest replay, cannot take one past
// its type from here.
constexpr Range kFrames{0, 1 << 30};
constexpr Range kWholeUint32{0, 4294967295.0};
constexpr Range kWholeInt16{-32768, 32767};
constexpr Range kTimer16{0, 32767};
// Widths of the HUD's bars, pixels; the trailing width eases from below 0
// (a destroyed ship's bar) to the bar's full 600.
constexpr Range kBarPixels{-4096, 4096};
// Score parts; four of them sum without overflow.
constexpr Range kScore{-(1 << 28), 1 << 28};
// Hit points, far above any difficulty's; x 10000 stays an int.
constexpr Range kHitPoints{-(1 << 16), 1 << 16};
// -1 none, an Enemy slot, or 100 + a BossUnit unit.
constexpr Range kTargetReference{-1, EnemyTable::kSlots + BossUnitTable::kUnits - 1};

// Each table's fields in declaration order, by name, with their ranges. A
// field added to a table must be added here, or a replay will not carry it.
template <typename Visit>
void VisitFields(GameSessionTable& t, Visit&& visit) {
    visit("stage", t.stage, Range{0, 1});
    visit("difficulty", t.difficulty, Range{0, 2});
    visit("stageFrames", t.stageFrames, kFrames);
    visit("phaseFrames", t.phaseFrames, kFrames);
    visit("phase", t.phase, Range{kLastHowToPlayPhase, kEndingPhase});
    // Tried-key flags, or the enemies-fire page's target slot (-1 none).
    visit("tutorialFlags", t.tutorialFlags, Range{-1, EnemyTable::kSlots - 1});
    visit("frameCounter", t.frameCounter, kWholeUint32);
    visit("lastFrameMs", t.lastFrameMs, kWholeUint32);
    // 1000 over at least one millisecond.
    visit("measuredFps", t.measuredFps, Range{0, 1000});
    visit("startMode", t.startMode, kFlag);
    visit("upLatch", t.upLatch, kFlag);
    visit("downLatch", t.downLatch, kFlag);
    visit("zLatch", t.zLatch, kFlag);
    visit("xLatch", t.xLatch, kFlag);
    visit("spaceLatch", t.spaceLatch, kFlag);
    visit("paused", t.paused, kFlag);
    visit("hpBarWidth", t.hpBarWidth, kBarPixels);
    visit("fadeLevel", t.fadeLevel, Range{0, 255});
    // Nothing in play changes these three.
    visit("screenScaleX", t.screenScaleX, Range{1, 1});
    visit("screenScaleY", t.screenScaleY, Range{1, 1});
    visit("reticleDistance", t.reticleDistance, Range{1500, 1500});
}

template <typename Visit>
void VisitFields(CameraRigTable& t, Visit&& visit) {
    visit("eye", t.eye, kWorld);
    visit("forward", t.forward, kWorld);
    visit("up", t.up, kWorld);
    visit("goalYaw", t.goalYaw, kWorld);
    visit("goalPitch", t.goalPitch, kWorld);
    visit("goalEye", t.goalEye, kWorld);
    visit("goalForward", t.goalForward, kWorld);
    visit("goalUp", t.goalUp, kWorld);
    visit("goalFromAngles", t.goalFromAngles, kFlag);
    visit("skyYaw", t.skyYaw, kWorld);
    visit("skyPitch", t.skyPitch, kWorld);
    visit("skyOffset", t.skyOffset, kWorld);
    visit("skyForward", t.skyForward, kWorld);
    visit("skyUp", t.skyUp, kWorld);
    visit("skyFromAngles", t.skyFromAngles, kFlag);
}

template <typename Visit>
void VisitFields(PlayerShipTable& t, Visit&& visit) {
    visit("position", t.position, kWorld);
    visit("forward", t.forward, kWorld);
    visit("up", t.up, kWorld);
    visit("gunMuzzles", t.gunMuzzles, kWorld);
    visit("yaw", t.yaw, kWorld);
    visit("pitch", t.pitch, kWorld);
    visit("roll", t.roll, kWorld);
    visit("gunSide", t.gunSide, kFlag);
    visit("chargeSide", t.chargeSide, kFlag);
    visit("gunCooldown", t.gunCooldown, kTimer16);
    visit("chargeCooldown", t.chargeCooldown, kTimer16);
    visit("muzzleFlash", t.muzzleFlash, Range{0, 10});
    visit("chargeTarget", t.chargeTarget, kTargetReference);
    visit("chargeGauge", t.chargeGauge, Range{0, 1000});
    visit("hitPoints", t.hitPoints, Range{-1, kHitPoints.high});
    // A divisor of the tally's bonus.
    visit("maxHitPoints", t.maxHitPoints, Range{1, kHitPoints.high});
    visit("moveStep", t.moveStep, Range{10, 20});
}

template <typename Visit>
void VisitFields(ResultTallyTable& t, Visit&& visit) {
    visit("killScore", t.killScore, kScore);
    visit("hitScore", t.hitScore, kScore);
    visit("bossBonus", t.bossBonus, kScore);
    visit("hpBonus", t.hpBonus, Range{0, 10000});
    visit("total", t.total, Range{4 * kScore.low, 4 * kScore.high});
    // The rating's divisor.
    visit("par", t.par, Range{1, kScore.high});
    visit("maxKillScore", t.maxKillScore, kScore);
    visit("rating", t.rating, Range{4 * kScore.low, 4 * kScore.high});
    // Indices into the tally's title lists.
    visit("rankTitle", t.rankTitle, Range{0, 4});
    visit("hpTitle", t.hpTitle, Range{0, 4});
    visit("killTitle", t.killTitle, Range{0, 2});
    visit("weaponTitle", t.weaponTitle, Range{-1, 2});
}

template <typename Visit>
void VisitFields(BossUnitTable& t, Visit&& visit) {
    visit("state", t.state, Range{0, 2});
    visit("hitPoints", t.hitPoints, kHitPoints);
    visit("maxHitPoints", t.maxHitPoints, Range{0, kHitPoints.high});
    visit("barWidth", t.barWidth, kBarPixels);
    visit("yaw", t.yaw, kWorld);
    visit("pitch", t.pitch, kWorld);
    visit("roll", t.roll, kWorld);
    visit("position", t.position, kWorld);
    visit("forward", t.forward, kWorld);
    visit("modelIndex", t.modelIndex, Range{0, std::size(bossModels) - 1});
    // A side (0 or 1) or a particle slot of the laser's mark.
    visit("work", t.work, Range{0, ParticleGroupsTable::kSlots - 1});
    visit("scale", t.scale, kWorld);
    visit("hitBoxOffset", t.hitBoxOffset, kWorld);
    visit("hitBoxSize", t.hitBoxSize, kWorld);
}

template <typename Visit>
void VisitFields(StageScriptTable& t, Visit&& visit) {
    visit("counter", t.counter, kWholeInt16);
    visit("threshold", t.threshold, kWholeInt16);
    visit("scratch", t.scratch, kWorld);
    visit("aimPoint", t.aimPoint, kWorld);
    visit("muzzle", t.muzzle, kWorld);
    visit("orbitPitch", t.orbitPitch, kWorld);
    visit("orbitRadius", t.orbitRadius, kWorld);
}

// Of the slot tables only what a new game leaves and a spawn does not set:
// an enemy's attack program resumes from the step and frame the slot's last
// occupant reached, and a gun shot keeps the target of the charge shot that
// last had its slot.
template <typename Visit>
void VisitFields(EnemyTable& t, Visit&& visit) {
    visit("attackStep", t.attackStep, Range{0, EnemyTable::kProgramSteps - 1});
    visit("attackFrames", t.attackFrames, kFrames);
}

template <typename Visit>
void VisitFields(PlayerShotTable& t, Visit&& visit) {
    visit("target", t.target, kTargetReference);
}

template <typename Visit>
void VisitTables(Visit&& visit) {
    visit("GameSession", GameSession);
    visit("CameraRig", CameraRig);
    visit("PlayerShip", PlayerShip);
    visit("ResultTally", ResultTally);
    visit("BossUnit", BossUnit);
    visit("StageScript", StageScript);
    visit("Enemy", Enemy);
    visit("PlayerShot", PlayerShot);
}

// ---- writing ----

template <std::integral T>
void Put(std::string& out, T v) {
    char text[24];
    out += ' ';
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}
void Put(std::string& out, float v) {
    char text[32];
    out += ' ';
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}
void Put(std::string& out, const Vec3& v) {
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
}
template <typename T, std::size_t N>
void Put(std::string& out, const T (&values)[N]) {
    for (const T& v : values) {
        Put(out, v);
    }
}

// ---- reading ----

// Takes the next space-separated word of `text`.
std::string_view NextWord(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    return word;
}

template <typename T>
    requires std::integral<T> || std::floating_point<T>
bool Take(std::string_view& text, T& v) {
    const std::string_view word = NextWord(text);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return !word.empty() && ec == std::errc{} && end == word.data() + word.size();
}
bool Take(std::string_view& text, Vec3& v) { return Take(text, v.x) && Take(text, v.y) && Take(text, v.z); }
template <typename T, std::size_t N>
bool Take(std::string_view& text, T (&values)[N]) {
    for (T& v : values) {
        if (!Take(text, v)) {
            return false;
        }
    }
    return true;
}

template <typename T>
    requires std::integral<T> || std::floating_point<T>
bool Within(T v, Range range) {
    // False for NaN too.
    return static_cast<double>(v) >= range.low && static_cast<double>(v) <= range.high;
}
bool Within(const Vec3& v, Range range) { return Within(v.x, range) && Within(v.y, range) && Within(v.z, range); }
template <typename T, std::size_t N>
bool Within(const T (&values)[N], Range range) {
    for (const T& v : values) {
        if (!Within(v, range)) {
            return false;
        }
    }
    return true;
}

// Reads one field's line; applies it only when `apply`. Empty when the line
// is whole and in range; else what is wrong with it.
std::string ReadCarriedField(std::string_view line, bool apply) {
    const std::size_t dot = line.find('.');
    const std::size_t space = line.find(' ');
    if (dot == std::string_view::npos || space == std::string_view::npos || dot > space) {
        return Quoted(line.substr(0, space)) + ": not a table's field";
    }
    const std::string_view table = line.substr(0, dot);
    const std::string_view field = line.substr(dot + 1, space - dot - 1);
    std::string_view values = line.substr(space);
    std::string error = Quoted(line.substr(0, space)) + ": no such field";
    VisitTables([&](const char* tableName, auto& t) {
        if (table != tableName) {
            return;
        }
        VisitFields(t, [&](const char* fieldName, auto& value, Range range) {
            if (field != fieldName) {
                return;
            }
            // Parsed into a copy, so a bad line leaves the table as it was.
            std::remove_cvref_t<decltype(value)> parsed;
            std::string_view rest = values;
            error = std::string(tableName) + "." + fieldName + ": ";
            if (!Take(rest, parsed)) {
                error += "a value is missing or is not a number";
            } else if (!NextWord(rest).empty()) {
                error += "more values than the field holds";
            } else if (!Within(parsed, range)) {
                char low[32];
                char high[32];
                error += "a value outside " + std::string(low, std::to_chars(low, low + sizeof low, range.low).ptr) +
                         ".." + std::string(high, std::to_chars(high, high + sizeof high, range.high).ptr);
            } else {
                if (apply) {
                    std::memcpy(&value, &parsed, sizeof parsed);
                }
                error.clear();
            }
        });
    });
    return error;
}

}  // namespace

std::string FormatCarriedTables() {
    std::string out;
    VisitTables([&out](const char* table, auto& t) {
        VisitFields(t, [&](const char* field, const auto& value, Range) {
            out += "set ";
            out += table;
            out += '.';
            out += field;
            Put(out, value);
            out += '\n';
        });
    });
    return out;
}

std::string CheckCarriedField(std::string_view line) { return ReadCarriedField(line, false); }

std::string ApplyCarriedField(std::string_view line) { return ReadCarriedField(line, true); }

std::string CameraRigText() {
    std::string out;
    VisitFields(CameraRig, [&out](const char*, const auto& value, Range) { Put(out, value); });
    return out;
}
