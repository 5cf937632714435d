/*
 * Steps menu values on Up and Down and drives the cursor bar, through latches shared in
 * GameSession. A screen calls StepMenuValue and GrowCursor first and UpdateMenuLatches last,
 * because a press counts as new only until its latch takes it.
 */
#include "app/menu_input.h"

#include "cues/cues.h"
#include "frontend/fade_box.h"
#include "frontend/menu_screens.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "state/game_session.h"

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

void GrowCursor(int& grow) {
    if (grow < kCursorGrowPasses) {
        grow += 1;
    }
}

void UpdateMenuLatches(int& cursorGrow) {
    GameSessionTable& session = GameSession;
    // Tested before the latch takes the key, or the press would go unseen. Up at the low end
    // restarts the growth too, though the value stays put.
    if (KeyNewlyPressed(KitKey::Up, session.upLatch)) {
        cursorGrow = 0;
    }
    UpdateKeyLatch(session.upLatch, KitKey::Up);
    if (KeyNewlyPressed(KitKey::Down, session.downLatch)) {
        cursorGrow = 0;
    }
    UpdateKeyLatch(session.downLatch, KitKey::Down);
    UpdateKeyLatch(session.zLatch, KitKey::Z);
    UpdateKeyLatch(session.xLatch, KitKey::X);
}

void BeginMenuPicture() {
    KitClearScreen();
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    KitSetFontStyle(2);
}

void EndMenuPicture(Music music) {
    DrawFadeBox();
    UpdateSound(music);
}
