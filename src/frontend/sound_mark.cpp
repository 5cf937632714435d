#include "frontend/sound_mark.h"

#include <cstring>

#include "lang/language.h"
#include "platform/kit.h"

namespace {

constexpr int kMarkSize = 12;
// The text's right end and top: the bottom right corner, right of the
// menus' footers, under the title's records and clear of the HUD's bars.
constexpr int kRight = 636;
constexpr int kTop = 464;

}  // namespace

void DrawSoundMark(bool muted, bool justChanged) {
    if (!muted && !justChanged) {
        return;
    }
    const char* text = muted ? TrIn("sound mark", "消音") : TrIn("sound mark", "音あり");
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    KitSetFontSize(kMarkSize);
    const int width = KitTextWidth(text, static_cast<int>(std::strlen(text)), 0);
    const KitColor colour = justChanged ? KitRGB(255, 230, 120) : KitRGB(150, 150, 150);
    KitDrawText(kRight - width, kTop, text, colour, 0);
    KitSetFontSize(24);
}
