#include "frontend/how_to_play_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/key_hints.h"
#include "lang/language.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/game_session.h"
#include "state/player_ship.h"

namespace {

// Font sizes, pixels: the pages' text, the key caps' letters, and the small
// readings above the kanji (and the kana on the Z key's cap).
constexpr int kTextSize = 24;
constexpr int kKeyCapSize = 16;
constexpr int kReadingSize = 12;

// The blinking box of the grazing page is yellow for the last 14 frames of
// every 30.
constexpr std::uint32_t kBlinkPeriod = 30;
constexpr std::uint32_t kBlinkYellowFrom = 16;

KitColor White() { return KitRGB(255, 255, 255); }
KitColor Yellow() { return KitRGB(255, 255, 0); }
KitColor Black() { return KitRGB(0, 0, 0); }

// The page grid at font size 24, pixels: w a full-width character ("～"),
// s a half-width space.
struct Grid {
    int w;
    int s;
};

void Text(int x, int y, const char* text, KitColor colour) { KitDrawText(x, y, text, colour, 0); }
void Text(int x, int y, const char* text) { Text(x, y, text, White()); }

// Small kana just above the words they explain.
struct Reading {
    int x;
    int y;
    const char* text;
    KitColor colour;
};

// Drawn after a page's main texts, at the reading size; restores size 24.
// Only the game's own Japanese has them.
template <std::size_t N>
void DrawReadings(const Reading (&readings)[N]) {
    if (!OriginalTexts()) {
        return;
    }
    KitSetFontSize(kReadingSize);
    for (const Reading& r : readings) {
        Text(r.x, r.y, r.text, r.colour);
    }
    KitSetFontSize(kTextSize);
}

// A key cap: white until the player has pressed that key on this page.
void KeyBox(int x1, int y1, int x2, int y2, std::int32_t pressed) {
    KitDrawRect(x1, y1, x2, y2, pressed != 0 ? Yellow() : White(), 1);
}

// Where the fighter's HP bar sits, at the foot of the screen.
void PointAtHpBar() { Text(20, 425, Tr("↓ＨＰ")); }

// Each page draws its main texts, then its boxes and the black labels on
// them (so the labels show), then its readings.

void TitlePage(Grid g) {
    Text(100, 10, Tr("～遊び方～"));
    DrawReadings({Reading{g.w + 100, 0, "あそ", White()}, Reading{3 * g.w + 100, 0, "かた", White()}});
}

// Where `word` begins in `text` drawn from x 0, pixels, at the font size set.
int XOf(const std::string& text, const char* word) {
    const std::string head = text.substr(0, text.find(word));
    return KitTextWidth(head.c_str(), static_cast<int>(head.size()), 0);
}

// A moved key's name on its cap, black, centred; at the readings' size
// where the caps' size would not fit. Restores size 24.
void CapLabel(int left, int top, int right, const std::string& name) {
    KitSetFontSize(kKeyCapSize);
    int width = KitTextWidth(name.c_str(), static_cast<int>(name.size()), 0);
    if (width > right - left) {
        KitSetFontSize(kReadingSize);
        width = KitTextWidth(name.c_str(), static_cast<int>(name.size()), 0);
    }
    Text(left + std::max(0, (right - left - width) / 2), top, name.c_str(), Black());
    KitSetFontSize(kTextSize);
}

// The right edge of a cap that starts at `left` and must hold `name` at the
// caps' size with `margin` to spare, at least `right`.
int CapRight(int left, int right, const std::string& name, int margin) {
    KitSetFontSize(kKeyCapSize);
    const int width = KitTextWidth(name.c_str(), static_cast<int>(name.size()), 0);
    KitSetFontSize(kTextSize);
    return std::max(right, left + width + margin);
}

// The pages below picture the keys as bound: while a key is on its own
// place the page is drawn as it was made; once moved, the text and the cap
// name the key the keyboard prints, and the readings follow their words.

void MovingPage(Grid g) {
    const int w = g.w;
    const int s = g.s;
    const auto& tried = GameSession.tutorialFlags;  // [0] Up, [1] Down, [2] Right, [3] Left
    const bool ownPlaces = KeysOnTheirOwnPlaces({KitKey::Up, KitKey::Down, KitKey::Left, KitKey::Right});
    if (ownPlaces) {
        Text(0, 44, "　↑");
        Text(0, 68, "←↓→");
    }
    const std::string line = KeyHint(N_("　　　 で 動きます。"), N_("%s %s %s %s で動きます。"),
                                     {KitKey::Up, KitKey::Left, KitKey::Down, KitKey::Right});
    Text(0, 56, line.c_str());
    Text(12 * w, 124, Tr("動かしてみましょう"), Yellow());
    // The arrow keys as they sit on the keyboard, Up above the other three.
    KeyBox(13 * w + s, 172, 14 * w + s, 196, tried[0]);
    KeyBox(12 * w, s + 196, 13 * w, s + 220, tried[3]);
    KeyBox(13 * w + s, s + 196, 14 * w + s, s + 220, tried[1]);
    KeyBox(14 * w + 2 * s, s + 196, 15 * w + 2 * s, s + 220, tried[2]);
    if (ownPlaces) {
        Text(12 * w, 172, "　 ↑", Black());
        Text(12 * w, s + 196, "← ↓ →", Black());
        DrawReadings({Reading{2 * s + 4 * w, 46, "うご", White()}, Reading{12 * w, 114, "うご", Yellow()}});
        return;
    }
    CapLabel(13 * w + s, 172, 14 * w + s, KeyName(KitKey::Up));
    CapLabel(12 * w, s + 196, 13 * w, KeyName(KitKey::Left));
    CapLabel(13 * w + s, s + 196, 14 * w + s, KeyName(KitKey::Down));
    CapLabel(14 * w + 2 * s, s + 196, 15 * w + 2 * s, KeyName(KitKey::Right));
    DrawReadings({Reading{XOf(line, "動"), 46, "うご", White()}, Reading{12 * w, 114, "うご", Yellow()}});
}

void SlowMovementPage(Grid g) {
    const int w = g.w;
    const int s = g.s;
    const std::string line =
        KeyHint(N_("Shiftキーを押すと、ゆっくり動けます。"), N_("%sキーを押すと、ゆっくり動けます。"), {KitKey::LeftShift});
    Text(0, 36, line.c_str());
    Text(0, 136, Tr("押してみましょう"), Yellow());
    if (KitKeyOnItsOwnPlace(KitKey::LeftShift) != 0) {
        KeyBox(5, 160, 9 * s + 5, 190, GameSession.tutorialFlags[0]);
        KitSetFontSize(kKeyCapSize);
        Text(10, 160, "Shift", Black());
        Text(10, 175, "↑", Black());
        KitSetFontSize(kTextSize);
        DrawReadings({Reading{s, 26, "シフト", White()}, Reading{5 * s + 3 * w, 26, "お", White()},
                      Reading{5 * s + 11 * w, 26, "うご", White()}, Reading{0, 126, "お", Yellow()}});
        return;
    }
    const std::string name = KeyName(KitKey::LeftShift);
    const int right = CapRight(10, 9 * s + 5, name, 5);
    KeyBox(5, 160, right, 190, GameSession.tutorialFlags[0]);
    CapLabel(5, 160, right, name);
    DrawReadings({Reading{XOf(line, "押"), 26, "お", White()}, Reading{XOf(line, "動"), 26, "うご", White()},
                  Reading{0, 126, "お", Yellow()}});
}

void FiringPage(Grid g) {
    const int w = g.w;
    const std::string line = KeyHint(N_("Ｚキーで、弾を撃ちます。"), N_("%sキーで、弾を撃ちます。"), {KitKey::Z});
    Text(0, 36, line.c_str());
    Text(0, 136, Tr("撃ってみましょう"), Yellow());
    if (KitKeyOnItsOwnPlace(KitKey::Z) != 0) {
        KeyBox(10, 160, 40, 190, GameSession.tutorialFlags[0]);
        // The Z key's cap: its letter, and the kana it types below it.
        KitSetFontSize(kKeyCapSize);
        Text(10, 160, Tr("Ｚ"), Black());
        KitSetFontSize(kReadingSize);
        Text(10, 178, Tr("  つ"), Black());
        KitSetFontSize(kTextSize);
        DrawReadings({Reading{0, 26, "ゼット", White()}, Reading{5 * w, 26, "たま", White()},
                      Reading{7 * w, 26, "う", White()}, Reading{0, 126, "う", Yellow()}});
        return;
    }
    // Another key's cap: its name; the Z key's kana is not on it, though the
    // catalogs' word for what it does is.
    const std::string name = KeyName(KitKey::Z);
    const int right = CapRight(10, 40, name, 6);
    KeyBox(10, 160, right, 190, GameSession.tutorialFlags[0]);
    CapLabel(10, 160, right, name);
    if (!OriginalTexts()) {
        KitSetFontSize(kReadingSize);
        Text(10, 178, Tr("  つ"), Black());
        KitSetFontSize(kTextSize);
    }
    DrawReadings({Reading{XOf(line, "弾"), 26, "たま", White()}, Reading{XOf(line, "撃"), 26, "う", White()},
                  Reading{0, 126, "う", Yellow()}});
}

void EnemiesFirePage(Grid g) {
    const int w = g.w;
    Text(0, 36, Tr("敵も、弾を撃ってきます。"));
    Text(0, 136, Tr("避けてみましょう"), Yellow());
    DrawReadings({Reading{0, 26, "てき", White()}, Reading{3 * w, 26, "たま", White()},
                  Reading{5 * w, 26, "う", White()}, Reading{0, 126, "よ", Yellow()}});
}

void TargetMarksPage(Grid g) {
    const int w = g.w;
    Text(0, 36, Tr("弾が飛んでくるところには、"));
    Text(0, 86, Tr("　↓　こんなマークがつきます。"));
    // The mark itself: a square two characters wide with both diagonals.
    const KitColor green = KitRGB(0, 255, 0);
    const int left = 20;
    const int top = 110;
    const int right = 2 * w + 20;
    const int bottom = 2 * w + 110;
    KitDrawLine(left, top, right, top, green, 1);
    KitDrawLine(right, top, right, bottom, green, 1);
    KitDrawLine(right, bottom, left, bottom, green, 1);
    KitDrawLine(left, bottom, left, top, green, 1);
    KitDrawLine(left, top, right, bottom, green, 1);
    KitDrawLine(right, top, left, bottom, green, 1);
    DrawReadings({Reading{0, 26, "たま", White()}, Reading{2 * w, 26, "と", White()}});
}

void GrazingPage(Grid g) {
    const int w = g.w;
    const int s = g.s;
    Text(0, 36, Tr("弾は、かするだけなら平気ですが、"));
    Text(0, 86, Tr("青い丸に当たるとＨＰがへります。"));
    PointAtHpBar();
    // A blinking tag just below the fighter, pointing up at its core.
    const Vec3 ship = KitWorldToScreen(PlayerShip.position);
    const int px = static_cast<int>(ship.x);
    const int py = static_cast<int>(ship.y);
    const bool yellow = GameSession.frameCounter % kBlinkPeriod >= kBlinkYellowFrom;
    KitDrawRect(px - s, py + 20, px - s + 3 * w, py + 44, yellow ? Yellow() : White(), 1);
    Text(px - s, py + 20, Tr("↑ここ"), Black());
    DrawReadings({Reading{0, 26, "たま", White()}, Reading{10 * w, 26, "へいき", White()},
                  Reading{0, 76, "あお", White()}, Reading{2 * w, 76, "まる", White()},
                  Reading{4 * w, 76, "あ", White()}});
}

void GoalPage(Grid g) {
    const int w = g.w;
    Text(0, 36, Tr("ＨＰがなくならないように気をつけて、"));
    Text(0, 86, Tr("たくさん敵を倒しましょう。"));
    PointAtHpBar();
    DrawReadings({Reading{12 * w, 26, "き", White()}, Reading{4 * w, 76, "てき", White()},
                  Reading{6 * w, 76, "たお", White()}});
}

using Page = void (*)(Grid);
// By phase: -1 first.
constexpr Page kPages[] = {TitlePage,       MovingPage,      SlowMovementPage, FiringPage,
                           EnemiesFirePage, TargetMarksPage, GrazingPage,      GoalPage};
constexpr std::int32_t kPageCount = static_cast<std::int32_t>(sizeof kPages / sizeof kPages[0]);

}  // namespace

void DrawHowToPlayPage() {
    const std::int32_t phase = GameSession.phase;
    if (phase >= 0 || phase < -kPageCount) {
        return;
    }
    const Grid grid{KitTextWidth("～", 2, 0), KitTextWidth(" ", 1, 0)};
    kPages[-phase - 1](grid);
}
