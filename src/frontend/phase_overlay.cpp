/*
 * Picks what to draw from the sign of GameSession.phase, and looks at phaseFrames only when the
 * phase is zero; both are only read here.
 */
#include "frontend/phase_overlay.h"

#include "frontend/how_to_play_pages.h"
#include "lang/language.h"
#include "platform/kit.h"
#include "state/game_session.h"

namespace {

// Frames the start caption shows: three seconds.
constexpr std::uint32_t kCaptionFrames = 180;

}  // namespace

void DrawPhaseOverlay() {
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    KitSetFontSize(24);
    const KitColor white = KitRGB(255, 255, 255);
    if (GameSession.phase == 0) {
        // Holds for counts 0 to 179; from 180 on, phase 0 draws nothing.
        if (GameSession.phaseFrames < kCaptionFrames) {
            KitDrawText(0, 0, Tr("スタート"), white, 0);
        }
    } else if (GameSession.phase < 0) {
        DrawHowToPlayPage();
    } else {
        KitDrawLine(0, 0, 0, 640, white, 1);
    }
}
