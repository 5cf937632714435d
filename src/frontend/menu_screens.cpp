#include "frontend/menu_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gradient_bars.h"
#include "frontend/key_hints.h"
#include "frontend/results.h"
#include "frontend/text_size.h"
#include "lang/language.h"
#include "persist/records.h"
#include "platform/kit.h"
#include "state/game_session.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

struct MenuItem {
    const char* label;
    const char* caption;
};

constexpr MenuItem kDifficultyItems[3] = {
    {N_("Easy (かんたん)"), N_("ゲームが苦手な人向け")},
    {N_("Nomal( ふつう )"), N_("普通な人向け")},
    {N_("Hard(むずかしい)"), N_("やる気のある人向け")},
};

constexpr MenuItem kStages[3] = {
    {N_("ステージ1"), N_("未完成")},
    {N_("ステージ2"), N_("まだありません")},
    {N_("ステージ3"), N_("まだありません")},
};

// The title's own notes (the keys) share one small size, below the prompt
// and above the last result.
constexpr int kSmallFontSize = 16;
// The missing-media lines' width, from x 8 to 8 short of the right edge.
constexpr int kMissingMediaWidth = 624;
constexpr int kControlsTop = 340;
// The records' table, beside the last result's lines (x 200.., y 400..449).
constexpr int kRecordsLeft = 460;
constexpr int kRecordsTop = 392;

KitColor White() { return KitRGB(255, 255, 255); }

void DrawTitleText() {
    KitSetFontSize(48);
    DrawCentred(100, Tr("3Dシューティング"), White());
    KitSetFontSize(TextSize(24));
}

void DrawLastResult() {
    const ResultTallyTable& result = ResultTally;
    // Letters by RankLetterIndex; SS is an S with a second one drawn after it.
    constexpr char kLetters[] = "DCBASS";
    constexpr int kDoubleS = 5;
    const int rank = RankLetterIndex(result.rating);
    // One pixel under the first line, which sits at y 400.
    const int secondLine = 401 + TextSize(24);
    KitDrawTextF(200, 400, White(), Tr("前回のスコア:%6d"), result.total);
    if (rank == kDoubleS) {
        KitDrawText(200 + KitTextWidth(Tr("100.0/100 : Rank S"), 18, 0), secondLine, "S", White(), 0);
    }
    KitDrawTextF(200, secondLine, White(), Tr("%3.1f/100 : Rank %c"), result.rating * 100, kLetters[rank]);
}

// The best of each difficulty, small, right of the last result's lines.
void DrawRecords(const Records& records) {
    constexpr const char* kNames[kDifficulties] = {N_("Easy"), N_("Normal"), N_("Hard")};
    constexpr char kLetters[][3] = {"D", "C", "B", "A", "S", "SS"};
    const int size = TextSize(kSmallFontSize);
    KitSetFontSize(size);
    const KitColor grey = KitRGB(170, 170, 170);
    KitDrawText(kRecordsLeft, kRecordsTop, Tr("ベスト"), grey, 0);
    for (int d = 0; d < kDifficulties; ++d) {
        const DifficultyRecords& r = records.byDifficulty[d];
        const int y = kRecordsTop + (d + 1) * (size + 2);
        if (r.hasBest) {
            KitDrawTextF(kRecordsLeft, y, grey, "%-6s %6d %s", Tr(kNames[d]), r.bestTotal,
                         kLetters[r.bestRank < 0 || r.bestRank > 5 ? 0 : r.bestRank]);
        } else {
            KitDrawTextF(kRecordsLeft, y, grey, "%-6s      -", Tr(kNames[d]));
        }
    }
    KitSetFontSize(TextSize(24));
}

// The keys, small, under the prompt: the keyboard's as bound, or the pad's
// once the last key pressed was a pad's. The band between the name and the
// prompt stays empty. Esc opens the menu in play and quits on the title.
void DrawControls() {
    std::string lines[2];
    if (KitLastInputFromPad() != 0) {
        lines[0] = Tr("十字キー・スティック 移動　LB/RB 低速　A ショット　B/X チャージ");
        lines[1] = Tr("START ポーズ・設定　BACK メニュー　Y 遊び方");
    } else {
        lines[0] = KeyHint(N_("←↑↓→ 移動　Shift 低速　Z ショット　X チャージ"),
                           N_("%s%s%s%s 移動　%s 低速　%s ショット　%s チャージ"),
                           {KitKey::Left, KitKey::Up, KitKey::Down, KitKey::Right, KitKey::LeftShift, KitKey::Z,
                            KitKey::X});
        lines[1] = KeyHint(N_("Space ポーズ　Esc メニュー・終了　H 遊び方　O 設定　R リプレイ　M 消音"),
                           N_("%s ポーズ　%s メニュー・終了　%s 遊び方　%s 設定　%s リプレイ　%s 消音"),
                           {KitKey::Space, KitKey::Escape, KitKey::H, KitKey::O, KitKey::R, KitKey::M});
    }
    const int size = TextSize(kSmallFontSize);
    KitSetFontSize(size);
    for (int i = 0; i < 2; ++i) {
        DrawCentred(kControlsTop + i * (size + 6), FitText(lines[i], 640).c_str(), KitRGB(170, 170, 170));
    }
    KitSetFontSize(TextSize(24));
}

// The footer of both menus: the key help, then the cursor bar.
void DrawMenuFooter(int cursorGrow, int cursorTop) {
    KitSetBlend(kKitBlendAdditive, 255);
    DrawCentred(450, MenuKeysHint(N_("↑↓で選んで Ｚで決定  Ｘで戻る"), N_("%s%sで選んで %sで決定  %sで戻る")).c_str(),
                White());
    DrawCursorBar(cursorTop, 100, cursorGrow);
}

void DrawMenu(const char* heading, const MenuItem (&items)[3], int selected, int cursorGrow) {
    KitSetFontSize(32);
    DrawCentred(50, heading, White());
    KitSetFontSize(TextSize(32));
    for (int i = 0; i < 3; ++i) {
        KitDrawText(100, 150 + 100 * i, Tr(items[i].label), White(), 0);
    }
    KitSetFontSize(TextSize(24));
    for (int i = 0; i < 3; ++i) {
        KitDrawText(100, 200 + 100 * i, Tr(items[i].caption), White(), 0);
    }
    DrawMenuFooter(cursorGrow, selected * 100 + 140);
}

// The media files the game could not find or read, at the top of the title:
// how many, then as many names as fit (a whole folder missing is dozens),
// and where they were looked for. The game still runs where it can, and the
// player learns why something is missing.
void DrawMissingMedia() {
    const std::vector<std::string>& missing = KitMissingMedia();
    if (missing.empty()) {
        return;
    }
    KitSetFontSize(kSmallFontSize);
    char count[96];
    std::snprintf(count, sizeof count, Tr("ファイルがありません(%d): "), static_cast<int>(missing.size()));
    const auto fits = [](const std::string& t) {
        return KitTextWidth(t.c_str(), static_cast<int>(t.size()), 0) <= kMissingMediaWidth;
    };
    std::string line = count;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // Japanese fonts draw a backslash as a yen sign.
        std::string name = missing[i];
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::string next = line + (i == 0 ? "" : ", ") + name;
        const bool last = i + 1 == missing.size();
        if (!fits(last ? next : next + ", …")) {
            line = i == 0 ? FitText(next, kMissingMediaWidth) : line + ", …";
            break;
        }
        line = next;
    }
    const KitColor red = KitRGB(255, 110, 90);
    KitDrawText(8, 6, line.c_str(), red, 0);
    KitSetFontSize(12);
    KitDrawText(8, 8 + kSmallFontSize,
                FitText(std::string(Tr("探した場所: ")) + KitMediaPlaces(), kMissingMediaWidth).c_str(), red, 0);
    KitSetFontSize(24);
}

}  // namespace

void DrawCentred(int y, const char* text, KitColor colour) {
    const int width = KitTextWidth(text, static_cast<int>(std::strlen(text)), 0);
    KitDrawText(320 - width / 2, y, text, colour, 0);
}

std::string MenuKeysHint(const char* asWritten, const char* withNames) {
    return FitText(KeyHint(asWritten, withNames, {KitKey::Up, KitKey::Down, KitKey::Z, KitKey::X}), 640);
}

std::string FitText(const std::string& text, int width) {
    const auto fits = [width](const std::string& t) {
        return KitTextWidth(t.c_str(), static_cast<int>(t.size()), 0) <= width;
    };
    if (fits(text)) {
        return text;
    }
    // Cut whole characters (UTF-8 sequences) from the middle outwards.
    const auto isStart = [&text](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80; };
    std::size_t head = text.size() / 2;
    std::size_t tail = head;
    while (head > 0) {
        do {
            --head;
        } while (head > 0 && !isStart(head));
        if (tail < text.size()) {
            do {
                ++tail;
            } while (tail < text.size() && !isStart(tail));
        }
        const std::string cut = text.substr(0, head) + "…" + text.substr(tail);
        if (fits(cut)) {
            return cut;
        }
    }
    return "…";
}

int Pulse() {
    const int r = static_cast<int>(GameSession.frameCounter % 120);
    return r < 60 ? r - 30 : 90 - r;
}

void DrawCursorBar(int top, int height, int cursorGrow) {
    const int right = 50 + cursorGrow * 590 / kCursorGrowPasses;
    const int b = 100 + Pulse();
    DrawGradientBarH(50, top, right, top + height, 80, b, b, b, 0, 0, 0);
    KitDrawLine(50, top + height, right, top + height, White(), 1);
}

void DrawTitleScreen(const Records* records) {
    GameSession.fadeLevel = 255;
    DrawMissingMedia();
    DrawTitleText();
    const int grey = 225 + Pulse();
    DrawCentred(300, KeyHint(N_("Ｚキーでスタート"), N_("%sキーでスタート"), {KitKey::Z}).c_str(),
                KitRGB(grey, grey, grey));
    DrawControls();
    // The shot ring's cursor is -1 until the first game starts.
    if (PlayerShot.cursor != -1) {
        DrawLastResult();
    }
    if (records != nullptr) {
        DrawRecords(*records);
    }
}

void DrawModeScreen() { DrawTitleText(); }

void DrawDifficultyMenu(int cursorGrow) {
    DrawMenu(Tr("難易度を選んでください"), kDifficultyItems, GameSession.difficulty, cursorGrow);
}

void DrawStageMenu(int cursorGrow) {
    DrawMenu(Tr("ステージを選んでください"), kStages, GameSession.stage - 1, cursorGrow);
}

void DrawLoadingScreen(int loadFrames) {
    KitSetBlend(kKitBlendAdditive, 255);
    const int progress = 20 + loadFrames * 600 / kLoadingPasses;
    DrawGradientBarV(20, 450, progress, 474, 24, 100, 100, 100, 200, 200, 200);
    KitDrawLine(progress, 474, 620, 474, White(), 1);
    // On the 24-pixel bar, whatever size the menus left.
    KitSetFontSize(24);
    DrawCentred(450, Tr("しばらくお待ちください"), White());
}
