#include <concepts>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "math/vec3.h"
#include "replay/carried_tables.h"
#include "replay/replay_file.h"
#include "replay/state_hash.h"
#include "replay/state_json.h"
#include "state/table_fields.h"
#include "state/tables.h"

namespace {

// Program-start tables with one live slot in each slot table, so that their
// per-slot fields are printed.
void OneLiveSlotEach() {
    ResetAllTables();
    Enemy.hitPoints[0] = 1;
    PlayerShot.life[0] = 1;
    EnemyBullet.alive[0] = 1;
    ParticleGroups.life[0][0] = 1;
}

nlohmann::json Snapshot() {
    std::string text;
    AppendSnapshotJson(text, 1, true);
    return nlohmann::json::parse(text);
}

// The keys of a table's object and of its first live slot's.
std::set<std::string> PrintedKeys(const nlohmann::json& table) {
    std::set<std::string> keys;
    for (const auto& item : table.items()) {
        keys.insert(item.key());
    }
    if (table.contains("slots") && !table["slots"].empty()) {
        for (const auto& item : table["slots"][0].items()) {
            keys.insert(item.key());
        }
    }
    return keys;
}

// What a replay carries is what its checks see: every `set` line names a
// field the printed tables show (GameSession.tutorialFlags once went
// unprinted, and so unchecked).
TEST(TableFieldsTest, EveryCarriedFieldIsPrinted) {
    OneLiveSlotEach();
    const nlohmann::json snapshot = Snapshot();
    std::istringstream carried(FormatCarriedTables());
    int lines = 0;
    for (std::string line; std::getline(carried, line); ++lines) {
        ASSERT_EQ(line.rfind("set ", 0), 0U) << line;
        const std::string name = line.substr(4, line.find(' ', 4) - 4);
        const std::string table = name.substr(0, name.find('.'));
        const std::string field = name.substr(name.find('.') + 1);
        ASSERT_TRUE(snapshot.contains(table)) << name;
        EXPECT_TRUE(PrintedKeys(snapshot[table]).contains(field)) << name;
    }
    EXPECT_GT(lines, 0);
    ResetAllTables();
}

// And every field of every table is printed, under its own name, with no
// key that is neither a field nor one of the JSON's own.
TEST(TableFieldsTest, EveryFieldIsPrintedUnderItsName) {
    OneLiveSlotEach();
    const nlohmann::json snapshot = Snapshot();
    const std::set<std::string> jsonOwn = {"slots", "slot", "group", "live", "liveByKind", "liveByGroup"};
    VisitTables([&](const char* table, const auto& t) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(snapshot.contains(table));
        std::set<std::string> listed;
        VisitFields(t, [&listed](const char* field, const auto&, auto) { listed.insert(field); });
        std::set<std::string> printed;
        for (const std::string& key : PrintedKeys(snapshot[table])) {
            if (!jsonOwn.contains(key)) {
                printed.insert(key);
            }
        }
        EXPECT_EQ(printed, listed);
    });
    EXPECT_EQ(snapshot.size(), kTableCount + 1);
    ResetAllTables();
}

// The first number of a field: its first element's, its x.
template <typename T>
auto& FirstNumber(T& field) {
    if constexpr (std::is_array_v<T>) {
        return FirstNumber(field[0]);
    } else if constexpr (std::same_as<T, Vec3>) {
        return field.x;
    } else {
        return field;
    }
}

// A carried value that play never reads back still moves its table's check:
// a replay whose carried values were altered within their ranges fails its
// first check. The real clock's readings, which a window and the virtual
// clock read differently, move none.
TEST(TableFieldsTest, EveryCarriedValueMovesItsTablesHash) {
    std::size_t tableIndex = 0;
    VisitTables([&](const char* table, auto& t) {
        VisitFields(t, [&](const char* field, auto& value, auto use) {
            using Use = decltype(use);
            if constexpr (kCarriedUse<Use>) {
                SCOPED_TRACE(std::string(table) + "." + field);
                OneLiveSlotEach();
                auto& number = FirstNumber(value);
                using Number = std::remove_reference_t<decltype(number)>;
                const Number other = static_cast<Number>(number == static_cast<Number>(use.range.low)
                                                             ? use.range.high
                                                             : use.range.low);
                if (other == number) {
                    // A field fixed to one value: no replay can alter it.
                    return;
                }
                const auto before = HashTables();
                number = other;
                const auto after = HashTables();
                for (std::size_t h = 0; h < after.size(); ++h) {
                    const bool moves = h == tableIndex && !std::same_as<Use, ClockReading>;
                    EXPECT_EQ(after[h] != before[h], moves) << kCheckedTables[h];
                }
            }
        });
        ++tableIndex;
    });
    ResetAllTables();
}

// A watched replay borrows every table: the snapshot taken before gives each
// back, down to its last field and slot.
TEST(TablesSnapshotTest, RestoreBringsBackEveryTable) {
    ResetAllTables();
    GameSession.tutorialFlags[3] = 7;
    CameraRig.skyFromAngles = 1;
    PlayerShip.moveStep = 20;
    ResultTally.weaponTitle = 2;
    BossUnit.hitBoxSize[0][BossUnitTable::kHitBoxes - 1].z = 3;
    // Past unit 0, which is all the JSON shows.
    BossUnit.hitBoxSize[BossUnitTable::kUnits - 1][BossUnitTable::kHitBoxes - 1].z = 3;
    StageScript.orbitRadius = 9;
    Enemy.hitPoints[EnemyTable::kSlots - 1] = 4;
    PlayerShot.life[PlayerShotTable::kSlots - 1] = 5;
    EnemyBullet.alive[EnemyBulletTable::kSlots - 1] = 6;
    ParticleGroups.life[ParticleGroupsTable::kGroups - 1][ParticleGroupsTable::kSlots - 1] = 8;
    const TableJsonScope everything{.everySlot = true, .clock = true};
    const auto changed = TableJsonTexts(everything);
    const TablesSnapshot snapshot = TablesSnapshot::Take();

    ResetAllTables();
    const auto reset = TableJsonTexts(everything);
    for (std::size_t t = 0; t < kTableCount; ++t) {
        EXPECT_NE(reset[t], changed[t]) << kTableNames[t] << ": the fixture changes no field of it";
    }
    snapshot.Restore();
    EXPECT_EQ(TableJsonTexts(everything), changed);
    EXPECT_EQ(BossUnit.hitBoxSize[BossUnitTable::kUnits - 1][BossUnitTable::kHitBoxes - 1].z, 3);
    ResetAllTables();
}

}  // namespace
