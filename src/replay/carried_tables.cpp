#include "replay/carried_tables.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "math/vec3.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

namespace {

// Each table's fields in declaration order, by name. A field added to a
// table must be added here, or a replay will not carry it.
template <typename Visit>
void VisitFields(GameSessionTable& t, Visit&& visit) {
    visit("stage", t.stage);
    visit("difficulty", t.difficulty);
    visit("stageFrames", t.stageFrames);
    visit("phaseFrames", t.phaseFrames);
    visit("phase", t.phase);
    visit("tutorialFlags", t.tutorialFlags);
    visit("frameCounter", t.frameCounter);
    visit("lastFrameMs", t.lastFrameMs);
    visit("measuredFps", t.measuredFps);
    visit("startMode", t.startMode);
    visit("upLatch", t.upLatch);
    visit("downLatch", t.downLatch);
    visit("zLatch", t.zLatch);
    visit("xLatch", t.xLatch);
    visit("spaceLatch", t.spaceLatch);
    visit("paused", t.paused);
    visit("hpBarWidth", t.hpBarWidth);
    visit("fadeLevel", t.fadeLevel);
    visit("screenScaleX", t.screenScaleX);
    visit("screenScaleY", t.screenScaleY);
    visit("reticleDistance", t.reticleDistance);
}

template <typename Visit>
void VisitFields(CameraRigTable& t, Visit&& visit) {
    visit("eye", t.eye);
    visit("forward", t.forward);
    visit("up", t.up);
    visit("goalYaw", t.goalYaw);
    visit("goalPitch", t.goalPitch);
    visit("goalEye", t.goalEye);
    visit("goalForward", t.goalForward);
    visit("goalUp", t.goalUp);
    visit("goalFromAngles", t.goalFromAngles);
    visit("skyYaw", t.skyYaw);
    visit("skyPitch", t.skyPitch);
    visit("skyOffset", t.skyOffset);
    visit("skyForward", t.skyForward);
    visit("skyUp", t.skyUp);
    visit("skyFromAngles", t.skyFromAngles);
}

template <typename Visit>
void VisitFields(PlayerShipTable& t, Visit&& visit) {
    visit("position", t.position);
    visit("forward", t.forward);
    visit("up", t.up);
    visit("gunMuzzles", t.gunMuzzles);
    visit("yaw", t.yaw);
    visit("pitch", t.pitch);
    visit("roll", t.roll);
    visit("gunSide", t.gunSide);
    visit("chargeSide", t.chargeSide);
    visit("gunCooldown", t.gunCooldown);
    visit("chargeCooldown", t.chargeCooldown);
    visit("muzzleFlash", t.muzzleFlash);
    visit("chargeTarget", t.chargeTarget);
    visit("chargeGauge", t.chargeGauge);
    visit("hitPoints", t.hitPoints);
    visit("maxHitPoints", t.maxHitPoints);
    visit("moveStep", t.moveStep);
}

template <typename Visit>
void VisitFields(ResultTallyTable& t, Visit&& visit) {
    visit("killScore", t.killScore);
    visit("hitScore", t.hitScore);
    visit("bossBonus", t.bossBonus);
    visit("hpBonus", t.hpBonus);
    visit("total", t.total);
    visit("par", t.par);
    visit("maxKillScore", t.maxKillScore);
    visit("rating", t.rating);
    visit("rankTitle", t.rankTitle);
    visit("hpTitle", t.hpTitle);
    visit("killTitle", t.killTitle);
    visit("weaponTitle", t.weaponTitle);
}

template <typename Visit>
void VisitFields(BossUnitTable& t, Visit&& visit) {
    visit("state", t.state);
    visit("hitPoints", t.hitPoints);
    visit("maxHitPoints", t.maxHitPoints);
    visit("barWidth", t.barWidth);
    visit("yaw", t.yaw);
    visit("pitch", t.pitch);
    visit("roll", t.roll);
    visit("position", t.position);
    visit("forward", t.forward);
    visit("modelIndex", t.modelIndex);
    visit("work", t.work);
    visit("scale", t.scale);
    visit("hitBoxOffset", t.hitBoxOffset);
    visit("hitBoxSize", t.hitBoxSize);
}

template <typename Visit>
void VisitFields(StageScriptTable& t, Visit&& visit) {
    visit("counter", t.counter);
    visit("threshold", t.threshold);
    visit("scratch", t.scratch);
    visit("aimPoint", t.aimPoint);
    visit("muzzle", t.muzzle);
    visit("orbitPitch", t.orbitPitch);
    visit("orbitRadius", t.orbitRadius);
}

// Of the slot tables only what a new game leaves and a spawn does not set:
// an enemy's attack program resumes from the step and frame the slot's last
// occupant reached, and a gun shot keeps the target of the charge shot that
// last had its slot.
template <typename Visit>
void VisitFields(EnemyTable& t, Visit&& visit) {
    visit("attackStep", t.attackStep);
    visit("attackFrames", t.attackFrames);
}

template <typename Visit>
void VisitFields(PlayerShotTable& t, Visit&& visit) {
    visit("target", t.target);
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

}  // namespace

std::string FormatCarriedTables() {
    std::string out;
    VisitTables([&out](const char* table, auto& t) {
        VisitFields(t, [&](const char* field, const auto& value) {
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

std::string ApplyCarriedField(std::string_view line) {
    const std::size_t dot = line.find('.');
    const std::size_t space = line.find(' ');
    if (dot == std::string_view::npos || space == std::string_view::npos || dot > space) {
        return "not a table's field";
    }
    const std::string_view table = line.substr(0, dot);
    const std::string_view field = line.substr(dot + 1, space - dot - 1);
    std::string_view values = line.substr(space);
    std::string error = "no such field";
    VisitTables([&](const char* tableName, auto& t) {
        if (table != tableName) {
            return;
        }
        VisitFields(t, [&](const char* fieldName, auto& value) {
            if (field != fieldName) {
                return;
            }
            // Parsed into a copy, so a bad line leaves the table as it was.
            std::remove_cvref_t<decltype(value)> parsed;
            std::string_view rest = values;
            if (!Take(rest, parsed)) {
                error = "a value is missing or is not a number";
            } else if (!NextWord(rest).empty()) {
                error = "more values than the field holds";
            } else {
                std::memcpy(&value, &parsed, sizeof parsed);
                error.clear();
            }
        });
    });
    return error;
}

std::string CameraRigText() {
    std::string out;
    VisitFields(CameraRig, [&out](const char*, const auto& value) { Put(out, value); });
    return out;
}
