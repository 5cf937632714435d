/*
 * Tests the simulator from its option parser up to whole games, inside the test process.
 * ParseSimArguments and PlanSimRun are called directly, while the SimulatorTest cases go through
 * RunSim, which hands RunSimulator a command line and string streams and returns the exit status
 * with both outputs. Scripts and replays reach it as ScriptFile temporaries, which have to outlive
 * the run that reads them. ParseLines turns a printed dump into one JSON object a line, and the
 * play tests check these by frame. Their frame numbers follow from the length of the key script,
 * so changing IntoPlayScript shifts them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "replay/state_json.h"
#include "state/game_session.h"
#include "tools/sim/simulator.h"
#include "tests/temp_path.h"

namespace {

constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
constexpr KitKeySet kSpace = KitKeyBit(KitKey::Space);
constexpr KitKeySet kShiftLeft = KitKeyBit(KitKey::LeftShift) | KitKeyBit(KitKey::Left);

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Takes its own copy of the arguments, since the program name goes in front and argv needs
// pointers to writable characters. Those pointers lead into args, so args must not change once the
// loop has run.
RunResult RunSim(std::vector<std::string> args) {
    args.insert(args.begin(), "shooting3d-sim");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.status = RunSimulator(static_cast<int>(argv.size()), argv.data(), out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// A key script in a file of its own, removed with the test.
class ScriptFile {
public:
    // Works only while a test is running, because the file name is built from the current test's
    // suite and name. The text is written through a temporary stream, which is flushed and closed
    // at the end of its statement, before a simulator run can open the file.
    explicit ScriptFile(const std::string& text) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = TestTempPath(std::string("sim_") + info->test_suite_name() + "_" + info->name() + "_" +
                             std::to_string(counter_++) + ".keys");
        std::ofstream(path_) << text;
    }
    // The file goes with the object, so a path taken from Path() is of use only while the object
    // lives.
    ~ScriptFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    // Shared by all ScriptFile objects, so that several in one test, or one per pass of a loop,
    // get different names.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// A line that is not valid JSON, an empty one included, makes parse throw and so fails the test
// instead of being passed over. Empty text gives no lines.
std::vector<nlohmann::json> ParseLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

TEST(SimArgumentsTest, AcceptsEveryOption) {
    const SimOptions o =
        ParseSimArguments({"--input", "a.keys", "--frames", "600", "--dump-every", "60", "--dump-at", "1,7,7,3",
                           "--invincible", "--bullets"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.inputPath, "a.keys");
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.dumpEvery, 60);
    // The list stays as typed, with the repeated 7 and the 3 out of order: the parser neither
    // sorts it nor drops duplicates.
    EXPECT_EQ(o.dumpAt, (std::vector<int>{1, 7, 7, 3}));
    EXPECT_TRUE(o.invincible);
    EXPECT_TRUE(o.bullets);
    EXPECT_FALSE(o.help);

    const SimOptions defaults = ParseSimArguments({"--frames", "1"});
    EXPECT_EQ(defaults.error, "");
    EXPECT_FALSE(defaults.invincible);
    EXPECT_FALSE(defaults.verify);
    EXPECT_TRUE(ParseSimArguments({"--help"}).help);

    const SimOptions replay = ParseSimArguments({"--replay", "a.replay", "--verify", "--dump-every", "5"});
    EXPECT_EQ(replay.error, "");
    EXPECT_EQ(replay.replayPath, "a.replay");
    EXPECT_TRUE(replay.verify);
    EXPECT_EQ(ParseSimArguments({"--input", "a.keys", "--record", "game.replay"}).recordPath, "game.replay");
}

TEST(SimArgumentsTest, RejectsBadArguments) {
    // The error is only the beginning of the expected message, so the wording after it can change
    // without touching the table.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // An empty item in a --dump-at list is an error wherever it stands, in the middle as in
    // \"5,,6\" or at the end as in \"5,\", and the message quotes that item, not the whole list.
    const Case cases[] = {
        {{"--frames", "0"}, "--frames \"0\" is not a whole number"},
        {{"--frames", "-3"}, "--frames \"-3\""},
        {{"--frames", "ten"}, "--frames \"ten\""},
        {{"--frames", "10000001"}, "--frames \"10000001\""},
        {{"--dump-every", "0"}, "--dump-every \"0\""},
        {{"--dump-at", "5,,6"}, "--dump-at frame \"\""},
        {{"--dump-at", "5,0"}, "--dump-at frame \"0\""},
        {{"--dump-at", "5,"}, "--dump-at frame \"\""},
        {{"--seed", "1"}, "unknown option \"--seed\""},
        {{"--replay", "a.replay", "--input", "a.keys"}, "--replay plays the replay's own input"},
        {{"--replay", "a.replay", "--frames", "5"}, "--replay plays the replay's own input"},
        {{"--verify", "--input", "a.keys"}, "--verify needs --replay FILE"},
        {{"--replay", "a.replay", "--record", "b.replay"}, "--record records a run of --input"},
        {{"--input", "a.keys", "--record", "b.replay", "--invincible"}, "--invincible changes play"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "5", "--input"}, "--input needs a value"},
        {{"--input", ""}, "--input needs a file name"},
        {{"--frames", "5", "--frames", "6"}, "--frames is given twice"},
        {{"--bullets", "--bullets"}, "--bullets is given twice"},
        {{"--frame", "5"}, "unknown option \"--frame\""},
        {{"--frames=5"}, "unknown option \"--frames=5\""},
        {{"script.keys"}, "unexpected argument \"script.keys\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // rfind with position 0 can match at the very start alone, which makes this a prefix test.
        // The full message is printed on failure.
        EXPECT_EQ(ParseSimArguments(c.args).error.rfind(c.error, 0), 0U) << ParseSimArguments(c.args).error;
    }
}

TEST(SimPlanTest, ScriptAndFramesGiveOneKeySetPerFrame) {
    // Two frames of Z and one of X, so the script on its own makes a run of three frames.
    KeyScript script = ParseKeyScript("2 Z\n1 X\n");
    SimOptions options;

    // To the end of the script; only the last frame printed by default.
    SimPlan plan = PlanSimRun(options, &script);
    EXPECT_EQ(plan.error, "");
    EXPECT_EQ(plan.keys, (std::vector<KitKeySet>{kZ, kZ, KitKeyBit(KitKey::X)}));
    // Indexed by frame number, which starts at 1, so there is one entry more than there are key
    // sets and entry 0 stays false.
    EXPECT_EQ(plan.dumped, (std::vector<bool>{false, false, false, true}));

    // --frames cuts the script short or holds no key after it.
    options.frames = 2;
    EXPECT_EQ(PlanSimRun(options, &script).keys, (std::vector<KitKeySet>{kZ, kZ}));
    options.frames = 5;
    options.dumpEvery = 2;
    options.dumpAt = {5, 1};
    plan = PlanSimRun(options, &script);
    EXPECT_EQ(plan.keys, (std::vector<KitKeySet>{kZ, kZ, KitKeyBit(KitKey::X), 0, 0}));
    // Every second frame gives 2 and 4, and --dump-at adds 1 and 5, in whatever order they were
    // listed; frame 3 stays out.
    EXPECT_EQ(plan.dumped, (std::vector<bool>{false, true, true, false, true, true}));

    options.dumpAt = {6};
    EXPECT_EQ(PlanSimRun(options, &script).error, "--dump-at frame 6 is past the run's last frame, 5");
    // With neither a script nor --frames nothing sets the run's length, and a script without steps
    // is no better. --frames alone is enough, as the last check shows: it runs with no key held.
    EXPECT_NE(PlanSimRun(SimOptions{}, nullptr).error, "");
    const KeyScript empty = ParseKeyScript("# nothing\n");
    EXPECT_NE(PlanSimRun(SimOptions{}, &empty).error, "");
    options = SimOptions{};
    options.frames = 3;
    EXPECT_EQ(PlanSimRun(options, nullptr).keys, (std::vector<KitKeySet>{0, 0, 0}));
}

TEST(SimulatorTest, BadInputPrintsOneLineAndNothingElse) {
    const ScriptFile malformed("1 Z\n\n3 JUMP\n");
    const ScriptFile empty("# no steps\n");
    const ScriptFile good("10\n");
    const ScriptFile escapes("1 \x1b[2J\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The good script lasts ten frames, which puts --dump-at 11 just past its end. The last case
    // shows that --help does not excuse an unknown option beside it.
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "--frames \"0\""},
        {{"--input", malformed.Path()}, "\"" + malformed.Path() + "\": line 3: unknown key \"JUMP\""},
        // A terminal's escape sequence in the script is shown, not sent.
        {{"--input", escapes.Path()}, "\"" + escapes.Path() + "\": line 1: unknown key \"\\x1B[2J\""},
        {{"--input", "/nonexistent/dir/x.keys"}, "cannot read the script \"/nonexistent/dir/x.keys\""},
        // An endless input is cut off, not read until memory runs out.
        {{"--input", "/dev/zero"}, "the script \"/dev/zero\" is longer than 64 MB"},
        {{"--input", std::filesystem::temp_directory_path().string()}, "cannot read the script"},
        {{"--input", empty.Path()}, "the script holds no frames"},
        {{}, "nothing to run"},
        {{"--input", good.Path(), "--dump-at", "11"}, "--dump-at frame 11 is past"},
        {{"--input", good.Path(), "--help", "--colour"}, "unknown option \"--colour\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const RunResult r = RunSim(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("shooting3d-sim: " + c.error, 0), 0U) << r.err;
        // The first newline is also the last character, so there is exactly one line and it is
        // finished. An empty err would pass this check by itself, as size() - 1 wraps round to
        // npos; the prefix check above rules that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    }
}

// A tampered replay is refused before it plays (exit 2) or fails its
// verification (exit 3), with one line; it never crashes the simulator.
TEST(SimulatorTest, VerifyingATamperedReplay) {
    std::string good;
    {
        // Binary mode keeps the bytes as they are on disk, so the replacements below can match on
        // \"\\n\".
        std::ifstream in(std::string(TEST_DATA_DIR) + "/../replays/hard.replay", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The score case edits this very line. If the replay is recorded anew with another score, the
    // test stops here and the table needs new values.
    ASSERT_NE(good.find("\nscore 570\n"), std::string::npos);
    // Edits a copy of the good replay at the first match. When the text to replace is missing, the
    // test is marked failed and the copy comes back unchanged, because replace would throw on
    // npos.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        int status;
        std::string error;
    };
    // The untouched replay comes first, to show that the failures below come from the edits.
    // Values outside a field's range end with status 2; a value within range that disagrees with
    // the game played, or another version, ends with 3.
    const Case cases[] = {
        {good, 0, ""},
        {replaced("set PlayerShip.gunSide 0\n", "set PlayerShip.gunSide -30000\n"), 2,
         "PlayerShip.gunSide: a value outside 0..1"},
        {replaced("set GameSession.difficulty 2\n", "set GameSession.difficulty 7\n"), 2,
         "GameSession.difficulty: a value outside 0..2"},
        {replaced("set PlayerShip.maxHitPoints 20\n", "set PlayerShip.maxHitPoints 0\n"), 2,
         "PlayerShip.maxHitPoints: a value outside 1..65536"},
        {replaced("\nscore 570\n", "\nscore 99999\n"), 3, "desync at frame 2102: the header's score is 99999"},
        // A carried value that nothing in the stage reads back still shows
        // at the first check.
        {replaced("set GameSession.tutorialFlags 0 0 0 0\n", "set GameSession.tutorialFlags 0 0 0 1\n"), 3,
         "desync at frame 60: tables that differ: GameSession"},
        {replaced("\ngame 0.1.0\n", "\ngame 9.9.9\n"), 3, "recorded by version \"9.9.9\" of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const ScriptFile replay(c.text);
        const RunResult r = RunSim({"--replay", replay.Path(), "--verify"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // For the good replay c.error is empty and the search above matches trivially, so this
        // check is the one that demands no error line.
        EXPECT_EQ(r.err.find('\n'), c.error.empty() ? std::string::npos : r.err.size() - 1);
    }
}

TEST(SimulatorTest, HelpNamesTheDefaults) {
    const RunResult r = RunSim({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // These are pieces of the help text itself, so rewording the help can mean changing this list.
    for (const char* word : {"--frames", "Without it the run ends with the", "--replay", "null", "--invincible"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

TEST(StateJsonTest, TablesAreValidJsonWithExactFloats) {
    // GameSession is global state. It is put back before the first check, because a failing ASSERT
    // returns at once and would leave the odd values to later tests.
    const GameSessionTable saved = GameSession;
    GameSession = GameSessionTable{};
    // Larger than 2147483647, so it would come out negative if it were printed as a signed 32-bit
    // number.
    GameSession.phaseFrames = 4000000000U;
    // JSON has no way to write NaN or infinity; both are expected as null.
    GameSession.measuredFps = std::numeric_limits<float>::quiet_NaN();
    GameSession.screenScaleX = std::numeric_limits<float>::infinity();
    GameSession.reticleDistance = 0.1f;
    GameSession.screenScaleY = -1.0e-30f;
    std::string text;
    AppendSnapshotJson(text, 7, true);
    GameSession = saved;

    ASSERT_EQ(text.back(), '\n');
    ASSERT_EQ(text.find('\n'), text.size() - 1);
    const nlohmann::json line = nlohmann::json::parse(text);
    EXPECT_EQ(line["frame"], 7);
    const nlohmann::json& session = line["GameSession"];
    EXPECT_EQ(session["phaseFrames"], 4000000000U);
    EXPECT_TRUE(session["measuredFps"].is_null());
    EXPECT_TRUE(session["screenScaleX"].is_null());
    EXPECT_EQ(session["screenScaleY"].get<float>(), -1.0e-30f);
    // Looks at the raw text, since parsing back to float would hide surplus digits: 0.1f widened
    // to double prints as 0.10000000149011612. The closing brace also ties the check to
    // reticleDistance being the last field of its table.
    EXPECT_NE(text.find("\"reticleDistance\":0.1}"), std::string::npos);
    for (const char* table : {"GameSession", "PlayerShip", "ResultTally", "BossUnit", "StageScript", "Enemy",
                              "PlayerShot", "EnemyBullet", "ParticleGroups", "CameraRig"}) {
        EXPECT_TRUE(line.contains(table)) << table;
    }
    // Arrays must keep their full length and nesting, for instance two muzzles of three
    // coordinates each. Resizing one of these arrays in the game means changing its number here.
    EXPECT_EQ(session["tutorialFlags"].size(), 4U);
    EXPECT_EQ(line["CameraRig"]["skyUp"].size(), 3U);
    EXPECT_EQ(line["PlayerShip"]["gunMuzzles"].size(), 2U);
    EXPECT_EQ(line["PlayerShip"]["gunMuzzles"][1].size(), 3U);
    EXPECT_EQ(line["BossUnit"]["hitBoxSize"].size(), 10U);
    EXPECT_EQ(line["BossUnit"]["work"].size(), 10U);
    EXPECT_EQ(line["ParticleGroups"]["liveByGroup"].size(), 15U);
    EXPECT_EQ(line["EnemyBullet"]["liveByKind"].size(), 4U);
}

// The title, then the difficulty menu, the choice and the loading screen:
// Z, release, the arrow (if any) and its release, Z.
std::string IntoPlayScript(int difficulty) {
    // Indexed by difficulty, which must be 0 to 2. The menu opens on 1, so that one needs no
    // arrow. The whole script is 3 frames long for difficulty 1 and 5 for the others.
    const char* const choice[3] = {"1 UP\n1\n", "", "1 DOWN\n1\n"};
    return std::string("1 Z\n1\n") + choice[difficulty] + "1 Z\n";
}

TEST(SimulatorTest, SameScriptPrintsTheSameBytes) {
    // 5 frames of menus, then 61 + 200 + 100 + 60, make 426 in all.
    const ScriptFile hard(IntoPlayScript(2) + "61\n200 Z LEFT\n100 X RIGHT\n60\n");
    const ScriptFile other("1 Z\n1\n1 Z\n61\n150 Z UP\n");
    const std::vector<std::string> args = {"--input", hard.Path(), "--dump-every", "7", "--bullets"};
    const RunResult first = RunSim(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // 426 / 7 rounds down to 60, for frames 7 to 420. Frame 426 is not printed, so giving
    // --dump-every replaces the default of printing the last frame.
    EXPECT_EQ(ParseLines(first.out).size(), 426U / 7);
    // Another game in between leaves nothing behind for the next run.
    ASSERT_EQ(RunSim({"--input", other.Path(), "--invincible"}).status, 0);
    const RunResult second = RunSim(args);
    // Compares the text itself, so a difference in number format or field order counts as well.
    EXPECT_EQ(second.out, first.out);
}

TEST(SimulatorTest, EachDifficultyRunsFromTheTitleIntoPlay) {
    constexpr int kShipHitPoints[3] = {200, 100, 20};
    // Long enough to take in both halves of the first wave, the later of which shows at
    // phaseFrames 131.
    constexpr int kPlayFrames = 140;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        SCOPED_TRACE(difficulty);
        const std::string menus = IntoPlayScript(difficulty);
        // The pass of the loading Z shows the empty bar, 60 more show it
        // filling, and the pass that ends the loading moves on into play.
        const int keyPresses = difficulty == 1 ? 3 : 5;
        // On Hard the five menu frames put the loading Z on frame 5, the bar fills during frames 6
        // to 65, and play begins on frame 66. On difficulty 1 it begins on frame 64.
        const int firstPlayFrame = keyPresses + 61;
        // The 61 idle frames here end on the first frame of play, so the run has firstPlayFrame +
        // kPlayFrames frames: on Hard 5 + 201 = 206.
        const ScriptFile script(menus + std::to_string(61 + kPlayFrames) + "\n");
        const RunResult r = RunSim({"--input", script.Path(), "--dump-every", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<nlohmann::json> lines = ParseLines(r.out);
        ASSERT_EQ(static_cast<int>(lines.size()), firstPlayFrame + kPlayFrames);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i]["frame"], static_cast<int>(i) + 1);
        }

        // Frame n is at index n - 1, so the frame before play begins is at firstPlayFrame - 2.
        const nlohmann::json& lastLoading = lines[static_cast<std::size_t>(firstPlayFrame - 2)];
        EXPECT_EQ(lastLoading["GameSession"]["phaseFrames"], 0);
        for (int frame = firstPlayFrame; frame <= firstPlayFrame + kPlayFrames; ++frame) {
            SCOPED_TRACE(frame);
            const nlohmann::json& line = lines[static_cast<std::size_t>(frame - 1)];
            const nlohmann::json& session = line["GameSession"];
            ASSERT_EQ(session["stage"], 1);
            ASSERT_EQ(session["difficulty"], difficulty);
            ASSERT_EQ(session["phase"], 0);
            ASSERT_EQ(session["phaseFrames"], frame - firstPlayFrame + 1);
            ASSERT_EQ(line["PlayerShip"]["maxHitPoints"], kShipHitPoints[difficulty]);
            // Nothing has fired at the fighter before the first wave is in.
            if (frame - firstPlayFrame < 131) {
                ASSERT_EQ(line["PlayerShip"]["hitPoints"], kShipHitPoints[difficulty]);
            }
        }

        // The first wave: the script runs before the frame's count goes up,
        // so a spawn at phaseFrames t shows in the frame that ends at t + 1.
        const auto liveEnemiesAt = [&](int phaseFrames) {
            // Play frame firstPlayFrame has phaseFrames 1, and the index is one below the frame
            // number, hence the 2. On Hard, phaseFrames 121 is frame 186, at index 185.
            return lines[static_cast<std::size_t>(firstPlayFrame + phaseFrames - 2)]["Enemy"]["slots"];
        };
        // Nothing at 120 and two enemies at 121 pin the first spawn to a single frame; the second
        // pair shows by 131.
        EXPECT_TRUE(liveEnemiesAt(120).empty());
        const nlohmann::json upper = liveEnemiesAt(121);
        ASSERT_EQ(upper.size(), 2U);
        const nlohmann::json both = liveEnemiesAt(131);
        ASSERT_EQ(both.size(), 4U);
        // Slots 0 and 1 are read from the earlier dump and 2 and 3 from the later one, so that
        // each enemy is measured soon after its spawn. The tolerance of 220 covers two frames of
        // about 105 units.
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(slot);
            // Spawned, then moved in the same frame: up to two frames of
            // flight, about 105 world units each.
            const nlohmann::json& enemy = slot < 2 ? upper[static_cast<std::size_t>(slot)]
                                                   : both[static_cast<std::size_t>(slot)];
            EXPECT_EQ(enemy["slot"], slot);
            EXPECT_EQ(enemy["kind"], 0);
            const std::vector<float> p = enemy["position"];
            EXPECT_NEAR(std::abs(p[0]), 5000, 220);
            EXPECT_NEAR(p[1], slot < 2 ? 800 : 500, 220);
            EXPECT_NEAR(p[2], 1500, 220);
        }
        // The check above drops the sign of x, so this one shows that the two enemies of a pair
        // come in on opposite sides.
        EXPECT_LT(upper[0]["position"][0].get<float>() * upper[1]["position"][0].get<float>(), 0);
        EXPECT_LT(both[2]["position"][0].get<float>() * both[3]["position"][0].get<float>(), 0);
    }
}

TEST(SimulatorTest, InvincibleFighterTakesHitsButIsNeverLost) {
    // Hard, standing still and firing into the first waves, which shoot back.
    const ScriptFile script(IntoPlayScript(2) + "61\n1400 Z\n");
    const auto lowestHitPoints = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--input", script.Path(), "--dump-every", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = RunSim(args);
        // EXPECT, because ASSERT returns without a value and cannot be used in a lambda that
        // returns an int.
        EXPECT_EQ(r.status, 0) << r.err;
        int lowest = 20;
        for (const nlohmann::json& line : ParseLines(r.out)) {
            // Counts only lines with the Hard fighter's maximum of 20, so hit points from frames
            // where the table holds another maximum do not pull the result down.
            if (line["PlayerShip"]["maxHitPoints"] == 20) {
                lowest = std::min(lowest, line["PlayerShip"]["hitPoints"].get<int>());
            }
        }
        return lowest;
    };
    // The run without the option shows that this script is deadly; if it were not, surviving with
    // --invincible would prove nothing.
    EXPECT_LE(lowestHitPoints({}), 0);
    const int invincible = lowestHitPoints({"--invincible"});
    EXPECT_GT(invincible, 0);
    // Hits still have to cost points under --invincible: a fighter left at the full 20 would mean
    // that they no longer count.
    EXPECT_LT(invincible, 20);
}

// A whole stage on Easy, standing in the middle and firing: the waves, the
// boss's fight and wreck, the ending and the tally, with the clocks the
// timetable gives.
TEST(SimulatorTest, AWholeStageRunsFromTheTitleToTheResult) {
    // 5 + 61 + 8300 frames. The loop below stops reading at the end of the stage, so the script
    // may run on past it.
    const ScriptFile script(IntoPlayScript(0) + "61\n8300 Z\n");
    const RunResult r = RunSim({"--input", script.Path(), "--dump-every", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> phases;
    bool ended = false;
    for (const nlohmann::json& line : ParseLines(r.out)) {
        SCOPED_TRACE(line["frame"].get<int>());
        const nlohmann::json& session = line["GameSession"];
        const int phase = session["phase"];
        const int stageFrames = session["stageFrames"];
        const int phaseFrames = session["phaseFrames"];
        if (ended) {
            break;
        }
        // The fade's last frame ends the stage; the front end takes over.
        if (phase == 10000 && session["fadeLevel"] == 0) {
            // On this frame the phase is still 10000 but the stage is already 0. The test has to
            // stand before the stage filter below, which would skip the frame and leave ended
            // false.
            ended = true;
            EXPECT_EQ(session["stage"], 0);
            EXPECT_EQ(line["Enemy"]["nextSlot"], 53);
            EXPECT_EQ(line["BossUnit"]["state"], 0);
            continue;
        }
        // Passes over frames outside stage 1 and those where the stage is set but its clock has
        // not yet left 0, so that they add nothing to phases.
        if (session["stage"] != 1 || (phase == 0 && stageFrames == 0)) {
            continue;
        }
        // Notes a phase only when it differs from the last one. A long phase gives one entry, but
        // going back to an earlier phase would add another, so the list pins the order too.
        if (phases.empty() || phases.back() != phase) {
            phases.push_back(phase);
        }
        ASSERT_GT(line["PlayerShip"]["hitPoints"].get<int>(), 0);
        // The fight begins on stage frame 4847 on every difficulty.
        if (phase == 10) {
            // Both clocks go up by one a frame, so the difference holds for the whole phase: the
            // first frame of the fight has stageFrames 4847 and phaseFrames 1.
            EXPECT_EQ(stageFrames - phaseFrames, 4846);
        }
        // From the fight to the first frame of the ending, every frame cost
        // a point of the boss bonus. The ending's first frame saw
        // phaseFrames 1.
        if (phase == 10000) {
            // Gives the same stage frame on each frame of the ending. Both ends count in the
            // bonus: an ending begun on stage frame 5847 would cost 1001 points and leave 18999.
            const int endingBegan = stageFrames - phaseFrames + 1;
            EXPECT_EQ(line["ResultTally"]["bossBonus"], 20000 - (endingBegan - 4847 + 1));
        }
    }
    std::vector<int> expected;
    for (int phase = 0; phase <= 18; ++phase) {
        expected.push_back(phase);
    }
    // Phase 18's advance leaves 19 for one frame; the ending rewrites it.
    expected.push_back(19);
    expected.push_back(10000);
    EXPECT_EQ(phases, expected);
    // Without this, a run that used up its script before the fade was over would skip the checks
    // on the last frame unnoticed.
    EXPECT_TRUE(ended);
}

}  // namespace
