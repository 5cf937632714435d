// The one instance of every table, alive for the whole process. Play never
// allocates: spawns take the next slot of a ring.

#include "state/tables.h"

#include <cstring>
#include <type_traits>

#include "state/asset_handles.h"
#include "state/table_fields.h"

GameSessionTable GameSession;
CameraRigTable CameraRig;
PlayerShipTable PlayerShip;
PlayerShotTable PlayerShot;
EnemyTable Enemy;
EnemyBulletTable EnemyBullet;
BossUnitTable BossUnit;
ParticleGroupsTable ParticleGroups;
StageScriptTable StageScript;
ResultTallyTable ResultTally;

int circleGImage = -1;
int circleGSImage = -1;
int circleG2Image = -1;

int fighterModel = -1;
int enemyModels[3] = {-1, -1, -1};
int bossModels[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// The bytes of the table's listed fields. The tables hold no padding, so a
// table whose listed fields fall short of its size has a field its list
// lacks.
template <typename Table>
constexpr std::size_t ListedBytes(const Table& t) {
    std::size_t bytes = 0;
    VisitFields(t, [&bytes](const char*, const auto& field, auto use) {
        static_assert(kFieldUse<decltype(use)>, "a field's use is one of those in state/table_fields.h");
        bytes += sizeof field;
    });
    return bytes;
}

constexpr bool EveryFieldListed() {
    bool listed = true;
    VisitTables([&listed](const char*, const auto& table) { listed = listed && ListedBytes(table) == sizeof table; });
    return listed;
}
static_assert(EveryFieldListed(), "a table has a field that its list in state/table_fields.h lacks");

constexpr std::size_t kAllTablesBytes = [] {
    std::size_t bytes = 0;
    VisitTables([&bytes](const char*, const auto& table) { bytes += sizeof table; });
    return bytes;
}();

}  // namespace

void ResetAllTables() {
    VisitTables([](const char*, auto& table) { table = std::remove_reference_t<decltype(table)>{}; });
}

TablesSnapshot TablesSnapshot::Take() {
    TablesSnapshot snapshot;
    snapshot.bytes_.resize(kAllTablesBytes);
    unsigned char* at = snapshot.bytes_.data();
    VisitTables([&at](const char*, const auto& table) {
        static_assert(std::is_trivially_copyable_v<std::remove_cvref_t<decltype(table)>>);
        std::memcpy(at, &table, sizeof table);
        at += sizeof table;
    });
    return snapshot;
}

void TablesSnapshot::Restore() const {
    const unsigned char* at = bytes_.data();
    VisitTables([&at](const char*, auto& table) {
        std::memcpy(&table, at, sizeof table);
        at += sizeof table;
    });
}
