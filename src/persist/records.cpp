/*
 * Turns the results per difficulty into TOML text and back, and keeps that text in one file in the
 * folder the caller names. Adding a result is a read-modify-write: create the folder, take the
 * lock, load, insert in memory, write atomically. The lock has to span the load and the write, or
 * two running copies could each write over the other's result. Loading tries a plain read first
 * and takes the lock when the file has to be repaired or set aside. Entries from the game are
 * brought into the same ranges as values read from the file, so what is written reads back without
 * repairs.
 */
#include "persist/records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <exception>

#include "persist/files.h"
#include "persist/toml_fields.h"

namespace {

constexpr const char* kFileName = "records.toml";
constexpr const char* kBadCopyName = "records.toml.bad";
// A file of its own, because records.toml is replaced by a rename: a lock on records.toml itself
// would stay with the old file while the next process locked the new one.
constexpr const char* kLockName = "records.lock";
// Indexed by difficulty number, and also the section names in the file: reordering these would
// hand one difficulty's records to another, and renaming one would leave its old section unread.
constexpr std::string_view kDifficultyNames[kDifficulties] = {"easy", "normal", "hard"};

// Gives the UTF-8 string that the persist functions take, unlike persist::FilePath, which makes a
// std::filesystem::path.
std::string FilePath(const std::string& dir) { return dir + "/" + kFileName; }

// `where` is the entry's place in the file, such as easy.recent[3], so that a repair note can
// point at it. The ranges match those in Checked; widen both together.
void ReadEntry(const toml::table& table, const std::string& where, persist::FieldReader& reader,
               ResultEntry& entry) {
    reader.Int(&table, where, "total", INT_MIN, INT_MAX, entry.total);
    reader.Float(&table, where, "rating", -kMaxRatingMagnitude, kMaxRatingMagnitude, entry.rating);
    reader.Int(&table, where, "rank", 0, kMaxRankIndex, entry.rank);
    reader.Date(&table, where, "date", entry.date);
    reader.Bool(&table, where, "cleared", entry.cleared);
}

// Fills `records`, which the caller passes in empty. Damage costs as little as possible: a bad
// best leaves the recent list alone, and a bad entry leaves its neighbours.
void ReadDifficulty(const toml::table& table, std::string_view name, persist::FieldReader& reader,
                    DifficultyRecords& records) {
    const std::string where(name);
    // best_total decides whether there is a best. Without it the other best_* keys are not looked
    // at, and hasBest stays false.
    if (const toml::node* best = table.get("best_total")) {
        // The type is tested before hasBest is set; otherwise a best_total of "many" would become
        // a best of 0 that was never played.
        if (best->is_integer()) {
            records.hasBest = true;
            reader.Int(&table, where, "best_total", INT_MIN, INT_MAX, records.bestTotal);
            reader.Float(&table, where, "best_rating", -kMaxRatingMagnitude, kMaxRatingMagnitude,
                         records.bestRating);
            reader.Int(&table, where, "best_rank", 0, kMaxRankIndex, records.bestRank);
            reader.Date(&table, where, "best_date", records.bestDate);
        } else {
            reader.Note(where + ".best_total is not a whole number; the best is forgotten");
        }
    }
    const toml::node* recent = table.get("recent");
    if (recent == nullptr) return;
    const toml::array* list = recent->as_array();
    if (list == nullptr) {
        reader.Note(where + ".recent is not a list; emptied");
        return;
    }
    if (list->size() > static_cast<std::size_t>(kRecentResults)) {
        reader.Note(where + ".recent holds " + std::to_string(list->size()) + " results; kept the newest " +
                    std::to_string(kRecentResults));
    }
    // The list is newest first, so stopping after ten drops the oldest. A dropped entry is not
    // made up for from further down: with 12 entries and a broken one at index 3, indexes 0..9 are
    // visited and nine results are kept.
    const std::size_t count = std::min(list->size(), static_cast<std::size_t>(kRecentResults));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string entryWhere = where + ".recent[" + std::to_string(i) + "]";
        const toml::table* entryTable = list->get(i)->as_table();
        if (entryTable == nullptr) {
            reader.Note(entryWhere + " is not a result; dropped");
            continue;
        }
        ResultEntry entry;
        ReadEntry(*entryTable, entryWhere, reader, entry);
        records.recent.push_back(std::move(entry));
    }
}

// A date as the file may hold it: one that is not a real day is written as
// unknown, which also keeps any stray quote out of the TOML.
std::string DateText(const std::string& date) { return persist::ValidDate(date) ? date : std::string(); }

// An entry from the game, checked as if it had been read from the file.
ResultEntry Checked(ResultEntry entry) {
    entry.rank = std::clamp(entry.rank, 0, kMaxRankIndex);
    // Has to come before the clamp: comparisons with NaN are false, so std::clamp would hand it
    // back unchanged. An infinity needs no such step, since it clamps to the bound.
    if (std::isnan(entry.rating)) entry.rating = 0.0f;
    entry.rating = static_cast<float>(
        std::clamp(static_cast<double>(entry.rating), -kMaxRatingMagnitude, kMaxRatingMagnitude));
    entry.date = DateText(entry.date);
    return entry;
}

// Parse and Print fit RecordsFromText and RecordsToText to LoadOrSetAside, which reads a value
// with a non-empty `error` as repaired and then rewrites the file.
std::optional<Records> Parse(std::string_view text, std::string& error) { return RecordsFromText(text, error); }

std::string Print(const Records& records) { return RecordsToText(records); }

}  // namespace

// Writes the best_* keys ahead of the results, because in TOML a key after a [[easy.recent]]
// header would belong to that result and not to [easy].
std::string RecordsToText(const Records& records) {
    std::string text;
    text += "# shooting3d records. Written by the game: per difficulty the best, and the\n";
    text += "# last ten results, newest first. Ranks 0..5 are D, C, B, A, S, SS.\n";
    for (int d = 0; d < kDifficulties; ++d) {
        const DifficultyRecords& r = records.byDifficulty[d];
        const std::string name(kDifficultyNames[d]);
        text += "\n[" + name + "]\n";
        // With no best the keys are left out instead of written as zeros: the reader takes a
        // best_total that is present, even 0, as a best.
        if (r.hasBest) {
            text += "best_total = " + std::to_string(r.bestTotal) + "\n";
            text += "best_rating = " + persist::TomlFloat(r.bestRating) + "\n";
            text += "best_rank = " + std::to_string(r.bestRank) + "\n";
            text += "best_date = \"" + DateText(r.bestDate) + "\"\n";
        }
        for (const ResultEntry& entry : r.recent) {
            text += "\n[[" + name + ".recent]]\n";
            text += "total = " + std::to_string(entry.total) + "\n";
            text += "rating = " + persist::TomlFloat(entry.rating) + "\n";
            text += "rank = " + std::to_string(entry.rank) + "\n";
            text += "date = \"" + DateText(entry.date) + "\"\n";
            text += std::string("cleared = ") + (entry.cleared ? "true" : "false") + "\n";
        }
    }
    return text;
}

// A missing section is no error and leaves that difficulty empty. The `error` of a successful read
// is the reader's note, so it doubles as the sign that the file needs rewriting.
std::optional<Records> RecordsFromText(std::string_view text, std::string& error) {
    error.clear();
    std::optional<toml::table> root = persist::ParseToml(text, error);
    if (!root) return std::nullopt;
    Records records;
    persist::FieldReader reader;
    for (int d = 0; d < kDifficulties; ++d) {
        if (const toml::table* table = reader.Section(*root, kDifficultyNames[d])) {
            ReadDifficulty(*table, kDifficultyNames[d], reader, records.byDifficulty[d]);
        }
    }
    error = reader.note();
    return records;
}

Records LoadRecords(const std::string& dir) {
    if (dir.empty()) return Records{};
    try {
        const std::string path = FilePath(dir);
        std::string text;
        std::string error;
        // Needs no lock: writers replace the file by a rename, so this sees the old text or the
        // new one, whole.
        const persist::ReadStatus status = persist::ReadSmallFile(path, text, error);
        if (status == persist::ReadStatus::Missing) return Records{};
        if (status == persist::ReadStatus::Read) {
            // Both tests are needed: a value with a non-empty `error` was repaired, and the file
            // has still to be rewritten below.
            if (std::optional<Records> records = RecordsFromText(text, error); records && error.empty()) {
                return *records;
            }
        }
        // To be set aside or rewritten: under the lock, so that no other
        // copy's AddResult falls between this reading and that writing; and
        // read again, since that copy may have replaced the file meanwhile.
        const persist::FileLock lock(dir, kLockName);
        const std::optional<Records> records = persist::LoadOrSetAside<Records>(path, Records{}, Parse, Print, error);
        if (records) return *records;
        persist::Report(path + ": " + error + "; using empty records and leaving the file as it is");
        return Records{};
    } catch (const std::exception& e) {
        persist::Report(FilePath(dir) + ": " + e.what() + "; using empty records");
        return Records{};
    }
}

// Takes no lock and merges nothing. The checks run in order, each filling `error` for the one
// report at the end; the unreadable file is moved away before the write, whose rename would
// otherwise destroy it.
bool SaveRecords(const std::string& dir, const Records& records) {
    try {
        std::string error;
        if (dir.empty()) {
            error = "no folder for records";
        } else if (!persist::SetAsideUnreadable(FilePath(dir), error)) {
            error = FilePath(dir) + ": " + error;
        } else if (persist::MakeDirectories(dir, error) &&
                   persist::WriteFileAtomically(FilePath(dir), RecordsToText(records), error)) {
            return true;
        }
        persist::Report("records not saved: " + error);
        return false;
    } catch (const std::exception& e) {
        persist::Report(std::string("records not saved: ") + e.what());
        return false;
    }
}

// Works in memory alone; AddResult does the locking and writing around it.
bool InsertResult(Records& records, int difficulty, const ResultEntry& entry) {
    if (difficulty < 0 || difficulty >= kDifficulties) return false;
    DifficultyRecords& mine = records.byDifficulty[difficulty];
    const ResultEntry checked = Checked(entry);
    mine.recent.insert(mine.recent.begin(), checked);
    // The new entry is in front, so cutting the tail from 11 to 10 drops the oldest.
    if (mine.recent.size() > static_cast<std::size_t>(kRecentResults)) mine.recent.resize(kRecentResults);
    // A best needs points: a first game lost without any is listed, not
    // kept as the total to beat.
    if (!mine.hasBest && checked.total <= 0) {
        return false;
    }
    if (!mine.hasBest) {
        mine.hasBest = true;
        mine.bestTotal = checked.total;
        mine.bestRating = checked.rating;
        mine.bestRank = checked.rank;
        mine.bestDate = checked.date;
        return true;
    }
    // Strictly greater, so equalling the best neither counts as a new one nor moves its date.
    const bool newBest = checked.total > mine.bestTotal;
    if (newBest) {
        mine.bestTotal = checked.total;
        mine.bestDate = checked.date;
    }
    // Rating and rank rise on their own, whatever the total did. With a best of 5000, 1.2 and rank
    // 3, a result of 4000, 1.5 and rank 2 leaves 5000, 1.5 and rank 3, and returns false.
    mine.bestRating = std::max(mine.bestRating, checked.rating);
    mine.bestRank = std::max(mine.bestRank, checked.rank);
    return newBest;
}

RecordOutcome AddResult(const std::string& dir, int difficulty, const ResultEntry& entry) {
    RecordOutcome outcome;
    if (difficulty < 0 || difficulty >= kDifficulties) return outcome;
    try {
        std::string error;
        if (dir.empty()) {
            persist::Report("result not recorded: no folder for records");
            outcome.problem = RecordProblem::NoFolder;
            return outcome;
        }
        // Comes before the lock, whose file lives in this folder.
        if (!persist::MakeDirectories(dir, error)) {
            persist::Report("result not recorded: " + error);
            outcome.problem = RecordProblem::NotWritten;
            return outcome;
        }
        // Lives to the end of the try block, so the load, the insert and the write below all
        // happen under it. A lock that cannot be had is reported, and the result is recorded
        // anyway.
        const persist::FileLock lock(dir, kLockName);
        if (!lock.held()) persist::Report(lock.error() + "; recording the result without the lock");

        const std::string path = FilePath(dir);
        std::optional<Records> kept = persist::LoadOrSetAside<Records>(path, Records{}, Parse, Print, error);
        // The file holds something that could be neither read nor moved, so returning here, before
        // the write, is what keeps it.
        if (!kept) {
            persist::Report("result not recorded, so as not to write over " + path + ": " + error);
            outcome.problem = RecordProblem::Unreadable;
            return outcome;
        }
        outcome.records = std::move(*kept);
        outcome.newBestTotal = InsertResult(outcome.records, difficulty, entry);
        // If this fails, outcome.records and newBestTotal still include the new result, though the
        // file does not; callers tell the two apart by `saved`.
        outcome.saved = persist::WriteFileAtomically(path, RecordsToText(outcome.records), error);
        if (!outcome.saved) {
            persist::Report("result not recorded: " + error);
            outcome.problem = RecordProblem::NotWritten;
        }
    } catch (const std::exception& e) {
        persist::Report(std::string("result not recorded: ") + e.what());
        outcome.saved = false;
        outcome.problem = RecordProblem::NotWritten;
    }
    return outcome;
}

void RemoveOrphanedRecordsTemporaries(const std::string& dir) {
    if (dir.empty()) return;
    // The name passed in is the part before .tmp.<pid>, compared whole, so other programs'
    // temporaries in a shared folder are left alone. The lambda captures nothing, as it must to
    // convert to a plain function pointer.
    persist::RemoveOrphanedTemporaries(
        dir, [](std::string_view name) { return name == kFileName || name == kBadCopyName; });
}

std::string TodayDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    if (localtime_s(&local, &now) != 0) return "";
#else
    if (localtime_r(&now, &local) == nullptr) return "";
#endif
    char buffer[16];
    // Ten characters is exactly YYYY-MM-DD. A five-digit year would give 11 and is returned as "",
    // the unknown date.
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local) != 10) return "";
    return buffer;
}
