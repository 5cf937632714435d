#include "frontend/front_end.h"

#include <cstring>

#include "app/assets.h"
#include "app/game_session.h"
#include "app/new_game.h"
#include "frontend/fade_box.h"
#include "frontend/gradient_bars.h"
#include "frontend/results.h"
#include "platform/kit.h"
#include "player/player_ship.h"
#include "player/player_weapons.h"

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

// Passes the loading screen shows after the one that starts the game.
constexpr int kLoadingPasses = 60;
// The menu cursor bar grows to its full width in this many passes.
constexpr int kCursorGrowPasses = 5;
// The timed screens' animation clock reads this once complete.
constexpr std::uint32_t kAnimationDone = 1000;

// Lives for one call of RunFrontEnd: every return to the front end starts
// afresh.
struct FrontEnd {
    int screen = kTitle;
    int loadFrames = 0;
    int cursorGrow = 0;
    int pulse = 0;
};

struct MenuItem {
    const char* label;
    const char* caption;
};

constexpr MenuItem kDifficulties[3] = {
    {"Easy (かんたん)", "ゲームが苦手な人向け"},
    {"Nomal( ふつう )", "普通な人向け"},
    {"Hard(むずかしい)", "やる気のある人向け"},
};

constexpr MenuItem kStages[3] = {
    {"ステージ1", "未完成"},
    {"ステージ2", "まだありません"},
    {"ステージ3", "まだありません"},
};

KitColor White() { return KitRGB(255, 255, 255); }

void DrawCentred(int y, const char* text, KitColor colour) {
    const int width = KitTextWidth(text, static_cast<int>(std::strlen(text)), 0);
    KitDrawText(320 - width / 2, y, text, colour, 0);
}

// Up and Down move a menu value within [low, high].
void StepMenuValue(int& value, int low, int high) {
    if (KeyNewlyPressed(KitKey::Up, GameSession.upLatch) && value > low) {
        value -= 1;
    }
    if (KeyNewlyPressed(KitKey::Down, GameSession.downLatch) && value < high) {
        value += 1;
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
    const bool x = KeyNewlyPressed(KitKey::X, session.xLatch);
    switch (fe.screen) {
    case kTitle:
        if (z) {
            fe.screen = kDifficultyMenu;
        }
        break;
    case kModeScreen:
        StepMenuValue(session.startMode, 0, 1);
        GrowCursor(fe);
        if (z) {
            fe.screen = kDifficultyMenu;
        }
        if (x) {
            fe.screen = kTitle;
        }
        break;
    case kDifficultyMenu: {
        int difficulty = session.difficulty;
        StepMenuValue(difficulty, 0, 2);
        session.difficulty = static_cast<std::uint16_t>(difficulty);
        GrowCursor(fe);
        if (z && session.startMode == 0) {
            fe.screen = kLoading;
        } else if (z && session.startMode == 1) {
            fe.screen = kStageMenu;
        }
        if (x) {
            fe.screen = kModeScreen;
        }
        break;
    }
    case kStageMenu: {
        // Stage 1 is the only one: the cursor never leaves it.
        int stage = session.stage;
        StepMenuValue(stage, 1, 1);
        session.stage = static_cast<std::uint16_t>(stage);
        GrowCursor(fe);
        if (z) {
            fe.screen = kLoading;
        }
        if (x) {
            fe.screen = kDifficultyMenu;
        }
        break;
    }
    case kLoading:
        // The reset and the model loading block on the first pass; the
        // screen then shows for 60 more.
        if (fe.loadFrames == 0) {
            session.phase = 0;
            ResetNewGame();
            LoadModels();
        }
        if (fe.loadFrames < kLoadingPasses) {
            fe.loadFrames += 1;
        } else {
            fe.loadFrames = 0;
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
}

// A triangle wave over 120 passes, -30..30.
int Pulse() {
    const int r = static_cast<int>(GameSession.frameCounter % 120);
    return r < 60 ? r - 30 : 90 - r;
}

void DrawTitleText() {
    KitSetFontSize(48);
    DrawCentred(100, "3Dシューティング", White());
    KitSetFontSize(24);
}

void DrawLastResult() {
    const ResultTallyTable& result = ResultTally;
    // Letters by RankLetterIndex; SS is an S with a second one drawn after it.
    constexpr char kLetters[] = "DCBASS";
    constexpr int kDoubleS = 5;
    const int rank = RankLetterIndex(result.rating);
    KitDrawTextF(200, 400, White(), "前回のスコア:%6d", result.total);
    if (rank == kDoubleS) {
        KitDrawText(200 + KitTextWidth("100.0/100 : Rank S", 18, 0), 425, "S", White(), 0);
    }
    KitDrawTextF(200, 425, White(), "%3.1f/100 : Rank %c", result.rating * 100, kLetters[rank]);
}

void DrawTitle(const FrontEnd& fe) {
    GameSession.fadeLevel = 255;
    DrawTitleText();
    const int grey = 225 + fe.pulse;
    DrawCentred(300, "Ｚキーでスタート", KitRGB(grey, grey, grey));
    if (PlayerShot.cursor != -1) {
        DrawLastResult();
    }
}

// The footer of both menus: the key help, then the cursor bar (brightest at
// its left end, growing to 50..640 in five passes) and its underline.
void DrawMenuFooter(const FrontEnd& fe, int cursorTop) {
    KitSetBlend(2, 255);
    DrawCentred(450, "↑↓で選んで Ｚで決定  Ｘで戻る", White());
    const int right = 50 + fe.cursorGrow * 590 / kCursorGrowPasses;
    const int b = 100 + fe.pulse;
    DrawGradientBarH(50, cursorTop, right, cursorTop + 100, 80, b, b, b, 0, 0, 0);
    KitDrawLine(50, cursorTop + 100, right, cursorTop + 100, White(), 1);
}

void DrawMenu(const FrontEnd& fe, const char* heading, const MenuItem (&items)[3], int selected) {
    KitSetFontSize(32);
    DrawCentred(50, heading, White());
    for (int i = 0; i < 3; ++i) {
        KitDrawText(100, 150 + 100 * i, items[i].label, White(), 0);
    }
    KitSetFontSize(24);
    for (int i = 0; i < 3; ++i) {
        KitDrawText(100, 200 + 100 * i, items[i].caption, White(), 0);
    }
    DrawMenuFooter(fe, selected * 100 + 140);
}

void DrawLoading(const FrontEnd& fe) {
    KitSetBlend(2, 255);
    const int progress = 20 + fe.loadFrames * 600 / kLoadingPasses;
    DrawGradientBarV(20, 450, progress, 474, 24, 100, 100, 100, 200, 200, 200);
    KitDrawLine(progress, 474, 620, 474, White(), 1);
    DrawCentred(450, "しばらくお待ちください", White());
}

void DrawScreen(FrontEnd& fe) {
    switch (fe.screen) {
    case kTitle:
        DrawTitle(fe);
        break;
    case kModeScreen:
        DrawTitleText();
        break;
    case kDifficultyMenu:
        DrawMenu(fe, "難易度を選んでください", kDifficulties, GameSession.difficulty);
        break;
    case kStageMenu:
        DrawMenu(fe, "ステージを選んでください", kStages, GameSession.stage - 1);
        break;
    case kLoading:
        DrawLoading(fe);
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

int RunFrontEnd() {
    GameSession.fadeLevel = 255;
    FrontEnd fe;
    if (PlayerShot.cursor != -1) {
        TallyResult();
        fe.screen = kResultEntry;
    }
    GameSession.stage = 1;

    while (KitPumpMessages() == 0) {
        if (HandleInput(fe)) {
            return 0;
        }
        UpdateLatches(fe);

        KitClearScreen();
        KitSetBlend(0, 255);
        KitSetTint(255, 255, 255);
        KitSetFontStyle(2);
        fe.pulse = Pulse();
        DrawScreen(fe);
        DrawFadeBox();

        KitPresent();
        KitWaitVBlank(1);
        GameSession.frameCounter += 1;
    }
    return 0;
}
