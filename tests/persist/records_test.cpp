/*
 * Covers the stored game results at two levels: the text form, which must survive a round trip,
 * and the file in a fresh folder, where AddResult reads, updates and saves. Difficulty indexes 0,
 * 1 and 2 are the tables easy, normal and hard. Much of the work is on bad input: a file that
 * parses is repaired value by value, while one that cannot be read is set aside before anything is
 * written in its place. Messages on stderr are counted, since a problem should be reported once.
 */
#include "persist/records.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/persist/persist_fixture.h"

namespace {

// The rating follows from the total, so 123456 gives about 4.1152, the best rating Sample stores.
// Passing a falling total to AddResult therefore lowers the rating too.
ResultEntry Entry(int total, const char* date = "2024-05-01", int rank = 2, bool cleared = true) {
    return ResultEntry{total, static_cast<float>(total) / 30000.0f, rank, date, cleared};
}

// Every kind of value: no best on Easy, negative and awkward numbers,
// ratings that print with many digits, an unknown date, a failed game.
Records Sample() {
    Records r;
    DifficultyRecords& normal = r.byDifficulty[1];
    normal.hasBest = true;
    normal.bestTotal = 123456;
    normal.bestRating = 4.115200042724609375f;
    normal.bestRank = 5;
    normal.bestDate = "2024-02-29";
    normal.recent = {Entry(123456, "2024-02-29", 5), Entry(-20, "", 0, false),
                     ResultEntry{7, 0.1f, 1, "1999-12-31", false}, ResultEntry{8, 1e-30f, 1, "2000-01-01", true}};
    DifficultyRecords& hard = r.byDifficulty[2];
    // A best with a total of 0: the total alone could not tell this from having no best.
    hard.hasBest = true;
    hard.bestTotal = 0;
    hard.bestRating = -2.5f;
    hard.recent = {ResultEntry{0, 123456.79f, 3, "", true}};
    return r;
}

std::vector<int> Totals(const DifficultyRecords& records) {
    std::vector<int> totals;
    for (const ResultEntry& e : records.recent) totals.push_back(e.total);
    return totals;
}

TEST(RecordsText, RoundTripsEveryField) {
    for (const Records& records : {Records{}, Sample()}) {
        std::string error;
        const auto back = RecordsFromText(RecordsToText(records), error);
        ASSERT_TRUE(back.has_value()) << error;
        EXPECT_EQ(*back, records);
        EXPECT_EQ(error, "");
    }
}

TEST(RecordsText, FloatsComeBackBitForBit) {
    // Across magnitudes, including values whose shortest digits lie close
    // to a rounding tie between two floats.
    std::vector<float> values = {0.0f, -0.0f, 1.0f / 3.0f, 2.5e-38f, 1e6f, -1e6f, 3.0f};
    // Steps of 1.37 give roughly a hundred values over thirteen powers of ten, with digits that
    // follow no tidy pattern.
    for (float v = 1e-7f; v < 1e6f; v *= 1.37f) values.push_back(v);
    for (const float v : values) {
        Records r;
        r.byDifficulty[0].recent = {ResultEntry{1, v, 0, "", false}};
        std::string error;
        const auto back = RecordsFromText(RecordsToText(r), error);
        ASSERT_TRUE(back.has_value()) << error;
        // Checked apart from the value because -0 and 0 compare equal, so the next line would miss
        // a lost sign.
        EXPECT_EQ(std::signbit(back->byDifficulty[0].recent[0].rating), std::signbit(v));
        EXPECT_EQ(back->byDifficulty[0].recent[0].rating, v);
    }
}

class RecordsFile : public PersistTest {};

TEST_F(RecordsFile, AddResultKeepsTheNewestTenAndTheBest) {
    // Newest first; the best moves only on a strictly higher total; rating
    // and rank keep their own best.
    struct Step {
        ResultEntry entry;
        bool newBest;
        int bestTotal;
        const char* bestDate;
    };
    // All steps go to one file and build on each other, so their order matters. The 500-point game
    // raises the best rank to 4 without touching the best total, and the later 2000-point game,
    // with rank 0, does not lower it.
    const std::vector<Step> steps = {
        {Entry(0, "2023-12-31", 0), false, 0, ""},                  // no points, no best
        {Entry(1000, "2024-01-01", 1), true, 1000, "2024-01-01"},   // the first with points is
        {Entry(500, "2024-01-02", 4), false, 1000, "2024-01-01"},   // lower, better rank
        {Entry(1000, "2024-01-03", 1), false, 1000, "2024-01-01"},  // a tie is not
        {Entry(2000, "2024-01-04", 0), true, 2000, "2024-01-04"},
    };
    for (const Step& step : steps) {
        const RecordOutcome outcome = AddResult(Dir(), 1, step.entry);
        EXPECT_TRUE(outcome.saved);
        EXPECT_EQ(outcome.newBestTotal, step.newBest) << step.entry.total;
        const DifficultyRecords& normal = outcome.records.byDifficulty[1];
        EXPECT_EQ(normal.bestTotal, step.bestTotal);
        EXPECT_EQ(normal.bestDate, step.bestDate);
        // What AddResult returns must match what a fresh load finds on disk.
        EXPECT_EQ(outcome.records, LoadRecords(Dir()));
    }
    const Records records = LoadRecords(Dir());
    EXPECT_EQ(Totals(records.byDifficulty[1]), (std::vector<int>{2000, 1000, 500, 1000, 0}));
    EXPECT_EQ(records.byDifficulty[1].bestRank, 4);
    EXPECT_FLOAT_EQ(records.byDifficulty[1].bestRating, 2000.0f / 30000.0f);
    EXPECT_FALSE(records.byDifficulty[0].hasBest);
    EXPECT_FALSE(records.byDifficulty[2].hasBest);

    // Twelve more results push out everything older and the first two of their own, leaving 12
    // down to 3. The best of 2000 stays although its entry is no longer among the recent ones, so
    // it cannot be worked out from that list.
    for (int total = 1; total <= 12; ++total) AddResult(Dir(), 1, Entry(total));
    EXPECT_EQ(Totals(LoadRecords(Dir()).byDifficulty[1]), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(LoadRecords(Dir()).byDifficulty[1].bestTotal, 2000);
}

TEST_F(RecordsFile, AddResultChecksTheEntryAsIfRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every field but the total and cleared is bad: NaN, a rank above the top one, and a date that
    // does not exist, since 2023 is no leap year. The date also carries a quote, a line break and
    // a table header, which would change the file's structure if written as they stand.
    const RecordOutcome outcome = AddResult(Dir(), 0, ResultEntry{10, nan, 9, "2023-02-29\"\n[hard]", true});
    ASSERT_TRUE(outcome.saved);
    const ResultEntry& kept = outcome.records.byDifficulty[0].recent.at(0);
    EXPECT_EQ(kept.rank, kMaxRankIndex);
    EXPECT_EQ(kept.rating, 0.0f);
    EXPECT_EQ(kept.date, "");
    EXPECT_EQ(LoadRecords(Dir()), outcome.records);
}

TEST_F(RecordsFile, AnotherDifficultySavesNothing) {
    for (const int difficulty : {-1, 3, 1000}) {
        // The folder does not exist beforehand, so its absence afterwards shows that a refused
        // difficulty leaves nothing on disk, not even an empty folder.
        EXPECT_FALSE(AddResult(Dir() + "/d", difficulty, Entry(5)).saved);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/d"));
}

// As for settings: unreadable files give empty records, others are
// repaired; always one line and records.toml.bad kept.
TEST_F(RecordsFile, BrokenFilesGiveEmptyRecordsOrRepairsWithOneLineAndABadCopy) {
    // Half of a valid file could by chance end cleanly and still parse, so the truncated case adds
    // an unclosed header to the cut text.
    const std::string full = RecordsToText(Sample());
    // One hundred results numbered in file order, to show which ones a too long list keeps. The
    // list is stored newest first, so the first ones, 0 to 9, must survive; rating, rank and
    // cleared are left out and take their defaults.
    std::string hundred = "[easy]\nbest_total = 99\n";
    for (int i = 0; i < 100; ++i) {
        hundred += "[[easy.recent]]\ntotal = " + std::to_string(i) + "\ndate = \"2024-03-01\"\n";
    }
    const std::vector<BrokenFile<Records>> cases = {
        {"garbage", "PK\x03\x04 zip {\"json\": true}", true, {}},
        {"truncated half file", full.substr(0, full.size() / 2) + "[[normal.rec", true, {}},
        {"number beyond 64 bits", "[hard]\nbest_total = 99999999999999999999\n",
         true, {}},
        {"duplicate key", "[easy]\nbest_total = 1\nbest_total = 2\n", true, {}},
        {"100 results", hundred, false,
         [](Records& r) {
             // The file has no key for this: a best_total that can be used is what makes a best.
             r.byDifficulty[0].hasBest = true;
             r.byDifficulty[0].bestTotal = 99;
             for (int i = 0; i < kRecentResults; ++i) {
                 r.byDifficulty[0].recent.push_back(ResultEntry{i, 0.0f, 0, "2024-03-01", false});
             }
         }},
        {"bad dates",
         "[easy]\nbest_total = 5\nbest_date = \"yesterday\"\n"
         "[[easy.recent]]\ndate = \"2023-02-29\"\n[[easy.recent]]\ndate = \"2024-13-01\"\n"
         "[[easy.recent]]\ndate = 2024-02-29\n[[easy.recent]]\ndate = \"2024-1-01\"\n"
         "[[easy.recent]]\ndate = 20240101\n",
         false,
         [](Records& r) {
             r.byDifficulty[0].hasBest = true;
             r.byDifficulty[0].bestTotal = 5;
             // A bad date costs the entry its date, not its place: five entries in, five out. Only
             // the third keeps one, because a bare TOML date is accepted as well as a string; a
             // missing zero, month 13 and a plain number are not.
             r.byDifficulty[0].recent = {ResultEntry{}, ResultEntry{}, ResultEntry{0, 0.0f, 0, "2024-02-29", false},
                                         ResultEntry{}, ResultEntry{}};
         }},
        {"huge and negative numbers",
         "[normal]\nbest_total = 9223372036854775807\nbest_rating = 1e300\nbest_rank = -2\n"
         "[[normal.recent]]\ntotal = -9223372036854775808\nrating = -inf\nrank = 6\n"
         "[[normal.recent]]\nrating = nan\n",
         false,
         [](Records& r) {
             DifficultyRecords& n = r.byDifficulty[1];
             n.hasBest = true;
             // Numbers out of range go to the nearest limit: 2^63 - 1 becomes the largest int,
             // 1e300 the largest rating and rank -2 becomes 0. Infinity is limited the same way,
             // but NaN has no nearest limit and becomes 0.
             n.bestTotal = std::numeric_limits<int>::max();
             n.bestRating = static_cast<float>(kMaxRatingMagnitude);
             n.bestRank = 0;
             n.recent = {ResultEntry{std::numeric_limits<int>::min(), static_cast<float>(-kMaxRatingMagnitude),
                                     kMaxRankIndex, "", false},
                         ResultEntry{}};
         }},
        {"wrong types",
         "[hard]\nbest_total = \"lots\"\n[[hard.recent]]\ntotal = 1.5\ncleared = 1\n[normal]\nrecent = 3\n"
         "[easy]\nrecent = [1, {total = 4}]\n",
         false,
         [](Records& r) {
             // A value of the wrong type is dropped on its own. The hard entry stays with
             // defaults, and the text as best_total leaves no best. In easy's list the bare 1 goes
             // and the inline table stays; normal's recent, not being a list, gives nothing.
             r.byDifficulty[2].recent = {ResultEntry{}};
             r.byDifficulty[0].recent = {ResultEntry{4, 0.0f, 0, "", false}};
         }},
        // toml++ would recurse once a level and overflow the stack.
        {"key nested 100,000 deep", NestedKey("", 100000, " = 1\n"), true, {}},
        {"table header nested 100,000 deep", NestedKey("[", 100000, "]\n"), true, {}},
        {"array header nested 100,000 deep", NestedKey("[[", 100000, "]]\n"), true, {}},
    };
    ExpectSetAsideAndRepaired("records.toml", LoadRecords, cases);
}

TEST_F(RecordsFile, AResultOnABrokenFileIsKeptAndTheFileSetAside) {
    WriteFile("records.toml", "[easy\n");
    testing::internal::CaptureStderr();
    // AddResult does the loading here, so it must report and set aside by itself. The old records
    // count as empty, which makes 77 a new best.
    const RecordOutcome outcome = AddResult(Dir(), 2, Entry(77));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_TRUE(outcome.saved);
    EXPECT_TRUE(outcome.newBestTotal);
    EXPECT_EQ(ReadFile("records.toml.bad"), "[easy\n");
    EXPECT_EQ(Totals(LoadRecords(Dir()).byDifficulty[2]), std::vector<int>{77});
}

// A file the game cannot read still holds results: it is set aside before
// a result is written, and when it cannot be, nothing is written over it.
class UnreadableRecords : public UnreadableFileTest {};

TEST_P(UnreadableRecords, AreSetAsideBeforeAResultIsWritten) {
    const std::string bytes = WriteUnreadable("records.toml", RecordsToText(Sample()));
    testing::internal::CaptureStderr();
    const RecordOutcome outcome = AddResult(Dir(), 0, Entry(5));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("records.toml.bad"), std::string::npos) << err;
    EXPECT_TRUE(outcome.saved);
    // The copy may still have no read permission, as the original did, so ReadBack restores it
    // before comparing.
    EXPECT_EQ(ReadBack("records.toml.bad"), bytes);
    EXPECT_EQ(Totals(LoadRecords(Dir()).byDifficulty[0]), std::vector<int>{5});
}

TEST_P(UnreadableRecords, ThatCannotBeSetAsideAreNotWrittenOver) {
    // With every name for a copy taken, setting the file aside has to fail.
    BlockBadCopies("records.toml");
    const std::string bytes = WriteUnreadable("records.toml", RecordsToText(Sample()));
    testing::internal::CaptureStderr();
    // Loading gives the same empty records as a missing file would. AddResult must still tell the
    // two apart, or it would save one result over all those in the file.
    EXPECT_EQ(LoadRecords(Dir()), Records{});
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);

    testing::internal::CaptureStderr();
    const RecordOutcome outcome = AddResult(Dir(), 0, Entry(5));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.problem, RecordProblem::Unreadable);
    // The bytes are compared as well as the outcome, so a write that was reported as failed but
    // still touched the file would show.
    EXPECT_EQ(ReadBack("records.toml"), bytes);
}

// Runs each test above once for a file over the size cap and once for one without permissions; the
// fixture skips the second on Windows and for root.
INSTANTIATE_TEST_SUITE_P(Ways, UnreadableRecords, kUnreadableWays, UnreadableName);

TEST(TodayDate, IsAValidIsoDate) {
    const std::string today = TodayDate();
    ASSERT_EQ(today.size(), 10u);
    std::string error;
    // The reader serves as the date check: it blanks a date that is malformed or not in the
    // calendar, so getting the same text back proves today's is valid.
    const auto back = RecordsFromText("[easy]\nbest_total = 1\nbest_date = \"" + today + "\"\n", error);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->byDifficulty[0].bestDate, today);
    EXPECT_EQ(error, "");
}

}  // namespace
