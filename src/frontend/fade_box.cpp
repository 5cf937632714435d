/*
 * Darkens what is already drawn, so it must come after the rest of the frame; 640 by 480 is scaled
 * to the screen.
 */
#include "frontend/fade_box.h"

#include "platform/kit.h"
#include "state/game_session.h"

void DrawFadeBox() {
    const int level = GameSession.fadeLevel;
    KitSetBlend(kKitBlendMultiply, 255);
    KitSetTint(255, 255, 255);
    KitDrawRect(0, 0, static_cast<int>(640 * GameSession.screenScaleX), static_cast<int>(480 * GameSession.screenScaleY),
                KitRGB(level, level, level), 1);
}
