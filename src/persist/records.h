#pragma once

// The player's records, kept between runs in <data dir>/records.toml: per
// difficulty the best and the last ten results. Any number of running
// copies of the game may add results at once; none is lost.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kDifficulties = 3;      // 0 Easy, 1 Normal, 2 Hard
inline constexpr int kRecentResults = 10;    // results kept per difficulty
inline constexpr int kMaxRankIndex = 5;      // rank letters D, C, B, A, S, SS
// Ratings are total / par, about 0..3 in play; the bounds only keep a
// hand-edited file's number a float.
inline constexpr double kMaxRatingMagnitude = 1e6;

struct ResultEntry {
    int total = 0;
    float rating = 0.0f;  // total / par
    int rank = 0;         // 0..kMaxRankIndex: D..SS
    std::string date;     // "YYYY-MM-DD", or "" when unknown
    bool cleared = false; // the stage was cleared, not lost

    bool operator==(const ResultEntry&) const = default;
};

struct DifficultyRecords {
    // False until a result with points on this difficulty has been kept;
    // the best fields are then meaningless.
    bool hasBest = false;
    int bestTotal = 0;
    // The best of each over all results kept, which need not be one game's.
    float bestRating = 0.0f;
    int bestRank = 0;
    // The day bestTotal was made, "YYYY-MM-DD" or "".
    std::string bestDate;
    // Newest first, at most kRecentResults.
    std::vector<ResultEntry> recent;

    bool operator==(const DifficultyRecords&) const = default;
};

struct Records {
    DifficultyRecords byDifficulty[kDifficulties];

    bool operator==(const Records&) const = default;
};

// The file's text: an [easy], [normal] and [hard] section each, the best as
// best_* keys and the results as [[<difficulty>.recent]] tables.
std::string RecordsToText(const Records& records);

// Reads the text form. Not TOML at all: nullopt, with "line L, column C:
// what" in `error`. Otherwise the records, with the same repairs as
// settings: numbers clamped (rank to 0..5), values of the wrong type reset,
// dates that are not real days emptied, lists cut to the newest ten;
// `error` is then empty, or names the first repair.
std::optional<Records> RecordsFromText(std::string_view text, std::string& error);

// <dir>/records.toml, with the policy of LoadSettings (missing: empty
// records silently; unreadable or broken: set aside as records.toml.bad,
// older copies as .bad.1 and on, and one line, or left as it is when it
// cannot be moved; repaired: one line, the original kept as
// records.toml.bad). Never throws.
Records LoadRecords(const std::string& dir);

// Atomically replaces <dir>/records.toml, creating the folder when missing;
// a file there that cannot be read is set aside first, and never replaced
// when it cannot be. False after one line on stderr; the old file is then
// intact. Overwrites whatever another copy of the game added meanwhile:
// results go through AddResult.
bool SaveRecords(const std::string& dir, const Records& records);

// Why a result is not in the file.
enum class RecordProblem {
    None,        // it is, or there was nothing to add (a difficulty outside 0..2)
    NoFolder,    // there is nowhere to keep records
    Unreadable,  // records.toml cannot be read, nor set aside, so it is not written over
    NotWritten,  // the folder or the file could not be written
};

struct RecordOutcome {
    // The result is in the file.
    bool saved = false;
    RecordProblem problem = RecordProblem::None;
    // Its total beats every total kept before on that difficulty (the first
    // result on a difficulty does).
    bool newBestTotal = false;
    // The records as written: the file's, with any other copy's results,
    // and this one. Empty when the file could not be read.
    Records records;
};

// Puts one game's result into `records`: first in the difficulty's list
// (keeping ten), and into the best. The entry is checked like a read value
// (rank clamped, a bad date emptied). True when its total beats every one
// kept before on that difficulty; a total of 0 or less is never a best. A
// difficulty outside 0..2 changes nothing.
bool InsertResult(Records& records, int difficulty, const ResultEntry& entry);

// Adds one game's result to <dir>/records.toml: under the lock
// <dir>/records.lock, re-reads the file, inserts the result as above, and
// writes atomically. A file that cannot be read is set aside first (as
// LoadRecords does), and not written over when it cannot be. A difficulty
// outside 0..2 saves nothing. Never throws.
RecordOutcome AddResult(const std::string& dir, int difficulty, const ResultEntry& entry);

// What writers of <dir>/records.toml killed mid-write left: their temporary
// files, when their process is gone. For the start.
void RemoveOrphanedRecordsTemporaries(const std::string& dir);

// Today in local time as "YYYY-MM-DD", for ResultEntry::date.
std::string TodayDate();
