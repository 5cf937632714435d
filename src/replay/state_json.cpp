/*
 * Prints the game's tables as JSON by visiting their field lists, so a field added to a list is
 * printed without a change here. For each table AppendTableJson opens a named object and calls
 * TableBody, whose overloads choose the layout; TableWideFields and LiveSlots then do the printing
 * through JsonWriter. TableJsonTexts keeps the tables apart, and AppendSnapshotJson joins them
 * into one line. state_hash.cpp hashes the same text, so field order, number format and the choice
 * of slots all matter beyond display.
 */
#include "replay/state_json.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>

#include "math/float_text.h"
#include "math/vec3.h"
#include "state/table_fields.h"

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
        // The longest 64-bit integer takes 20 characters, sign included, so to_chars does not run
        // out of room.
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
        const auto end = FloatToChars(text, text + sizeof text, v);
        out_.append(text, end);
    }
    void Value(Vec3 v) {
        BeginArray();
        Value(v.x);
        Value(v.y);
        Value(v.z);
        EndArray();
    }
    // Elements go back through Value, so an array of Vec3 becomes an array of [x, y, z] and nested
    // arrays nest likewise.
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
        // Set after Key, whose own call to Separate would otherwise use the flag up and leave a
        // comma between key and value.
        pendingValue_ = true;
        Value(v);
    }

private:
    // Open does not test the depth before indexing hasItem_, so a layout nested deeper than this
    // must raise it.
    static constexpr int kMaxDepth = 8;

    // Called before each key or value. In {"a":1,"b":2}, "a" finds no earlier item, 1 and 2 find
    // pendingValue_ set, and "b" gets the comma. At depth 0 no comma is written, so callers must
    // separate top-level items themselves.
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
    // The key is written without escaping, so it must hold no quotes, backslashes or control
    // characters.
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
        // An earlier sibling at this depth may have left the mark set, which would put a comma
        // right after the bracket.
        hasItem_[depth_] = false;
    }
    void Close(char bracket) {
        out_ += bracket;
        --depth_;
    }

    // The caller's string, which must outlive the writer; text is added after whatever it already
    // holds.
    std::string& out_;
    int depth_ = 0;
    bool hasItem_[kMaxDepth + 1] = {};
    // A key was just written: the next value follows it without a comma.
    bool pendingValue_ = false;
};

// The fields of one value for the whole table, in the list's order.
template <typename Table>
void TableWideFields(JsonWriter& json, const Table& t, TableJsonScope scope) {
    VisitFields(t, [&](const char* name, const auto& value, auto use) {
        using Use = decltype(use);
        if constexpr (std::same_as<Use, ClockReading>) {
            if (!scope.clock) {
                return;
            }
        }
        if constexpr (!kPerSlotUse<Use>) {
            json.Field(name, value);
        }
    });
}

// One live slot's per-slot fields; `at` picks the slot's element of a field.
template <typename Table, typename At>
void SlotFields(JsonWriter& json, const Table& t, At at) {
    VisitFields(t, [&](const char* name, const auto& value, auto use) {
        // Decided at compile time, because at() indexes the field and would not compile for one
        // that holds a single value.
        if constexpr (kPerSlotUse<decltype(use)>) {
            json.Field(name, at(value));
        }
    });
}

// "slots": the slots for which live(slot) holds, in slot order, each with
// "slot" and its per-slot fields.
template <typename Table, typename Live>
void LiveSlots(JsonWriter& json, const Table& t, Live live) {
    json.BeginArray("slots");
    for (int s = 0; s < Table::kSlots; ++s) {
        if (!live(s)) {
            continue;
        }
        json.BeginObject();
        // Dead slots are skipped, so the position in the array is not the slot: with 0 and 3 live,
        // the second entry says 3.
        json.Field("slot", s);
        // Returned by reference so that an element which is itself an array keeps its type; by
        // value it would decay to a pointer.
        SlotFields(json, t, [s](const auto& field) -> const auto& { return field[s]; });
        json.EndObject();
    }
    json.EndArray();
}

// A table of single values: every field.
template <typename Table>
void TableBody(JsonWriter& json, const Table& t, TableJsonScope scope) {
    // Prints nothing: it stops the build when a table with per-slot fields has no overload of its
    // own, since TableWideFields would silently leave those fields out.
    VisitFields(t, [](const char*, const auto&, auto use) {
        static_assert(!kPerSlotUse<decltype(use)>, "a slot table lists its live slots: give it a TableBody");
    });
    TableWideFields(json, t, scope);
}

// Unit 0, the only one the stage uses.
void TableBody(JsonWriter& json, const BossUnitTable& t, TableJsonScope) {
    // Each field is indexed, so every field of this table must be an array.
    VisitFields(t, [&json](const char* name, const auto& value, auto) { json.Field(name, value[0]); });
}

void TableBody(JsonWriter& json, const EnemyTable& t, TableJsonScope scope) {
    TableWideFields(json, t, scope);
    LiveSlots(json, t, [&t](int s) { return t.hitPoints[s] > 0; });
}

void TableBody(JsonWriter& json, const PlayerShotTable& t, TableJsonScope scope) {
    TableWideFields(json, t, scope);
    LiveSlots(json, t, [&t](int s) { return t.life[s] > 0; });
}

// Live counts by kind, then, with every slot, the live slots.
void TableBody(JsonWriter& json, const EnemyBulletTable& t, TableJsonScope scope) {
    // Kinds 0..3; "live" also counts any other kind a caller may have fired.
    constexpr int kKinds = 4;
    int byKind[kKinds] = {};
    int live = 0;
    for (int s = 0; s < EnemyBulletTable::kSlots; ++s) {
        if (t.alive[s] <= 0) {
            continue;
        }
        ++live;
        // Live bullets of kinds 0, 0, 2 and 7 give "live" 4 and "liveByKind" [2,0,1,0]; the test
        // also keeps kind 7 from indexing past the array.
        if (t.kind[s] >= 0 && t.kind[s] < kKinds) {
            ++byKind[t.kind[s]];
        }
    }
    TableWideFields(json, t, scope);
    json.Field("live", live);
    json.Field("liveByKind", byKind);
    // Without every slot the "slots" key is absent, not an empty array.
    if (scope.everySlot) {
        LiveSlots(json, t, [&t](int s) { return t.alive[s] > 0; });
    }
}

// Live counts by group, then, with every slot, the live slots by group,
// each with "group" and "slot".
void TableBody(JsonWriter& json, const ParticleGroupsTable& t, TableJsonScope scope) {
    int byGroup[ParticleGroupsTable::kGroups] = {};
    for (int g = 0; g < ParticleGroupsTable::kGroups; ++g) {
        for (int s = 0; s < ParticleGroupsTable::kSlots; ++s) {
            byGroup[g] += t.life[g][s] > 0 ? 1 : 0;
        }
    }
    TableWideFields(json, t, scope);
    json.Field("liveByGroup", byGroup);
    if (!scope.everySlot) {
        return;
    }
    // LiveSlots walks a single index, while these fields take a group and a slot, so the loop is
    // written out here.
    json.BeginArray("slots");
    for (int g = 0; g < ParticleGroupsTable::kGroups; ++g) {
        for (int s = 0; s < ParticleGroupsTable::kSlots; ++s) {
            if (t.life[g][s] <= 0) {
                continue;
            }
            json.BeginObject();
            json.Field("group", g);
            json.Field("slot", s);
            SlotFields(json, t, [g, s](const auto& field) -> const auto& { return field[g][s]; });
            json.EndObject();
        }
    }
    json.EndArray();
}

// A new writer starts at depth 0, so the result is a bare "Name":{...} with no comma before it and
// no braces around it.
template <typename Table>
void AppendTableJson(std::string& out, const char* name, const Table& t, TableJsonScope scope) {
    JsonWriter json(out);
    json.BeginObject(name);
    TableBody(json, t, scope);
    json.EndObject();
}

}  // namespace

std::array<std::string, kTableCount> TableJsonTexts(TableJsonScope scope) {
    std::array<std::string, kTableCount> texts;
    std::size_t next = 0;
    // Texts are filled in visiting order, so VisitTables must visit no more than kTableCount
    // tables.
    VisitTables([&](const char* name, const auto& table) { AppendTableJson(texts[next++], name, table, scope); });
    return texts;
}

void AppendSnapshotJson(std::string& out, int frame, bool everySlot) {
    out += "{\"frame\":";
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, frame).ptr);
    VisitTables([&](const char* name, const auto& table) {
        // The frame number always comes first, so each table, the first included, needs a comma
        // before it.
        out += ',';
        AppendTableJson(out, name, table, TableJsonScope{.everySlot = everySlot, .clock = true});
    });
    out += "}\n";
}
