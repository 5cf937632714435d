#include "app/front_end.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/assets.h"
#include "app/menu_input.h"
#include "app/new_game.h"
#include "app/options_screen.h"
#include "app/play_screen.h"
#include "app/player_files.h"
#include "app/replays.h"
#include "app/watch_replay.h"
#include "cues/cues.h"
#include "frontend/fade_box.h"
#include "frontend/menu_screens.h"
#include "frontend/replay_screens.h"
#include "frontend/results.h"
#include "lang/language.h"
#include "input/key_latch.h"
#include "persist/files.h"
#include "platform/kit.h"
#include "replay/key_script.h"
#include "replay/replay_store.h"
#include "sound/sound.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

// Values of FrontEnd::screen.
enum Page : int {
    kTitle = 0,
    kModeScreen = 1,
    kDifficultyMenu = 2,
    kStageMenu = 3,
    kLoading = -1,
    kResultEntry = -2,
    kTallyScreen = -3,
    kAfterTally = -4,
    kTitlesScreen = -5,
    kAfterTitles = -6,
    kReplays = 6,
};

// Passes on the title without a key before the demo plays: 20 seconds.
constexpr int kIdlePassesBeforeDemo = 20 * 60;
constexpr const char* kDemoFile = "media\\demo.replay";

// The timed screens' animation clock reads this once complete.
constexpr std::uint32_t kAnimationDone = 1000;

// Lives for one call of RunFrontEnd: every return to the front end starts
// afresh.
struct FrontEnd {
    int screen = kTitle;
    int loadFrames = 0;
    int cursorGrow = 0;
    // The loading screen starts the how-to-play instead of the stage.
    bool howToPlay = false;
    // The game just tallied set the best total on its difficulty.
    bool newRecord = false;
    // O (or a pad's Start) on the title opens the options.
    bool openOptions = false;
    // The replays' list while it shows, its cursor, and why the last replay
    // picked could not be played.
    std::vector<ReplayListing> replays;
    int replayRow = 0;
    std::string replayMessage;
    // Z was pressed once on a file that does not read: the next Z on that
    // row deletes it, moving the cursor thinks better of it.
    bool deleteArmed = false;
    // Passes the title has shown with no key held.
    int idlePasses = 0;
    // A replay picked from the list, to watch once the input is handled.
    std::string replayToWatch;
};

// A replay named on the command line, watched before the title's first
// pass; a problem with it, or with the demo, stays on the title.
std::string startupReplay;
std::string titleNotice;
// The demo plays only in the real program, never in the simulator's runs.
bool demoEnabled = false;
bool demoBroken = false;

// The last game played to its end, for the title once a later game is left
// unfinished; ResultTally holds the unfinished one's running score.
struct LastResult {
    bool kept = false;
    ResultTallyTable tally;
};
LastResult lastResult;

// Z goes on to `next`, X back to `previous`, each with its sound.
void ConfirmOrBack(FrontEnd& fe, bool z, bool x, int next, int previous) {
    if (z) {
        fe.screen = next;
        RaiseCue(Cue::MenuConfirm);
    }
    if (x) {
        fe.screen = previous;
        RaiseCue(Cue::MenuBack);
    }
}

// Screens -2, -3 and -5: Z ends a running animation at once; after it, Z
// starts a fade-out (255 - 8, then 17 a pass: 16 passes) to the next screen.
void HandleTimedScreen(FrontEnd& fe) {
    GameSessionTable& session = GameSession;
    if (session.fadeLevel < 255) {
        session.fadeLevel -= 17;
    }
    if (KeyNewlyPressed(KitKey::Z, session.zLatch)) {
        RaiseCue(Cue::MenuConfirm);
        if (session.phaseFrames < kAnimationDone) {
            session.phaseFrames = kAnimationDone;
        } else {
            session.fadeLevel -= 8;
        }
    }
    if (session.fadeLevel <= 0) {
        session.phaseFrames = 0;
        fe.screen -= 1;
        session.fadeLevel = 255;
    }
}

// After a replay the keys still held from watching it are not new to the
// game's latches, and the title's idle clock starts again.
void SettleLatches(FrontEnd& fe) {
    GameSessionTable& session = GameSession;
    session.upLatch = KitKeyDown(KitKey::Up);
    session.downLatch = KitKeyDown(KitKey::Down);
    session.zLatch = KitKeyDown(KitKey::Z);
    session.xLatch = KitKeyDown(KitKey::X);
    fe.idlePasses = 0;
    fe.cursorGrow = 0;
}

// Z on a replay plays it; on a file that does not read, a first Z asks and
// a second deletes it.
void HandleReplays(FrontEnd& fe, bool z, bool x) {
    const int count = static_cast<int>(fe.replays.size());
    const int row = fe.replayRow;
    StepMenuValue(fe.replayRow, 0, std::max(count - 1, 0));
    if (fe.replayRow != row) {
        fe.deleteArmed = false;
        fe.replayMessage.clear();
    }
    GrowCursor(fe.cursorGrow);
    if (z && count > 0) {
        const ReplayListing& listing = fe.replays[static_cast<std::size_t>(fe.replayRow)];
        if (listing.error.empty()) {
            RaiseCue(Cue::MenuConfirm);
            fe.replayToWatch = listing.path;
        } else if (!fe.deleteArmed) {
            RaiseCue(Cue::MenuMove);
            fe.deleteArmed = true;
        } else {
            const std::string why = DeleteListedReplay(listing.path);
            const std::string name = Quoted(FileName(listing.path));
            fe.deleteArmed = false;
            if (why.empty()) {
                RaiseCue(Cue::MenuConfirm);
                fe.replayMessage = Tr("削除しました: ") + name;
                fe.replays = ListReplays();
                fe.replayRow = std::min(fe.replayRow, std::max(static_cast<int>(fe.replays.size()) - 1, 0));
                KitFilesChanged();
            } else {
                RaiseCue(Cue::MenuBack);
                fe.replayMessage = Tr("削除できません: ") + name + ": " + why;
                persist::Report("cannot delete " + name + ": " + why);
            }
        }
    } else if (x) {
        fe.screen = kTitle;
        fe.replays.clear();
        fe.deleteArmed = false;
        RaiseCue(Cue::MenuBack);
    }
}

// Input for the current screen. True once play begins.
bool HandleInput(FrontEnd& fe) {
    GameSessionTable& session = GameSession;
    const bool z = KeyNewlyPressed(KitKey::Z, session.zLatch);
    const bool escape = KitKeyPressed(KitKey::Escape) != 0;
    // Esc is X in the menus; on the title it quits.
    const bool x = KeyNewlyPressed(KitKey::X, session.xLatch) || (escape && fe.screen != kTitle);
    switch (fe.screen) {
    case kTitle: {
        // Without its pictures or models the game would fly unseen: it does
        // not start, and says why.
        const bool help = !z && KitKeyPressed(KitKey::H) != 0;
        if ((z || help) && !GameCanBeDrawn()) {
            titleNotice = Tr("絵のファイルが足りないため、始められません");
            RaiseCue(Cue::MenuBack);
        } else if (help) {
            fe.howToPlay = true;
            fe.screen = kLoading;
            RaiseCue(Cue::MenuConfirm);
        } else {
            ConfirmOrBack(fe, z, false, kDifficultyMenu, kTitle);
        }
        if (escape) {
            KitCloseWindow();
        }
        if (!z && KitKeyPressed(KitKey::R) != 0) {
            fe.screen = kReplays;
            fe.replays = ListReplays();
            fe.replayRow = 0;
            fe.replayMessage.clear();
            fe.deleteArmed = false;
            fe.cursorGrow = 0;
            RaiseCue(Cue::MenuConfirm);
        }
        // O, or a pad's Start, opens the options.
        if (!z && (KitKeyPressed(KitKey::O) != 0 || KitKeyPressed(KitKey::Space) != 0)) {
            fe.openOptions = true;
            RaiseCue(Cue::MenuConfirm);
        }
        break;
    }
    case kReplays:
        HandleReplays(fe, z, x);
        break;
    case kModeScreen:
        StepMenuValue(session.startMode, 0, 1);
        GrowCursor(fe.cursorGrow);
        ConfirmOrBack(fe, z, x, kDifficultyMenu, kTitle);
        break;
    case kDifficultyMenu: {
        int difficulty = session.difficulty;
        StepMenuValue(difficulty, 0, 2);
        session.difficulty = static_cast<std::uint16_t>(difficulty);
        GrowCursor(fe.cursorGrow);
        ConfirmOrBack(fe, z, x, session.startMode == 0 ? kLoading : kStageMenu, kModeScreen);
        break;
    }
    case kStageMenu: {
        // Stage 1 is the only one: the cursor never leaves it.
        int stage = session.stage;
        StepMenuValue(stage, 1, 1);
        session.stage = static_cast<std::uint16_t>(stage);
        GrowCursor(fe.cursorGrow);
        ConfirmOrBack(fe, z, x, kLoading, kDifficultyMenu);
        break;
    }
    case kLoading:
        // The reset and the model loading block on the first pass; the
        // screen then shows for 60 more.
        if (fe.loadFrames == 0) {
            session.phase = 0;
            ResetNewGame();
            LoadModels();
            // The how-to-play runs the negative phases, then flows into the
            // stage.
            if (fe.howToPlay) {
                session.phase = -1;
            }
        }
        if (fe.loadFrames < kLoadingPasses) {
            fe.loadFrames += 1;
        } else {
            fe.loadFrames = 0;
            RaiseCue(Cue::LoadingDone);
            return true;
        }
        break;
    case kResultEntry:
    case kTallyScreen:
    case kTitlesScreen:
        HandleTimedScreen(fe);
        break;
    default:
        break;
    }
    return false;
}

// The title's music on the title and the menus; quiet while loading; the
// last game's sting plays out on the result screens.
Music MusicOfScreen(int screen) {
    if (screen == kLoading) {
        return Music::Silence;
    }
    return screen >= 0 ? Music::Title : Music::Keep;
}

void DrawScreen(FrontEnd& fe) {
    switch (fe.screen) {
    case kTitle:
        DrawTitleScreen(KeptRecords());
        // One line: a replay that could not be played, else a result that
        // could not be kept.
        if (!titleNotice.empty()) {
            DrawTitleNotice(titleNotice);
        } else if (const std::string& problem = PlayerFilesProblem(); !problem.empty()) {
            DrawTitleNotice(problem);
        }
        break;
    case kReplays:
        DrawReplayList(fe.replays, fe.replayRow, fe.cursorGrow, fe.replayMessage, fe.deleteArmed);
        break;
    case kModeScreen:
        DrawModeScreen();
        break;
    case kDifficultyMenu:
        DrawDifficultyMenu(fe.cursorGrow);
        break;
    case kStageMenu:
        DrawStageMenu(fe.cursorGrow);
        break;
    case kLoading:
        DrawLoadingScreen(fe.loadFrames);
        break;
    case kResultEntry:
        fe.screen = kTallyScreen;
        break;
    case kTallyScreen:
        DrawTallyScreen();
        if (fe.newRecord) {
            DrawNewRecordMark();
        }
        break;
    case kAfterTally:
        // A lost game goes straight back to the title.
        fe.screen = PlayerShip.hitPoints > 0 ? kTitlesScreen : kTitle;
        break;
    case kTitlesScreen:
        DrawTitlesScreen();
        break;
    case kAfterTitles:
        fe.screen = kTitle;
        break;
    default:
        break;
    }
}

// What the front end was doing when it opened the viewer.
enum class Watching { None, StartupReplay, ListedReplay, Demo };

class FrontEndScreen final : public Screen {
public:
    Step Update() override {
        // The frame after the pump that ended play (or started the
        // program) opens the front end and shows nothing.
        if (opening_) {
            opening_ = false;
            counted_ = false;
            Open();
            return Step::Stay(Show::Instant());
        }
        counted_ = true;
        // The menus do not pause: a focus loss here is forgotten.
        KitTakePauseRequest();
        if (fe_.screen == kTitle && !startupReplay.empty()) {
            return Watch(std::exchange(startupReplay, {}), WatchKind::Replay, Watching::StartupReplay);
        }
        if (HandleInput(fe_)) {
            BeginGameRecording();
            return Step::Push(MakePlayScreen());
        }
        if (std::exchange(fe_.openOptions, false)) {
            fe_.idlePasses = 0;
            UpdateMenuLatches(fe_.cursorGrow);
            optionsOpen_ = true;
            return Step::Push(MakeOptionsScreen());
        }
        if (!fe_.replayToWatch.empty()) {
            return Watch(std::exchange(fe_.replayToWatch, {}), WatchKind::Replay, Watching::ListedReplay);
        }
        fe_.idlePasses = fe_.screen == kTitle && KitDeviceAnyKeyDown() == 0 ? fe_.idlePasses + 1 : 0;
        if (fe_.idlePasses >= kIdlePassesBeforeDemo && demoEnabled && !demoBroken && !PlayingBack() &&
            GameCanBeDrawn()) {
            const std::string path = KitMediaFile(kDemoFile);
            if (!path.empty()) {
                return Watch(path, WatchKind::Demo, Watching::Demo);
            }
            demoBroken = true;
            titleNotice = std::string(Tr("デモを再生できません: ")) + Quoted("media/demo.replay") + ": not found";
        }
        UpdateMenuLatches(fe_.cursorGrow);
        return Step::Stay();
    }

    void Draw() override {
        BeginMenuPicture();
        DrawScreen(fe_);
        EndMenuPicture(MusicOfScreen(fe_.screen));
    }

    Step Finish() override {
        // Uncovered by play's end: nothing to finish until it opens.
        if (opening_) {
            return Step::Stay();
        }
        if (counted_) {
            GameSession.frameCounter += 1;
        }
        if (fe_.screen == kTitle) {
            TitleReached();
        }
        return Step::Stay();
    }

    Step Uncovered() override {
        // Back from the options, on the title, in the same frame.
        if (std::exchange(optionsOpen_, false)) {
            return Step::Stay();
        }
        if (watching_ != Watching::None) {
            Watched(std::exchange(watching_, Watching::None), watchedPath_, std::exchange(watchProblem_, {}));
            return Step::Stay();
        }
        // Play has ended: every return to the front end starts afresh,
        // from the next frame's pump.
        fe_ = FrontEnd{};
        opening_ = true;
        return Step::Stay(Show::Instant());
    }

private:
    void Open();
    Step Watch(const std::string& path, WatchKind kind, Watching from);
    void Watched(Watching from, const std::string& path, const std::string& why);

    FrontEnd fe_;
    bool opening_ = true;
    // Whether this frame counts in GameSession.frameCounter: every frame
    // but the opening one.
    bool counted_ = false;
    bool optionsOpen_ = false;
    Watching watching_ = Watching::None;
    std::string watchedPath_;
    std::string watchProblem_;
};

void FrontEndScreen::Open() {
    GameSession.fadeLevel = 255;
    if (TakeGameLeft()) {
        // No tally for a game left unfinished; the title shows the last
        // finished one, or none.
        GameLeftForTitle();
        if (lastResult.kept) {
            ResultTally = lastResult.tally;
        } else {
            PlayerShot.cursor = -1;
        }
    } else if (PlayerShot.cursor != -1) {
        TallyResult();
        // A game played back was kept when it was played.
        if (!PlayingBack()) {
            lastResult = LastResult{true, ResultTally};
            fe_.newRecord = KeepResult(GameSession.difficulty, ResultTally, RankLetterIndex(ResultTally.rating),
                                       PlayerShip.hitPoints > 0);
        }
        fe_.screen = kResultEntry;
    }
    GameSession.stage = 1;
}

// The viewer takes this frame at once; a file that does not read is said
// where the front end says such things.
Step FrontEndScreen::Watch(const std::string& path, WatchKind kind, Watching from) {
    const ReplayParse parsed = LoadReplayFile(path);
    if (!parsed.error.empty() || !GameCanBeDrawn()) {
        Watched(from, path, parsed.error.empty() ? "pictures or models are missing" : parsed.error);
        UpdateMenuLatches(fe_.cursorGrow);
        return Step::Stay();
    }
    watching_ = from;
    watchedPath_ = path;
    return Step::Push(MakeReplayViewer(parsed.replay, kind, watchProblem_, [] {
        return std::unique_ptr<Screen>(std::make_unique<FrontEndScreen>());
    }));
}

// After a replay (or a try at one): the keys still held from watching it
// are not new here, the title's idle clock starts again, and a replay that
// could not be played, or went astray, is named.
void FrontEndScreen::Watched(Watching from, const std::string& path, const std::string& why) {
    SettleLatches(fe_);
    if (why.empty()) {
        return;
    }
    const std::string problem = Quoted(path) + ": " + why;
    persist::Report("cannot play the replay " + problem);
    switch (from) {
    case Watching::StartupReplay:
        titleNotice = Tr("再生できません: ") + problem;
        break;
    case Watching::ListedReplay:
        fe_.replayMessage = Tr("再生できません: ") + problem;
        break;
    case Watching::Demo:
        demoBroken = true;
        titleNotice = Tr("デモを再生できません: ") + problem;
        break;
    case Watching::None:
        break;
    }
}

}  // namespace

std::unique_ptr<Screen> MakeFrontEnd() { return std::make_unique<FrontEndScreen>(); }

void WatchAtStart(const std::string& path) { startupReplay = path; }

void EnableAttractDemo(bool enabled) {
    demoEnabled = enabled;
    demoBroken = false;
    titleNotice.clear();
}
