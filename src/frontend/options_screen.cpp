#include "frontend/options_screen.h"

#include "frontend/menu_screens.h"
#include "persist/settings.h"
#include "platform/kit.h"

namespace {

constexpr int kOptionTop = 72;
constexpr int kOptionHeight = 28;
constexpr int kKeyTop = 92;
constexpr int kKeyHeight = 24;

KitColor White() { return KitRGB(255, 255, 255); }

void DrawRow(int y, const char* label, const char* value) {
    KitDrawText(100, y, label, White(), 0);
    KitDrawText(400, y, value, White(), 0);
}

// A volume as ten boxes, lit up to its level, and its number.
void DrawVolume(int y, int volume) {
    const int lit = (volume * 10 + 127) / 255;
    for (int i = 0; i < 10; ++i) {
        const int x = 400 + i * 14;
        KitDrawRect(x, y + 4, x + 11, y + 20, White(), i < lit ? 1 : 0);
    }
    KitDrawTextF(550, y, White(), "%3d", volume);
}

constexpr const char* kKeyLabels[kKeyRows] = {
    "上", "下", "左", "右", "低速", "ショット", "チャージ・戻る", "ポーズ", "消音", "メニュー", "遊び方", "設定",
    "リプレイ", "初期設定に戻す",
};

}  // namespace

void DrawOptionsScreen(const Settings& settings, int row, int cursorGrow) {
    KitSetFontSize(32);
    DrawCentred(28, "設定", White());
    KitSetFontSize(22);
    const auto onOff = [](bool on) { return on ? "オン" : "オフ"; };
    const char* values[kOptionRows] = {
        "",
        settings.fullscreen ? "フルスクリーン" : "ウィンドウ",
        settings.integerScaling ? "整数倍でくっきり" : "画面いっぱい",
        "",
        "",
        "",
        onOff(settings.muted),
        onOff(settings.safePalette),
        onOff(settings.reduceFlashes),
        settings.toggleFire ? "押すたびに切り替え" : "押している間",
        settings.largeText ? "大きい" : "標準",
        "",
        "",
    };
    const int volumes[kOptionRows] = {-1, -1, -1, settings.masterVolume, settings.musicVolume, settings.effectsVolume,
                                      -1, -1, -1, -1, -1, -1, -1};
    constexpr const char* kLabels[kOptionRows] = {"言語", "画面", "拡大", "全体の音量", "音楽", "効果音", "消音",
                                                  "色覚に配慮した色", "点滅を抑える", "連射", "文字の大きさ",
                                                  "キー設定", "戻る"};
    for (int i = 0; i < kOptionRows; ++i) {
        const int y = kOptionTop + i * kOptionHeight + 3;
        DrawRow(y, kLabels[i], values[i]);
        if (volumes[i] >= 0) {
            DrawVolume(y, volumes[i]);
        }
    }
    KitSetBlend(kKitBlendAdditive, 255);
    DrawCursorBar(kOptionTop + row * kOptionHeight, kOptionHeight, cursorGrow);
    DrawCentred(450, "↑↓で選んで ←→で変更 Ｚで決定  Ｘで戻る", White());
}

void DrawKeysScreen(const Settings& settings, int row, int cursorGrow, bool waiting) {
    KitSetFontSize(32);
    DrawCentred(40, "キー設定", White());
    KitSetFontSize(20);
    for (int i = 0; i < kKeyRows; ++i) {
        const int y = kKeyTop + i * kKeyHeight + 4;
        const bool keyRow = i < static_cast<int>(settings.keys.size());
        const char* name = keyRow ? KitScancodeName(settings.keys[static_cast<std::size_t>(i)]) : "";
        if (waiting && i == row) {
            name = "キーを押してください";
        }
        KitDrawText(100, y, kKeyLabels[i], White(), 0);
        KitDrawText(360, y, name, White(), 0);
    }
    KitSetFontSize(24);
    KitSetBlend(kKitBlendAdditive, 255);
    DrawCursorBar(kKeyTop + row * kKeyHeight, kKeyHeight, cursorGrow);
    DrawCentred(450, waiting ? "Escで取り消し" : "↑↓で選んで Ｚで変更  Ｘで戻る", White());
}
