/*
 * Draws the options list and the key-binding list from the settings it is handed, changing none of
 * them. Both screens go the same way: heading, rows of label and value, then an additive cursor
 * bar over the selected row and a footer of key help. Rows are matched to their contents by index
 * alone, so the tables here must keep one common order.
 */
#include "frontend/options_screen.h"

#include "frontend/key_hints.h"
#include "frontend/menu_screens.h"
#include "frontend/text_size.h"
#include "lang/language.h"
#include "persist/settings.h"
#include "platform/kit.h"

namespace {

// The thirteen option rows listed below end at 72 + 13 * 28 = 436, clear of the footer at 450.
constexpr int kOptionTop = 72;
constexpr int kOptionHeight = 28;
constexpr int kKeyTop = 92;
// A key's row; its text sits on the row's bottom edge, whatever its size.
constexpr int kKeyHeight = 24;

KitColor White() { return KitRGB(255, 255, 255); }

void DrawRow(int y, const char* label, const char* value) {
    KitDrawText(100, y, Tr(label), White(), 0);
    KitDrawText(400, y, value, White(), 0);
}

// A volume (0..255) as ten boxes, lit up to its level, and its percentage,
// rounded.
void DrawVolume(int y, int volume) {
    // Adding 127 before dividing by 255 rounds to nearest: volume 13 gives 257 / 255 = 1 box,
    // while 12 gives 247 / 255 = 0 boxes though its percentage reads 5.
    const int lit = (volume * 10 + 127) / 255;
    for (int i = 0; i < 10; ++i) {
        const int x = 400 + i * 14;
        KitDrawRect(x, y + 4, x + 11, y + 20, White(), i < lit ? 1 : 0);
    }
    KitDrawTextF(550, y, White(), "%3d%%", (volume * 100 + 127) / 255);
}

// Entry i labels the key in settings.keys[i], so reordering one without the other would mislabel
// bindings.
constexpr const char* kKeyLabels[kKeyRows] = {
    N_("上"),     N_("下"),   N_("左"),     N_("右"),   N_("低速"),     N_("ショット"), N_("チャージ・戻る"),
    N_("ポーズ"), N_("消音"), N_("メニュー"), N_("遊び方"), N_("設定"), N_("リプレイ"), N_("初期設定に戻す"),
};

}  // namespace

void DrawOptionsScreen(const Settings& settings, int row, int cursorGrow) {
    KitSetFontSize(32);
    DrawCentred(28, TrIn("heading", "設定"), White());
    KitSetFontSize(TextSize(22));
    const auto onOff = [](bool on) { return on ? Tr("オン") : Tr("オフ"); };
    const char* values[kOptionRows] = {
        LanguageName(CurrentLanguage()),
        settings.fullscreen ? Tr("フルスクリーン") : Tr("ウィンドウ"),
        settings.integerScaling ? Tr("整数倍でくっきり") : Tr("画面いっぱい"),
        "",
        "",
        "",
        onOff(settings.muted),
        onOff(settings.safePalette),
        onOff(settings.reduceFlashes),
        settings.toggleFire ? Tr("押すたびに切り替え") : Tr("押している間"),
        settings.largeText ? Tr("大きい") : Tr("標準"),
        "",
        "",
    };
    // -1 marks a row without a volume; 0 is a real level and still draws ten empty boxes. The
    // three volume rows have empty strings in `values`, leaving that space to the boxes.
    const int volumes[kOptionRows] = {-1, -1, -1, settings.masterVolume, settings.musicVolume, settings.effectsVolume,
                                      -1, -1, -1, -1, -1, -1, -1};
    constexpr const char* kLabels[kOptionRows] = {
        N_("言語"),   N_("画面"),         N_("拡大"),         N_("全体の音量"), N_("音楽"),
        N_("効果音"), N_("消音"),         N_("色覚に配慮した色"), N_("点滅を抑える"), N_("連射"),
        N_("文字の大きさ"), N_("キー設定"), N_("戻る")};
    for (int i = 0; i < kOptionRows; ++i) {
        const int y = kOptionTop + i * kOptionHeight + 3;
        DrawRow(y, kLabels[i], values[i]);
        if (volumes[i] >= 0) {
            DrawVolume(y, volumes[i]);
        }
    }
    // Set after the rows, so the bar adds its light to the text already drawn instead of covering
    // it.
    KitSetBlend(kKitBlendAdditive, 255);
    DrawCursorBar(kOptionTop + row * kOptionHeight, kOptionHeight, cursorGrow);
    const std::string keys =
        KeyHint(N_("↑↓で選んで ←→で変更 Ｚで決定  Ｘで戻る"), N_("%s%sで選んで %s%sで変更 %sで決定  %sで戻る"),
                {KitKey::Up, KitKey::Down, KitKey::Left, KitKey::Right, KitKey::Z, KitKey::X});
    DrawCentred(450, FitText(keys, 640).c_str(), White());
}

void DrawKeysScreen(const Settings& settings, int row, int cursorGrow, bool waiting) {
    KitSetFontSize(32);
    DrawCentred(40, TrIn("heading", "キー設定"), White());
    const int size = TextSize(20);
    KitSetFontSize(size);
    for (int i = 0; i < kKeyRows; ++i) {
        // At size 20 the first row's text starts at 92 + 24 - 20 = 96 and ends at 116, the row's
        // bottom; a larger size starts higher.
        const int y = kKeyTop + (i + 1) * kKeyHeight - size;
        // Rows past the end of settings.keys have no binding: the test keeps the index in range
        // and leaves their name empty.
        const bool keyRow = i < static_cast<int>(settings.keys.size());
        const char* name = keyRow ? KitScancodeName(settings.keys[static_cast<std::size_t>(i)]) : "";
        if (waiting && i == row) {
            name = Tr("キーを押してください");
        }
        KitDrawText(100, y, Tr(kKeyLabels[i]), White(), 0);
        KitDrawText(360, y, name, White(), 0);
    }
    // Must come before the footer is built, because MenuKeysHint fits its text at the current font
    // size.
    KitSetFontSize(TextSize(24));
    KitSetBlend(kKitBlendAdditive, 255);
    DrawCursorBar(kKeyTop + row * kKeyHeight, kKeyHeight, cursorGrow);
    const std::string keys =
        waiting ? Tr("Escで取り消し") : MenuKeysHint(N_("↑↓で選んで Ｚで変更  Ｘで戻る"), N_("%s%sで選んで %sで変更  %sで戻る"));
    DrawCentred(450, keys.c_str(), White());
}
