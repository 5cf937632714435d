/*
 * Paints the pause box from its fixed edges and row height, then each item centred in it, the
 * chosen one over a bar. No state is kept: the caller passes the selection on every pass, and the
 * box, drawn first, hides the previous picture.
 */
#include "frontend/pause_menu.h"

#include <cstring>

#include "frontend/text_size.h"
#include "lang/language.h"
#include "platform/kit.h"

namespace {

constexpr const char* kItems[kPauseMenuItems] = {
    N_("ゲームに戻る"),
    N_("ステージをやり直す"),
    N_("タイトルに戻る"),
    N_("ゲームを終了する"),
};

// Pixels: the box and its rows.
constexpr int kLeft = 180;
constexpr int kRight = 460;
constexpr int kTop = 150;
constexpr int kRowHeight = 40;
constexpr int kPadding = 20;
constexpr int kFontSize = 24;

}  // namespace

void DrawPauseMenu(int selected) {
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    const int bottom = kTop + 2 * kPadding + kPauseMenuItems * kRowHeight;
    KitDrawRect(kLeft, kTop, kRight, bottom, KitRGB(20, 24, 40), 1);
    KitDrawRect(kLeft, kTop, kRight, bottom, KitRGB(160, 170, 200), 0);
    const int size = TextSize(kFontSize);
    KitSetFontSize(size);
    for (int i = 0; i < kPauseMenuItems; ++i) {
        // Centres the text in its 40-pixel row, whatever size TextSize gives: at 24 the first item
        // sits at 150 + 20 + 8 = 178.
        const int y = kTop + kPadding + i * kRowHeight + (kRowHeight - size) / 2;
        const bool chosen = i == selected;
        if (chosen) {
            KitDrawRect(kLeft + 8, y - 6, kRight - 8, y + size + 6, KitRGB(70, 80, 130), 1);
        }
        const char* item = Tr(kItems[i]);
        const int width = KitTextWidth(item, static_cast<int>(std::strlen(item)), 0);
        const KitColor colour = chosen ? KitRGB(255, 255, 0) : KitRGB(220, 220, 220);
        KitDrawText((kLeft + kRight) / 2 - width / 2, y, item, colour, 0);
    }
}
