#include "frontend/pause_menu.h"

#include <cstring>

#include "platform/kit.h"

namespace {

constexpr const char* kItems[kPauseMenuItems] = {
    "ゲームに戻る",
    "ステージをやり直す",
    "タイトルに戻る",
    "ゲームを終了する",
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
    KitSetFontSize(kFontSize);
    for (int i = 0; i < kPauseMenuItems; ++i) {
        const int y = kTop + kPadding + i * kRowHeight + (kRowHeight - kFontSize) / 2;
        const bool chosen = i == selected;
        if (chosen) {
            KitDrawRect(kLeft + 8, y - 6, kRight - 8, y + kFontSize + 6, KitRGB(70, 80, 130), 1);
        }
        const int width = KitTextWidth(kItems[i], static_cast<int>(std::strlen(kItems[i])), 0);
        const KitColor colour = chosen ? KitRGB(255, 255, 0) : KitRGB(220, 220, 220);
        KitDrawText((kLeft + kRight) / 2 - width / 2, y, kItems[i], colour, 0);
    }
}
