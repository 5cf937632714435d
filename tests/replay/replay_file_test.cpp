#include "replay/replay_file.h"

#include <string>

#include <gtest/gtest.h>

namespace {

Replay SampleReplay() {
    Replay r;
    r.game = "0.1.0";
    r.recorded = "2026-12-15T09:40:00Z";
    r.difficulty = 2;
    r.outcome = ReplayOutcome::Lost;
    r.score = 12345;
    r.rank = 3;
    r.frames = 130;
    r.random = 0x0123456789ABCDEFULL;
    r.escapeLatch = 1;
    r.carried = {"GameSession.frameCounter 77", "CameraRig.eye 0 500 -0.5"};
    r.pumps = {0, 0, KitKeyBit(KitKey::Z), KitKeyBit(KitKey::Z) | kKitPauseAskedBit, kKitOtherKeyBit};
    ReplayCheck check;
    check.pump = 3;
    check.frame = 60;
    for (std::size_t t = 0; t < check.hashes.size(); ++t) {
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
    const Case cases[] = {
        {"", "not a replay of this game"},
        {"PK\x03\x04 zip", "not a replay of this game"},
        {replaced("shooting3d replay 1", "shooting3d replay 2"), "made by a newer version of the game (replay format 2"},
        {replaced("shooting3d replay 1", "shooting3d replay x"), "line 1: not a replay"},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const ReplayParse parsed = ParseReplay(c.text);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(ReplayFileTest, AHugeStepCountIsRefusedBeforeItIsExpanded) {
    std::string text = FormatReplay(SampleReplay());
    const std::size_t at = text.find("input\n") + 6;
    text.insert(at, "9999999\n9999999\n");
    EXPECT_NE(ParseReplay(text).error.find("runs past 10000000 steps"), std::string::npos);
}

}  // namespace
