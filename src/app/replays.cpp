/*
 * Keeps one run at a time, a recording or a playback, in a shared state that the hooks move along.
 * Starting a run notes the frame counter and sets a callback on the kit's pump, which hashes the
 * tables at intervals and stores the hashes or compares them with the stored ones. The end hooks
 * lead to one function, which hands a recording to the sink or holds a playback against the
 * replay's header. A playback must be closed with EndPlayback, which gives the verdict and makes
 * the state idle again.
 */
#include "app/replays.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "app/assets.h"
#include "app/new_game.h"
#include "frontend/results.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "replay/carried_tables.h"
#include "replay/key_script.h"
#include "replay/state_hash.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"
#include "state/tables.h"

namespace {

enum class Mode { Idle, Recording, Playing };

struct ReplayRun {
    Mode mode = Mode::Idle;
    Replay replay;
    std::uint32_t startFrame = 0;
    int nextCheckFrame = kReplayCheckFrames;
    // Playback: checks compared so far, and the verdict once known.
    std::size_t checksSeen = 0;
    // Set once the game is over while a playback's mode stays Playing, so that later pumps and end
    // hooks change nothing before EndPlayback.
    bool ended = false;
    PlaybackVerdict verdict;
};

std::function<void(const Replay&)> replaySink;
ReplayRun run;

int FramesSinceStart() { return static_cast<int>(GameSession.frameCounter - run.startFrame); }

// Now, or SOURCE_DATE_EPOCH when it is set, so that a replay recorded by a
// tool (the committed demo) comes out the same byte for byte.
std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr) {
        long long seconds = 0;
        const std::string_view text(epoch);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole text must be a number: "12x" or a negative value leaves the clock's time in
        // place.
        if (ec == std::errc{} && end == text.data() + text.size() && seconds >= 0) {
            now = static_cast<std::time_t>(seconds);
        }
    }
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string DifferingTables(const ReplayCheck& expected, const ReplayCheck& seen) {
    std::string names;
    for (std::size_t t = 0; t < kCheckedTables.size(); ++t) {
        if (expected.hashes[t] != seen.hashes[t]) {
            names += names.empty() ? "" : ", ";
            names += kCheckedTables[t];
        }
    }
    return names;
}

// The first disagreement is the verdict, and the playback goes no further:
// what follows a desync says nothing more.
void Disagree(int frame, std::string detail) {
    // The detail doubles as the flag for a found disagreement, so callers must pass a text that
    // isn't empty.
    if (run.verdict.detail.empty()) {
        run.verdict.frame = frame;
        run.verdict.detail = std::move(detail);
        KitEndInputPlayback();
    }
}

std::string Mismatch(const char* what, const std::string& recorded, const std::string& played) {
    return std::string("the header's ") + what + " is " + recorded + ", the game's " + played;
}

// The rating counts only when the game was cleared or lost; a left or closed game gets -1, in
// recording and playback alike.
int RankOf(ReplayOutcome outcome) {
    return outcome == ReplayOutcome::Cleared || outcome == ReplayOutcome::Lost ? RankLetterIndex(ResultTally.rating)
                                                                               : -1;
}

// A check of the tables: every 60 frames, and once more at the end unless
// the last one was taken on the same frame.
void TakeCheck() {
    const int frames = FramesSinceStart();
    // Steps in whole intervals past the current frame, so a late check doesn't shift the later
    // ones: with 60 due and the pump coming at 61, the next is due at 120, not 121.
    while (run.nextCheckFrame <= frames) {
        run.nextCheckFrame += kReplayCheckFrames;
    }
    const std::vector<ReplayCheck>& taken = run.replay.checks;
    if (run.mode == Mode::Recording && !taken.empty() && taken.back().frame == frames) {
        return;
    }
    if (run.mode == Mode::Playing && run.checksSeen > 0 && taken[run.checksSeen - 1].frame == frames) {
        return;
    }
    ReplayCheck check;
    check.frame = frames;
    check.hashes = HashTables();
    if (run.mode == Mode::Recording) {
        check.pump = KitInputRecorded();
        run.replay.checks.push_back(check);
        return;
    }
    check.pump = KitInputPlayed();
    const std::vector<ReplayCheck>& expected = run.replay.checks;
    if (run.checksSeen == expected.size()) {
        Disagree(frames, "the game runs past its recorded end");
        return;
    }
    const ReplayCheck& want = expected[run.checksSeen++];
    // The first difference is the one that says where the game went wrong.
    if (!run.verdict.detail.empty()) {
        return;
    }
    // Frame and input position come before the hashes: when either is off, the tables were taken
    // at different moments and naming them would hide the cause.
    if (want.frame != check.frame) {
        Disagree(frames, "the check at frame " + std::to_string(want.frame) + " came at frame " +
                             std::to_string(frames));
    } else if (want.pump != check.pump) {
        Disagree(frames, "the check at frame " + std::to_string(frames) + " came at input " +
                             std::to_string(check.pump) + ", recorded at input " + std::to_string(want.pump));
    } else if (want.hashes != check.hashes) {
        Disagree(frames, "tables that differ: " + DifferingTables(want, check));
    }
}

void OnPump() {
    if (run.ended) {
        return;
    }
    // Catches an overrun without waiting for the next check: a recording of 130 frames is stopped
    // at a pump on frame 131, not at 180. Frame 130 itself still belongs to the recording.
    if (run.mode == Mode::Playing && FramesSinceStart() > run.replay.frames) {
        Disagree(FramesSinceStart(), "the game runs past its recorded end");
    } else if (FramesSinceStart() >= run.nextCheckFrame) {
        TakeCheck();
    }
}

// The end of the game: a recording is handed over; a playback compares.
void EndHere(ReplayOutcome outcome) {
    // More than one hook may report the same end; the first counts and the others return here.
    if (run.mode == Mode::Idle || run.ended) {
        return;
    }
    if (FramesSinceStart() > 0) {
        TakeCheck();
    }
    run.ended = true;
    const std::uint64_t digest = DigestTables();
    if (run.mode == Mode::Playing) {
        // The header, which the replay list and the pruning trust, must say
        // what the game did.
        const Replay& r = run.replay;
        const int frames = FramesSinceStart();
        // Goes from the course of the game to the header's fields. A verdict found earlier stands,
        // as Disagree keeps the first.
        if (run.checksSeen != r.checks.size()) {
            Disagree(frames, "the game ended before its recorded end");
        } else if (digest != r.digest) {
            Disagree(frames, "the tables at the end differ");
        } else if (outcome != r.outcome) {
            Disagree(frames, Mismatch("outcome", std::string(OutcomeName(r.outcome)), std::string(OutcomeName(outcome))));
        } else if (frames != r.frames) {
            Disagree(frames, Mismatch("frame count", std::to_string(r.frames), std::to_string(frames)));
        } else if (ResultTally.total != r.score) {
            Disagree(frames, Mismatch("score", std::to_string(r.score), std::to_string(ResultTally.total)));
        } else if (RankOf(outcome) != r.rank) {
            Disagree(frames, Mismatch("rank", std::to_string(r.rank), std::to_string(RankOf(outcome))));
        }
        return;
    }
    Replay& r = run.replay;
    r.pumps = KitStopInputRecording();
    KitOnPump(nullptr);
    r.recorded = UtcNow();
    r.outcome = outcome;
    r.score = ResultTally.total;
    r.rank = RankOf(outcome);
    r.frames = FramesSinceStart();
    r.digest = digest;
    run.mode = Mode::Idle;
    // Too long to play back: nothing to keep.
    if (static_cast<int>(r.pumps.size()) <= kMaxScriptSteps && replaySink) {
        // The sink gets a reference to state that is cleared right after the call, so it must copy
        // what it wants to keep.
        replaySink(r);
    }
    run.replay = Replay{};
}

// Leaves run.replay to the callers. The tables must already stand at the game's start, as the
// start frame is read from them.
void StartRun(Mode mode) {
    run.mode = mode;
    run.startFrame = GameSession.frameCounter;
    run.nextCheckFrame = kReplayCheckFrames;
    run.checksSeen = 0;
    run.ended = false;
    run.verdict = PlaybackVerdict{};
    KitOnPump(OnPump);
}

std::string ApplyCarried(const Replay& replay) {
    for (const std::string& field : replay.carried) {
        if (std::string error = ApplyCarriedField(field); !error.empty()) {
            return error;
        }
    }
    return {};
}

}  // namespace

const char* GameVersion() { return SHOOTING3D_VERSION; }

void SetReplaySink(std::function<void(const Replay&)> sink) { replaySink = std::move(sink); }

void BeginGameRecording() {
    // A running playback also stops a recording from starting, as its mode is Playing.
    if (!replaySink || run.mode != Mode::Idle) {
        return;
    }
    StartRun(Mode::Recording);
    Replay& r = run.replay;
    r = Replay{};
    r.game = GameVersion();
    r.difficulty = GameSession.difficulty;
    r.random = KitRandomState();
    r.escapeLatch = EscapeLatch();
    const std::string carried = FormatCarriedTables();
    std::size_t start = 0;
    while (start < carried.size()) {
        const std::size_t newline = carried.find('\n', start);
        // Drops each line's first four characters and its newline: for "abcdefg" the newline is at
        // 7, so the three characters from 4, "efg", are kept and the next line starts at 8. Every
        // line must hold at least four characters and end in a newline.
        r.carried.push_back(carried.substr(start + 4, newline - start - 4));
        start = newline + 1;
    }
    KitStartInputRecording();
}

void GameLeftForTitle() { EndHere(ReplayOutcome::Left); }

void TitleReached() {
    // The ship's hit points decide the outcome, so this must run before the tables are reset for
    // another game.
    EndHere(PlayerShip.hitPoints > 0 ? ReplayOutcome::Cleared : ReplayOutcome::Lost);
}

void RunEnded() { EndHere(ReplayOutcome::Closed); }

std::string BeginPlayback(const Replay& replay) {
    ResetAllTables();
    // The carried session first: the new game's reset reads its stage and
    // difficulty. The reset then frees every slot and sets the per-kind
    // values, and the carried tables go back over what it changed.
    std::string error = ApplyCarried(replay);
    if (error.empty()) {
        ResetNewGame();
        error = ApplyCarried(replay);
    }
    if (!error.empty()) {
        // The tables have been changed by now, so the caller must have saved them to put them
        // back; no playback has started and there is none to end.
        return error;
    }
    if (GameSession.difficulty != replay.difficulty) {
        return "the header's difficulty is " + std::to_string(replay.difficulty) + ", the game's " +
               std::to_string(GameSession.difficulty);
    }
    LoadModels();
    // Comes after the reset and the model loading, so that nothing they do to the generator can
    // move the recorded sequence.
    KitSetRandomState(replay.random);
    SetEscapeLatch(replay.escapeLatch);
    // The replay is in place before the pump callback is set and the input starts, since the
    // callback reads its checks and length.
    run.replay = replay;
    StartRun(Mode::Playing);
    KitPlayInput(replay.pumps);
    return {};
}

bool PlayingBack() { return run.mode == Mode::Playing; }

// To be asked before EndPlayback: that clears the run, and for a playback cut short it may first
// add a disagreement that is no desync.
bool PlaybackWentAstray() { return PlayingBack() && !run.verdict.detail.empty(); }

PlaybackVerdict EndPlayback() {
    if (!run.ended) {
        // A playback stopped early ends as Closed, so it matches only a recording that was closed
        // at the same point.
        RunEnded();
    }
    KitOnPump(nullptr);
    KitStopInputPlayback();
    PlaybackVerdict verdict = run.verdict;
    verdict.matches = verdict.detail.empty();
    run = ReplayRun{};
    return verdict;
}
