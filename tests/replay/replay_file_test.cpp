/*
 * Checks that a replay survives being written as text and read back, and that damaged text or
 * impossible values are refused with a message naming the problem. SampleReplay builds one small
 * valid game, FormatReplay writes it, and ParseReplay returns a replay and an error that is empty
 * on success. The failing cases start from that sample, so their line numbers and search strings
 * depend on its exact values.
 */
#include "replay/replay_file.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The parts must agree or ParseReplay refuses the result: the last check stands at pump 5, the
// number of entries in pumps, and at frame 120, the value of frames. The cases below search for
// this text, so a value changed here needs the same change there.
Replay SampleReplay() {
    Replay r;
    r.game = "0.1.0";
    r.recorded = "2026-12-15T09:40:00Z";
    r.difficulty = 2;
    r.outcome = ReplayOutcome::Lost;
    r.score = 12345;
    r.rank = 3;
    r.frames = 120;
    r.random = 0x0123456789ABCDEFULL;
    r.escapeLatch = 1;
    r.carried = {"GameSession.frameCounter 77", "CameraRig.eye 0 500 -0.5"};
    r.pumps = {0, 0, KitKeyBit(KitKey::Z), KitKeyBit(KitKey::Z) | kKitPauseAskedBit, kKitOtherKeyBit};
    ReplayCheck check;
    check.pump = 3;
    check.frame = 60;
    for (std::size_t t = 0; t < check.hashes.size(); ++t) {
        // Table 0 gets 00000abc and table 1 gets 10000abc, so hashes read into each other's place
        // would not compare equal.
        check.hashes[t] = 0x10000000U * static_cast<std::uint32_t>(t) + 0xABCU;
    }
    r.checks = {check};
    check.pump = 5;
    check.frame = 120;
    r.checks.push_back(check);
    r.digest = 0xFEDCBA9876543210ULL;
    return r;
}

TEST(ReplayFileTest, ReadsBackWhatItWrites) {
    const Replay r = SampleReplay();
    const std::string text = FormatReplay(r);
    const ReplayParse parsed = ParseReplay(text);
    ASSERT_EQ(parsed.error, "");
    const Replay& back = parsed.replay;
    EXPECT_EQ(back.game, r.game);
    EXPECT_EQ(back.recorded, r.recorded);
    EXPECT_EQ(back.difficulty, r.difficulty);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.score, r.score);
    EXPECT_EQ(back.rank, r.rank);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.random, r.random);
    EXPECT_EQ(back.escapeLatch, r.escapeLatch);
    EXPECT_EQ(back.carried, r.carried);
    EXPECT_EQ(back.pumps, r.pumps);
    ASSERT_EQ(back.checks.size(), 2U);
    EXPECT_EQ(back.checks[1].pump, 5);
    EXPECT_EQ(back.checks[1].frame, 120);
    EXPECT_EQ(back.checks[1].hashes, r.checks[1].hashes);
    EXPECT_EQ(back.digest, r.digest);
    // Windows line ends read the same.
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(ParseReplay(crlf).error, "");
}

// Each case changes one piece of a good replay's text.
TEST(ReplayFileTest, NamesWhatIsWrongWithABrokenFile) {
    const std::string good = FormatReplay(SampleReplay());
    // Returns a copy of the good text with the first match of "from" exchanged. When nothing
    // matches, the failure is recorded and replace then throws std::out_of_range, so a case that
    // has gone stale cannot pass unnoticed.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        const char* error;
    };
    // The sample's two empty pumps make the first input line "2", which several cases edit. "check
    // 9 120" points past the 5 pumps, and "check 5 30" puts the last check before frame 60 of the
    // one ahead of it. The added 9000000 steps stay below the script's limit of 10000000, so it is
    // the game's end that refuses them.
    const Case cases[] = {
        {"", "not a replay of this game"},
        {"PK\x03\x04 zip", "not a replay of this game"},
        {replaced("shooting3d replay 2", "shooting3d replay 3"), "made by a newer version of the game (replay format 3"},
        // Format 1 hashed fewer fields: its checks cannot match a game now.
        {replaced("shooting3d replay 2", "shooting3d replay 1"),
         "made by an older version of the game (replay format 1; this one reads 2)"},
        {replaced("shooting3d replay 2", "shooting3d replay x"), "line 1: not a replay"},
        {good.substr(0, good.size() / 2), "line "},
        {good.substr(0, good.find("digest")), "the replay is cut off before its digest"},
        {good.substr(0, good.find("end\n")), "expected the end"},
        {good + "more\n", "text after the end"},
        {replaced("difficulty 2", "difficulty 7"), "line 4: expected a difficulty"},
        {replaced("outcome lost", "outcome won"), "line 5: unknown outcome \"won\""},
        {replaced("random 0123456789abcdef", "random 0123"), "line 9: expected the generator's state"},
        {replaced("\ninput\n", "\n"), "expected a carried field or the input"},
        {replaced("input\n2\n", "input\n2 JUMP\n"), "input line "},
        {replaced("input\n2\n", "input\n0\n"), "input line "},
        {replaced("checks GameSession", "checks Session"), "no table checks after the input"},
        {replaced("check 5 120", "check 5 30"), "a broken check"},
        {replaced("check 5 120", "check 9 120"), "a broken check"},
        {replaced("check 3 60 00000abc", "check 3 60 abc"), "a broken check"},
        {replaced("digest fedcba9876543210", "digest xyz"), "expected the digest"},
        {std::string(kMaxReplayBytes + 1, 'x'), "larger than any replay"},
        // What reads must write back the same: no control characters hide
        // in the header's text or a carried value.
        {replaced("game 0.1.0\n", "game 0.1.0\r\r\n"), "line 2: expected the game's version"},
        {replaced("\ninput\n", "\nset GameSession.frameCounter 78\r\r\ninput\n"),
         "line 13: GameSession.frameCounter: a value is missing or is not a number"},
        {replaced("escape-latch 1", "escape-latch 2"), "line 10: expected Esc's latch"},
        // The header's frame count is where the checks end, and the input
        // ends there too: a step past it would play a game never recorded.
        {replaced("frames 120", "frames 130"), "the frame count is not where the checks end"},
        {replaced("\nchecks ", "\n9000000\nchecks "), "the input runs past the game's end"},
    };
    for (const Case& c : cases) {
        // Traced by the message, because one case's text is longer than kMaxReplayBytes.
        SCOPED_TRACE(c.error);
        const ReplayParse parsed = ParseReplay(c.text);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

// A carried value is checked against what play can give the field before
// the replay counts as read: an index outside its table, a zero divisor or a
// number that is not finite would crash or corrupt the game that applies it.
TEST(ReplayFileTest, RefusesCarriedValuesThatPlayCannotGive) {
    // With one number in front this makes 100, the count that Enemy.attackStep is accepted with
    // below.
    const std::string zeros99 = [] {
        std::string text;
        for (int i = 0; i < 99; ++i) {
            text += " 0";
        }
        return text;
    }();
    struct Case {
        std::string field;
        const char* error;  // "" when the value is one play gives
    };
    // Neighbouring values show where a limit lies: phase takes -8 and refuses -9. A difficulty of
    // 65535 is read and then fails its range, while 65536 already fails as a number. Later
    // elements are checked too, as the -5 in the last of ten places shows.
    const Case cases[] = {
        {"PlayerShip.gunSide 1", ""},
        {"PlayerShip.gunSide -30000", "PlayerShip.gunSide: a value outside 0..1"},
        {"PlayerShip.gunSide 9", "PlayerShip.gunSide: a value outside 0..1"},
        {"GameSession.difficulty 7", "GameSession.difficulty: a value outside 0..2"},
        {"GameSession.difficulty 65535", "GameSession.difficulty: a value outside 0..2"},
        {"GameSession.difficulty 65536", "GameSession.difficulty: a value is missing or is not a number"},
        {"GameSession.phase -8", ""},
        {"GameSession.phase -9", "GameSession.phase: a value outside -8..10000"},
        {"GameSession.tutorialFlags 0 1 100 0", "GameSession.tutorialFlags: a value outside -1..99"},
        {"BossUnit.modelIndex 1000000 0 0 0 0 0 0 0 0 0", "BossUnit.modelIndex: a value outside 0..9"},
        {"BossUnit.modelIndex 0 0 0 0 0 0 0 0 0 -5", "BossUnit.modelIndex: a value outside 0..9"},
        {"PlayerShip.maxHitPoints 0", "PlayerShip.maxHitPoints: a value outside 1..65536"},
        {"ResultTally.par 0", "ResultTally.par: a value outside 1..268435456"},
        {"ResultTally.hpTitle 5", "ResultTally.hpTitle: a value outside 0..4"},
        {"GameSession.measuredFps nan", "GameSession.measuredFps: a value outside 0..1000"},
        {"CameraRig.eye 0 inf 0", "CameraRig.eye: a value outside -1e+07..1e+07"},
        {"CameraRig.eye 0 500 -0.5", ""},
        {"Enemy.attackStep 10" + zeros99, "Enemy.attackStep: a value outside 0..9"},
        {"Enemy.attackStep 9" + zeros99, ""},
        {"PlayerShot.target 110" + zeros99, "PlayerShot.target: a value outside -1..109"},
        {"PlayerShot.target 0", "PlayerShot.target: a value is missing or is not a number"},
        {"PlayerShip.shield 5", "\"PlayerShip.shield\": no such field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.substr(0, 60));
        Replay replay = SampleReplay();
        replay.carried = {c.field};
        const ReplayParse parsed = ParseReplay(FormatReplay(replay));
        EXPECT_EQ(parsed.error, *c.error == '\0' ? std::string() : std::string("line 11: ") + c.error);
    }
}

// Either count alone is under the limit of 10000000, but together they make 19999998. They also
// run far past the game's end, so the expected message shows that the step limit is what answers.
TEST(ReplayFileTest, AHugeStepCountIsRefusedBeforeItIsExpanded) {
    std::string text = FormatReplay(SampleReplay());
    // Adding 6 steps over the word "input" and its line end, so the new counts become the first
    // input lines.
    const std::size_t at = text.find("input\n") + 6;
    text.insert(at, "9999999\n9999999\n");
    EXPECT_NE(ParseReplay(text).error.find("runs past 10000000 steps"), std::string::npos);
}

}  // namespace
