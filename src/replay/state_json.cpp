#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>

#include "math/vec3.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"
#include "replay/state_json.h"

namespace {

// Appends JSON with the commas in the right places. Nesting is shallow: a
// snapshot goes at most four levels deep.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void BeginObject(const char* key = nullptr) { Open(key, '{'); }
    void EndObject() { Close('}'); }
    void BeginArray(const char* key = nullptr) { Open(key, '['); }
    void EndArray() { Close(']'); }

    template <std::integral T>
    void Value(T v) {
        Separate();
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        out_.append(text, end);
    }
    void Value(float v) {
        Separate();
        if (!std::isfinite(v)) {
            out_ += "null";
            return;
        }
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        out_.append(text, end);
    }
    void Value(Vec3 v) {
        BeginArray();
        Value(v.x);
        Value(v.y);
        Value(v.z);
        EndArray();
    }
    template <typename T, std::size_t N>
    void Value(const T (&values)[N]) {
        BeginArray();
        for (const T& v : values) {
            Value(v);
        }
        EndArray();
    }

    template <typename T>
    void Field(const char* key, const T& v) {
        Key(key);
        pendingValue_ = true;
        Value(v);
    }

private:
    static constexpr int kMaxDepth = 8;

    void Separate() {
        if (pendingValue_) {
            pendingValue_ = false;
            return;
        }
        if (depth_ > 0) {
            if (hasItem_[depth_]) {
                out_ += ',';
            }
            hasItem_[depth_] = true;
        }
    }
    void Key(const char* key) {
        Separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }
    void Open(const char* key, char bracket) {
        if (key != nullptr) {
            Key(key);
        } else {
            Separate();
        }
        pendingValue_ = false;
        out_ += bracket;
        ++depth_;
        hasItem_[depth_] = false;
    }
    void Close(char bracket) {
        out_ += bracket;
        --depth_;
    }

    std::string& out_;
    int depth_ = 0;
    bool hasItem_[kMaxDepth + 1] = {};
    // A key was just written: the next value follows it without a comma.
    bool pendingValue_ = false;
};

}  // namespace

void AppendGameSessionJson(std::string& out) {
    const GameSessionTable& t = GameSession;
    JsonWriter json(out);
    json.BeginObject("GameSession");
    json.Field("stage", t.stage);
    json.Field("difficulty", t.difficulty);
    json.Field("stageFrames", t.stageFrames);
    json.Field("phaseFrames", t.phaseFrames);
    json.Field("phase", t.phase);
    json.Field("frameCounter", t.frameCounter);
    json.Field("lastFrameMs", t.lastFrameMs);
    json.Field("measuredFps", t.measuredFps);
    json.Field("startMode", t.startMode);
    json.Field("upLatch", t.upLatch);
    json.Field("downLatch", t.downLatch);
    json.Field("zLatch", t.zLatch);
    json.Field("xLatch", t.xLatch);
    json.Field("spaceLatch", t.spaceLatch);
    json.Field("paused", t.paused);
    json.Field("hpBarWidth", t.hpBarWidth);
    json.Field("fadeLevel", t.fadeLevel);
    json.Field("screenScaleX", t.screenScaleX);
    json.Field("screenScaleY", t.screenScaleY);
    json.Field("reticleDistance", t.reticleDistance);
    json.EndObject();
}

void AppendPlayerShipJson(std::string& out) {
    const PlayerShipTable& t = PlayerShip;
    JsonWriter json(out);
    json.BeginObject("PlayerShip");
    json.Field("position", t.position);
    json.Field("forward", t.forward);
    json.Field("up", t.up);
    json.Field("gunMuzzles", t.gunMuzzles);
    json.Field("yaw", t.yaw);
    json.Field("pitch", t.pitch);
    json.Field("roll", t.roll);
    json.Field("gunSide", t.gunSide);
    json.Field("chargeSide", t.chargeSide);
    json.Field("gunCooldown", t.gunCooldown);
    json.Field("chargeCooldown", t.chargeCooldown);
    json.Field("muzzleFlash", t.muzzleFlash);
    json.Field("chargeTarget", t.chargeTarget);
    json.Field("chargeGauge", t.chargeGauge);
    json.Field("hitPoints", t.hitPoints);
    json.Field("maxHitPoints", t.maxHitPoints);
    json.Field("moveStep", t.moveStep);
    json.EndObject();
}

void AppendResultTallyJson(std::string& out) {
    const ResultTallyTable& t = ResultTally;
    JsonWriter json(out);
    json.BeginObject("ResultTally");
    json.Field("killScore", t.killScore);
    json.Field("hitScore", t.hitScore);
    json.Field("bossBonus", t.bossBonus);
    json.Field("hpBonus", t.hpBonus);
    json.Field("total", t.total);
    json.Field("par", t.par);
    json.Field("maxKillScore", t.maxKillScore);
    json.Field("rating", t.rating);
    json.Field("rankTitle", t.rankTitle);
    json.Field("hpTitle", t.hpTitle);
    json.Field("killTitle", t.killTitle);
    json.Field("weaponTitle", t.weaponTitle);
    json.EndObject();
}

void AppendBossUnitJson(std::string& out) {
    const BossUnitTable& t = BossUnit;
    constexpr int u = 0;
    JsonWriter json(out);
    json.BeginObject("BossUnit");
    json.Field("state", t.state[u]);
    json.Field("hitPoints", t.hitPoints[u]);
    json.Field("maxHitPoints", t.maxHitPoints[u]);
    json.Field("barWidth", t.barWidth[u]);
    json.Field("yaw", t.yaw[u]);
    json.Field("pitch", t.pitch[u]);
    json.Field("roll", t.roll[u]);
    json.Field("position", t.position[u]);
    json.Field("forward", t.forward[u]);
    json.Field("modelIndex", t.modelIndex[u]);
    json.Field("work", t.work[u]);
    json.Field("scale", t.scale[u]);
    json.Field("hitBoxOffset", t.hitBoxOffset[u]);
    json.Field("hitBoxSize", t.hitBoxSize[u]);
    json.EndObject();
}

void AppendStageScriptJson(std::string& out) {
    const StageScriptTable& t = StageScript;
    JsonWriter json(out);
    json.BeginObject("StageScript");
    json.Field("counter", t.counter);
    json.Field("threshold", t.threshold);
    json.Field("scratch", t.scratch);
    json.Field("aimPoint", t.aimPoint);
    json.Field("muzzle", t.muzzle);
    json.Field("orbitPitch", t.orbitPitch);
    json.Field("orbitRadius", t.orbitRadius);
    json.EndObject();
}

void AppendEnemyJson(std::string& out) {
    const EnemyTable& t = Enemy;
    JsonWriter json(out);
    json.BeginObject("Enemy");
    json.Field("sizeByKind", t.sizeByKind);
    json.Field("hitPointsByKind", t.hitPointsByKind);
    json.Field("pointsByKind", t.pointsByKind);
    json.Field("nextSlot", t.nextSlot);
    json.BeginArray("slots");
    for (int s = 0; s < EnemyTable::kSlots; ++s) {
        if (t.hitPoints[s] <= 0) {
            continue;
        }
        json.BeginObject();
        json.Field("slot", s);
        json.Field("hitPoints", t.hitPoints[s]);
        json.Field("kind", t.kind[s]);
        json.Field("position", t.position[s]);
        json.Field("yaw", t.yaw[s]);
        json.Field("pitch", t.pitch[s]);
        json.Field("roll", t.roll[s]);
        json.Field("forward", t.forward[s]);
        json.Field("up", t.up[s]);
        json.Field("moveProgram", t.moveProgram[s]);
        json.Field("moveStep", t.moveStep[s]);
        json.Field("moveFrames", t.moveFrames[s]);
        json.Field("attackProgram", t.attackProgram[s]);
        json.Field("attackLength", t.attackLength[s]);
        json.Field("attackStep", t.attackStep[s]);
        json.Field("attackFrames", t.attackFrames[s]);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void AppendPlayerShotJson(std::string& out) {
    const PlayerShotTable& t = PlayerShot;
    JsonWriter json(out);
    json.BeginObject("PlayerShot");
    json.Field("cursor", t.cursor);
    json.Field("speedByType", t.speedByType);
    json.Field("lifetimeByType", t.lifetimeByType);
    json.BeginArray("slots");
    for (int s = 0; s < PlayerShotTable::kSlots; ++s) {
        if (t.life[s] <= 0) {
            continue;
        }
        json.BeginObject();
        json.Field("slot", s);
        json.Field("position", t.position[s]);
        json.Field("direction", t.direction[s]);
        json.Field("life", t.life[s]);
        json.Field("type", t.type[s]);
        json.Field("target", t.target[s]);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void AppendEnemyBulletJson(std::string& out, bool everyBullet) {
    const EnemyBulletTable& t = EnemyBullet;
    // Kinds 0..3; "live" also counts any other kind a caller may have fired.
    constexpr int kKinds = 4;
    int byKind[kKinds] = {};
    int live = 0;
    for (int s = 0; s < EnemyBulletTable::kSlots; ++s) {
        if (t.alive[s] <= 0) {
            continue;
        }
        ++live;
        if (t.kind[s] >= 0 && t.kind[s] < kKinds) {
            ++byKind[t.kind[s]];
        }
    }
    JsonWriter json(out);
    json.BeginObject("EnemyBullet");
    json.Field("nextSlot", t.nextSlot);
    json.Field("live", live);
    json.Field("liveByKind", byKind);
    if (everyBullet) {
        json.BeginArray("slots");
        for (int s = 0; s < EnemyBulletTable::kSlots; ++s) {
            if (t.alive[s] <= 0) {
                continue;
            }
            json.BeginObject();
            json.Field("slot", s);
            json.Field("kind", t.kind[s]);
            json.Field("position", t.position[s]);
            json.Field("direction", t.direction[s]);
            json.Field("speed", t.speed[s]);
            json.Field("size", t.size[s]);
            json.Field("alive", t.alive[s]);
            json.Field("framesToImpact", t.framesToImpact[s]);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

void AppendParticleGroupsJson(std::string& out) {
    const ParticleGroupsTable& t = ParticleGroups;
    int byGroup[ParticleGroupsTable::kGroups] = {};
    for (int g = 0; g < ParticleGroupsTable::kGroups; ++g) {
        for (int s = 0; s < ParticleGroupsTable::kSlots; ++s) {
            byGroup[g] += t.life[g][s] > 0 ? 1 : 0;
        }
    }
    JsonWriter json(out);
    json.BeginObject("ParticleGroups");
    json.Field("nextSlot", t.nextSlot);
    json.Field("liveByGroup", byGroup);
    json.EndObject();
}

void AppendSnapshotJson(std::string& out, int frame, bool everyBullet) {
    out += "{\"frame\":";
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, frame).ptr);
    out += ',';
    AppendGameSessionJson(out);
    out += ',';
    AppendPlayerShipJson(out);
    out += ',';
    AppendResultTallyJson(out);
    out += ',';
    AppendBossUnitJson(out);
    out += ',';
    AppendStageScriptJson(out);
    out += ',';
    AppendEnemyJson(out);
    out += ',';
    AppendPlayerShotJson(out);
    out += ',';
    AppendEnemyBulletJson(out, everyBullet);
    out += ',';
    AppendParticleGroupsJson(out);
    out += "}\n";
}
