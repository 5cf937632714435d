#include "app/front_end.h"

#include <cstdint>

#include "app/assets.h"
#include "app/new_game.h"
#include "cues/cues.h"
#include "frontend/fade_box.h"
#include "frontend/menu_screens.h"
#include "frontend/results.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "sound/sound.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

// Values of FrontEnd::screen.
enum Screen : int {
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
};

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
    // Esc and H: latches outside the game's tables, like the keys.
    std::int32_t escapeLatch = 0;
    std::int32_t hLatch = 0;
};

// The last game played to its end, for the title once a later game is left
// unfinished; ResultTally holds the unfinished one's running score.
struct LastResult {
    bool kept = false;
    ResultTallyTable tally;
};
LastResult lastResult;
bool leftUnfinished = false;

// Up and Down move a menu value within [low, high].
void StepMenuValue(int& value, int low, int high) {
    if (KeyNewlyPressed(KitKey::Up, GameSession.upLatch) && value > low) {
        value -= 1;
        RaiseCue(Cue::MenuMove);
    }
    if (KeyNewlyPressed(KitKey::Down, GameSession.downLatch) && value < high) {
        value += 1;
        RaiseCue(Cue::MenuMove);
    }
}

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

void GrowCursor(FrontEnd& fe) {
    if (fe.cursorGrow < kCursorGrowPasses) {
        fe.cursorGrow += 1;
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

// Input for the current screen. True once play begins.
bool HandleInput(FrontEnd& fe) {
    GameSessionTable& session = GameSession;
    const bool z = KeyNewlyPressed(KitKey::Z, session.zLatch);
    const bool escape = KeyNewlyPressed(KitKey::Escape, fe.escapeLatch);
    // Esc is X in the menus; on the title it quits.
    const bool x = KeyNewlyPressed(KitKey::X, session.xLatch) || (escape && fe.screen != kTitle);
    switch (fe.screen) {
    case kTitle:
        ConfirmOrBack(fe, z, false, kDifficultyMenu, kTitle);
        if (!z && KeyNewlyPressed(KitKey::H, fe.hLatch)) {
            fe.howToPlay = true;
            fe.screen = kLoading;
            RaiseCue(Cue::MenuConfirm);
        }
        if (escape) {
            KitCloseWindow();
        }
        break;
    case kModeScreen:
        StepMenuValue(session.startMode, 0, 1);
        GrowCursor(fe);
        ConfirmOrBack(fe, z, x, kDifficultyMenu, kTitle);
        break;
    case kDifficultyMenu: {
        int difficulty = session.difficulty;
        StepMenuValue(difficulty, 0, 2);
        session.difficulty = static_cast<std::uint16_t>(difficulty);
        GrowCursor(fe);
        ConfirmOrBack(fe, z, x, session.startMode == 0 ? kLoading : kStageMenu, kModeScreen);
        break;
    }
    case kStageMenu: {
        // Stage 1 is the only one: the cursor never leaves it.
        int stage = session.stage;
        StepMenuValue(stage, 1, 1);
        session.stage = static_cast<std::uint16_t>(stage);
        GrowCursor(fe);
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

void UpdateLatches(FrontEnd& fe) {
    GameSessionTable& session = GameSession;
    // A fresh Up or Down restarts the cursor bar's growth on any screen.
    if (KeyNewlyPressed(KitKey::Up, session.upLatch)) {
        fe.cursorGrow = 0;
    }
    UpdateKeyLatch(session.upLatch, KitKey::Up);
    if (KeyNewlyPressed(KitKey::Down, session.downLatch)) {
        fe.cursorGrow = 0;
    }
    UpdateKeyLatch(session.downLatch, KitKey::Down);
    UpdateKeyLatch(session.zLatch, KitKey::Z);
    UpdateKeyLatch(session.xLatch, KitKey::X);
    UpdateKeyLatch(fe.escapeLatch, KitKey::Escape);
    UpdateKeyLatch(fe.hLatch, KitKey::H);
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
        DrawTitleScreen();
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

}  // namespace

void LeaveGameForTitle() {
    GameSession.stage = 0;
    leftUnfinished = true;
}

int RunFrontEnd() {
    GameSession.fadeLevel = 255;
    FrontEnd fe;
    // Keys still held from play (Esc that left it) are not new here.
    fe.escapeLatch = KitKeyDown(KitKey::Escape);
    fe.hLatch = KitKeyDown(KitKey::H);
    if (leftUnfinished) {
        // No tally for a game left unfinished; the title shows the last
        // finished one, or none.
        leftUnfinished = false;
        if (lastResult.kept) {
            ResultTally = lastResult.tally;
        } else {
            PlayerShot.cursor = -1;
        }
    } else if (PlayerShot.cursor != -1) {
        TallyResult();
        lastResult = LastResult{true, ResultTally};
        fe.screen = kResultEntry;
    }
    GameSession.stage = 1;

    while (KitPumpMessages() == 0) {
        // The menus do not pause: a focus loss here is forgotten.
        KitTakePauseRequest();
        if (HandleInput(fe)) {
            return 0;
        }
        UpdateLatches(fe);

        KitClearScreen();
        KitSetBlend(0, 255);
        KitSetTint(255, 255, 255);
        KitSetFontStyle(2);
        DrawScreen(fe);
        DrawFadeBox();
        UpdateSound(MusicOfScreen(fe.screen));

        KitPresent();
        KitWaitVBlank(1);
        GameSession.frameCounter += 1;
    }
    return 0;
}
