#include "frontend/results.h"

#include <cstdint>
#include <limits>

#include "cues/cues.h"
#include "frontend/text_size.h"
#include "lang/language.h"
#include "math/trig.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "state/asset_handles.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/result_tally.h"

namespace {

constexpr int kHard = 2;
// The screens' clock reads this once their animation is complete.
constexpr std::uint32_t kAnimationDone = 1000;

// Every row waits at this x, unlit, until its slide-in begins.
constexpr int kRowStartX = 240;
// Where the rows come to rest, pixels; each slides in from 100 pixels
// further right.
constexpr int kTallyRowX = 140;
constexpr int kTitleRowX = 5;
// Where the headers come to rest; the tally header is drawn 40 pixels right
// of its offset, the titles header 100.
constexpr int kTallyHeaderX = 0;
constexpr int kTitlesHeaderX = 5;
// Frames a row or header takes to slide in and brighten.
constexpr int kSlideFrames = 30;

constexpr int kSparkleCount = 30;
// The rank letter (row 25) slides in from frame 281 and is half lit at 296.
constexpr int kRankLandsAt = 296;
constexpr int kRankLetterCopies = 4;

struct Rgb {
    int red;
    int green;
    int blue;
};

KitColor Colour(Rgb rgb) { return KitRGB(rgb.red, rgb.green, rgb.blue); }

void SetTint(Rgb rgb) { KitSetTint(rgb.red, rgb.green, rgb.blue); }

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLabelGrey{180, 180, 180};
constexpr Rgb kOverParOrange{255, 150, 0};
constexpr Rgb kOverParTint{255, 150, 20};

struct RankLetter {
    // Ratings below this earn the letter; each bound belongs to the next
    // letter up, so 0.5 is a C. Compared in double, as the float rating
    // promotes: a float just under 0.9 is still a B.
    double ratingBelow;
    const char* letter;
    Rgb colour;
    // Tints the rating number and the sparkles.
    Rgb tint;
};

constexpr RankLetter kRankLetters[] = {
    {0.5, N_("Ｄ"), {255, 0, 0}, {255, 20, 20}},
    {0.8, N_("Ｃ"), {0, 0, 255}, {20, 20, 255}},
    {0.9, N_("Ｂ"), {0, 255, 0}, {20, 255, 20}},
    {1.0, N_("Ａ"), {255, 150, 0}, {255, 150, 20}},
    {1.1, N_("Ｓ"), {255, 255, 0}, {255, 255, 20}},
    {std::numeric_limits<double>::infinity(), "SS", {255, 255, 100}, {255, 255, 100}},
};
constexpr int kRankLetterCount = sizeof kRankLetters / sizeof kRankLetters[0];
// A rating of at most 100 points shows its number in A's tint at best, even
// when it is exactly 100 and earns an S.
constexpr int kLetterA = 3;

// Rank titles 0..3 go to ratings below these bounds; 1.1 or more is title
// 4 on Hard and 3 otherwise.
constexpr double kRankTitleBelow[] = {0.7, 0.9, 1.0, 1.1};
constexpr int kTopRankTitle = 4;

struct Title {
    const char* name;
    const char* condition;
};

constexpr Title kRankTitles[] = {
    {N_("新米パイロット"), N_(":70点未満でクリア")},
    {N_("中級パイロット"), N_(":70点以上でクリア")},
    {N_("得意げ"), N_(":90点以上でクリア")},
    {N_("達人"), N_(":100点以上でクリア")},
    {N_("廃人さん"), N_(":HARDで110点以上でクリア")},
};

constexpr Title kHpTitleRows[] = {
    {N_("ノーダメージ"), N_(":1度もダメージを受けない")},
    {N_("そんな装備で大丈夫か？"), N_(":残りHPが20%以下")},
    {N_("大丈夫だ、問題ない。"), N_(":残りHPが5%以下")},
    {N_("Ｇ"), N_(":残りHPが 1")},
};

// The rows of kHpTitleRows each hp title shows: a title for less hit points
// left also lists the ones for 20 % and 5 % before its own.
struct RowSpan {
    int first;
    int count;
};
constexpr RowSpan kHpTitleSpans[] = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}};

// Indexed by title value - 1.
constexpr Title kKillTitles[] = {
    {N_("食いしん坊"), N_(":敵を全て撃破する")},
    {N_("ジェントルマン"), N_(":ザコ敵を全く撃破しない")},
};
constexpr Title kWeaponTitles[] = {
    {N_("ハチの巣職人"), N_(":マシンガンしか使わない")},
    {N_("なまけもの"), N_(":チャージショットしか使わない")},
};

// The titles screen lists its titles in these slots, in this order.
enum TitleSlot : int { kRankSlot, kHpSlot, kKillSlot, kWeaponSlot, kSlotCount };
constexpr int kTitleRows = 10;
// Pixels between a title's name and its condition.
constexpr int kConditionIndent = 290;

struct RowLook {
    int x;
    int brightness;
};

KitColor Grey(int level) { return KitRGB(level, level, level); }

// Frame 1..30 of a slide-in: easing left from 100 pixels right of restX
// and brightening from black. The eased distance falls one pixel short of
// 100 on the last frame, since pi is 3.14159 here.
RowLook Sliding(int frame, int restX) {
    return {restX + 100 - static_cast<int>(100 * Sine(frame * 0.5 / kSlideFrames * kGamePi)),
            frame * 255 / kSlideFrames};
}

RowLook HeaderAt(int t, int restX) { return t <= kSlideFrames ? Sliding(t, restX) : RowLook{restX, 255}; }

// Row r slides in over frames 10r + 31 .. 10r + 60 of the screen's clock.
RowLook RowAt(int row, int t, int restX) {
    const int before = 10 * row + 30;
    if (t <= before) {
        return {kRowStartX, 0};
    }
    if (t <= before + kSlideFrames) {
        return Sliding(t - before, restX);
    }
    return {restX, 255};
}

// How much of row r's number is shown: 0 up to frame 25r + 60, rising over
// the next 20 frames, then 1.
constexpr int kCountUpStart = 60;
constexpr int kTotalShownAt = 25 * 4 + kCountUpStart + 20;
float CountUp(int row, int t) {
    const int before = 25 * row + kCountUpStart;
    if (t <= before) {
        return 0.0f;
    }
    if (t < before + 20) {
        return static_cast<float>(t - before) / 20;
    }
    return 1.0f;
}

int Counted(std::int32_t value, float k) { return static_cast<int>(static_cast<float>(value) * k); }

// Thirty glows scattered over a square that grows toward 200 pixels as the
// row brightens and fades as it does. Seeded with the row, so the pattern
// holds still from pass to pass and only grows.
void DrawSparkles(int row, int brightness, int cx, int cy) {
    KitSetBlend(kKitBlendAdditive, 255 - brightness);
    KitSeedRandom(static_cast<std::uint32_t>(row));
    const int size = static_cast<int>(200 * Sine(brightness * 0.5 / 255 * kGamePi));
    if (brightness < 255) {
        for (int i = 0; i < kSparkleCount; ++i) {
            const int y = KitRandom(size) + cy - size / 2;
            const int x = KitRandom(size) + cx - size / 2;
            KitDrawImage(x, y, circleGSImage, 0);
        }
    }
}

void DrawTallyHeader(int t) {
    const RowLook header = HeaderAt(t, kTallyHeaderX);
    const int b = header.brightness;
    if (t == 1) {
        RaiseCue(PlayerShip.hitPoints > 0 ? Cue::StageClear : Cue::Failed);
    }
    if (PlayerShip.hitPoints > 0) {
        KitDrawText(40 + header.x, 50, Tr("Clear!"), KitRGB(b, b, 0), 0);
    } else {
        KitDrawText(40 + header.x, 50, Tr("Failed"), KitRGB(b, 0, 0), 0);
    }
}

void DrawScoreRows(int t) {
    const ResultTallyTable& tally = ResultTally;
    // A tick every third frame while a row counts up; the total appears
    // whole, with one.
    for (int row = 1; row <= 3; ++row) {
        const float k = CountUp(row, t);
        if (k > 0 && k < 1 && (t - kCountUpStart - 25 * row) % 3 == 1) {
            RaiseCue(Cue::TallyTick);
        }
    }
    if (t == kTotalShownAt) {
        RaiseCue(Cue::TallyTick);
    }
    const RowLook base = RowAt(1, t, kTallyRowX);
    KitDrawTextF(base.x, 100, Grey(base.brightness), Tr("基本スコア　　:%6d"),
                 Counted(tally.killScore + tally.hitScore, CountUp(1, t)));
    const RowLook boss = RowAt(2, t, kTallyRowX);
    KitDrawTextF(boss.x, 130, Grey(boss.brightness), Tr("ボス撃破　　　:+%5d"), Counted(tally.bossBonus, CountUp(2, t)));
    const RowLook hp = RowAt(3, t, kTallyRowX);
    KitDrawTextF(hp.x, 160, Grey(hp.brightness), Tr("残りHPボーナス:+%5d"), Counted(tally.hpBonus, CountUp(3, t)));
    // The total appears whole once its count-up is over, never part-way.
    const RowLook total = RowAt(4, t, kTallyRowX);
    KitDrawLine(total.x - 90, 200, 600, 200, Grey(total.brightness), 1);
    KitDrawTextF(total.x, 210, Grey(total.brightness), Tr("合計　　　　　:%6d"),
                 static_cast<int>(CountUp(4, t)) * tally.total);
}

void DrawResultHeading(int t) {
    const RowLook rule = RowAt(17, t, kTallyRowX);
    KitDrawLine(rule.x - 90, 249, 600, 249, Grey(rule.brightness), 1);
    KitDrawLine(rule.x - 90, 251, 600, 251, Grey(rule.brightness), 1);
    const RowLook heading = RowAt(18, t, kTallyRowX);
    KitDrawText(heading.x - 80, 300, Tr("結果"), Grey(heading.brightness), 0);
}

// The rating: up to 100 points as "%3.1f/100"; above, a fixed "100" with
// the excess in smaller orange digits beside it.
void DrawRating(int t, float rating) {
    const int letter = RankLetterIndex(rating);
    const KitColor white = Colour(kWhite);

    const RowLook number = RowAt(20, t, kTallyRowX);
    if (number.brightness > 0) {
        KitSetFontSize(64);
        // Drawn twice: additive, so the number shows brighter.
        if (rating <= 1.0) {
            SetTint(kRankLetters[letter < kLetterA ? letter : kLetterA].tint);
            KitDrawTextF(180, 300, white, "%3.1f", static_cast<double>(rating * 100));
            KitDrawTextF(180, 300, white, "%3.1f", static_cast<double>(rating * 100));
            DrawSparkles(20, number.brightness, 205, 300);
        } else {
            SetTint(kRankLetters[letter].tint);
            KitDrawText(150, 300, "100", white, 0);
            KitDrawText(150, 300, "100", white, 0);
            DrawSparkles(20, number.brightness, 195, 300);
        }
        SetTint(kWhite);
    }

    if (rating <= 1.0) {
        const RowLook slash = RowAt(21, t, kTallyRowX);
        KitSetBlend(kKitBlendAdditive, slash.brightness);
        KitSetFontSize(64);
        const int width = KitTextWidth("000.0", 5, 0);
        KitSetFontSize(24);
        KitDrawText(width + 160, 340, "/100", Colour(kLabelGrey), 0);
    }
    if (rating > 1.0) {
        const RowLook slash = RowAt(22, t, kTallyRowX);
        KitSetBlend(kKitBlendAdditive, slash.brightness);
        KitSetFontSize(64);
        int width = KitTextWidth("100", 3, 0);
        KitSetFontSize(36);
        width += KitTextWidth("+00.0", 5, 0);
        KitSetFontSize(24);
        KitDrawText(slash.x + width - 20, 340, "/100", Colour(kLabelGrey), 0);
        SetTint(kWhite);
    }

    // The orange tint of the excess, where it is drawn, also colours the
    // "Rank" label.
    const RowLook label = RowAt(23, t, kTallyRowX);
    if (rating > 1.0 && label.brightness > 0) {
        KitSetBlend(kKitBlendAdditive, 255);
        KitSetFontSize(64);
        const int width = KitTextWidth("100", 3, 0);
        KitSetFontSize(36);
        KitDrawTextF(width + 150, 300, Colour(kOverParOrange), "+%-2.1f", static_cast<double>(rating * 100 - 100));
        SetTint(kOverParTint);
        DrawSparkles(23, label.brightness, width + 160, 300);
    }
    KitSetBlend(kKitBlendAdditive, label.brightness);
    KitSetFontSize(36);
    KitDrawText(label.x + 280, 340, Tr("Rank"), Colour(kLabelGrey), 0);
}

// The letter shows as four copies shaking over a 99-pixel square (the
// brightness over 255 is a whole number, 0 until the end) that settle onto
// one spot once the row is half lit; seeded with the frame counter, so they
// jump every pass.
void DrawRankLetter(int t, float rating) {
    const RankLetter& rank = kRankLetters[RankLetterIndex(rating)];

    const RowLook letter = RowAt(25, t, kTallyRowX);
    const int b = letter.brightness;
    if (b > 0) {
        SetTint(kWhite);
        KitSetBlend(kKitBlendAdditive, b);
        const int spread = 2 * b < 255 ? static_cast<int>(100 * Sine((b / 255 + 0.5) * kGamePi)) : 0;
        // The scattered copies snap together the first frame the letter is
        // half lit.
        if (spread == 0 && t == kRankLandsAt) {
            RaiseCue(Cue::RankStamp);
        }
        KitSeedRandom(GameSession.frameCounter);
        for (int copy = 0; copy < kRankLetterCopies; ++copy) {
            KitSetFontSize(36);
            const int x = KitTextWidth(Tr("Rank"), 4, 0) + KitRandom(spread) + 420 - spread / 2;
            const int y = KitRandom(spread) + 290 - spread / 2;
            KitSetFontSize(96);
            KitDrawText(x, y, Tr(rank.letter), Colour(rank.colour), 0);
        }
    }

    const RowLook sparkles = RowAt(26, t, kTallyRowX);
    if (sparkles.brightness > 0) {
        SetTint(rank.tint);
        KitSetBlend(kKitBlendAdditive, 255 - sparkles.brightness);
        KitSetFontSize(36);
        const int cx = KitTextWidth(Tr("Rank"), 4, 0) + 445;
        KitSetFontSize(96);
        DrawSparkles(26, sparkles.brightness, cx, 315);
        SetTint(kWhite);
    }
    // The last row at rest ends the animation: at t = 321.
    if (sparkles.x == kTallyRowX) {
        GameSession.phaseFrames = kAnimationDone;
    }
}

// The title drawn in one row of a slot; nullptr where the row stays empty
// (no shot fired).
const Title* SlotTitle(int slot, int hpRow) {
    const ResultTallyTable& tally = ResultTally;
    switch (slot) {
    case kRankSlot:
        return &kRankTitles[tally.rankTitle];
    case kHpSlot:
        return &kHpTitleRows[kHpTitleSpans[tally.hpTitle].first + hpRow];
    case kKillSlot:
        return &kKillTitles[tally.killTitle - 1];
    default:
        return tally.weaponTitle > 0 ? &kWeaponTitles[tally.weaponTitle - 1] : nullptr;
    }
}

// The next slot after `slot` whose title was earned (non-zero); kSlotCount
// when none is left. The rank title is always shown.
int NextEarnedSlot(int slot) {
    const ResultTallyTable& tally = ResultTally;
    const std::int32_t earned[kSlotCount] = {tally.rankTitle, tally.hpTitle, tally.killTitle, tally.weaponTitle};
    for (int next = slot + 1; next < kSlotCount; ++next) {
        if (earned[next] != 0) {
            return next;
        }
    }
    return kSlotCount;
}

}  // namespace

void TallyResult() {
    ResultTallyTable& tally = ResultTally;
    const PlayerShipTable& ship = PlayerShip;
    if (ship.hitPoints <= 0) {
        tally.bossBonus = 0;
    }
    tally.hpBonus = ship.hitPoints * 10000 / ship.maxHitPoints;
    tally.total = tally.killScore + tally.hitScore + tally.hpBonus + tally.bossBonus;
    tally.rating = static_cast<float>(tally.total) / static_cast<float>(tally.par);

    int rank = 0;
    while (rank < kTopRankTitle && tally.rating >= kRankTitleBelow[rank]) {
        ++rank;
    }
    tally.rankTitle = rank == kTopRankTitle && GameSession.difficulty != kHard ? kTopRankTitle - 1 : rank;

    // Titles not earned keep the 0 a new game gave them.
    const int percentLeft = ship.hitPoints * 100 / ship.maxHitPoints;
    if (percentLeft >= 100) {
        tally.hpTitle = 1;
    } else if (ship.hitPoints == 1) {
        tally.hpTitle = 4;
    } else if (percentLeft <= 5) {
        tally.hpTitle = 3;
    } else if (percentLeft <= 20) {
        tally.hpTitle = 2;
    }
    if (tally.killScore == tally.maxKillScore) {
        tally.killTitle = 1;
    }
    if (tally.killScore == 0) {
        tally.killTitle = 2;
    }
}

void DrawTallyScreen() {
    const int t = static_cast<int>(GameSession.phaseFrames);
    // The front end's fade-out only runs once the animation is complete.
    if (GameSession.phaseFrames < kAnimationDone) {
        GameSession.fadeLevel = 255;
    }
    // Additive: a row not yet lit is drawn black and adds nothing.
    KitSetBlend(kKitBlendAdditive, 255);
    SetTint(kWhite);
    KitSetFontSize(48);
    DrawTallyHeader(t);

    KitSetFontSize(TextSize(24));
    DrawScoreRows(t);
    DrawResultHeading(t);
    const float rating = ResultTally.rating;
    DrawRating(t, rating);
    DrawRankLetter(t, rating);

    if (GameSession.phaseFrames < kAnimationDone) {
        GameSession.phaseFrames += 1;
    }
}

void DrawNewRecordMark() {
    if (static_cast<int>(GameSession.phaseFrames) < kTotalShownAt) {
        return;
    }
    KitSetBlend(kKitBlendOpaque, 255);
    SetTint(kWhite);
    KitSetFontSize(TextSize(20));
    // Blinks twice a second, as arcade high scores do.
    if (GameSession.frameCounter % 30 < 20) {
        KitDrawText(480, 212, Tr("新記録！"), Colour(kOverParOrange), 0);
    }
    KitSetFontSize(24);
}

void DrawTitlesScreen() {
    const int t = static_cast<int>(GameSession.phaseFrames);
    if (GameSession.phaseFrames < kAnimationDone) {
        GameSession.fadeLevel = 255;
    }
    KitSetFontSize(36);
    KitSetBlend(kKitBlendAdditive, 255);
    const RowLook header = HeaderAt(t, kTitlesHeaderX);
    KitDrawText(100 + header.x, 50, Tr("以下の称号を獲得しました"), Grey(header.brightness), 0);

    KitSetFontSize(22);
    int slot = kRankSlot;
    int hpRow = 0;
    for (int r = 1; r <= kTitleRows && slot < kSlotCount; ++r) {
        const RowLook row = RowAt(r, t, kTitleRowX);
        const Title* title = SlotTitle(slot, hpRow);
        if (title != nullptr) {
            if (t == 10 * r + 31) {
                RaiseCue(Cue::TitleReveal);
            }
            const int y = 30 * r + 70;
            KitDrawText(row.x, y, Tr(title->name), Grey(row.brightness), 0);
            KitDrawText(row.x + kConditionIndent, y, Tr(title->condition), Grey(row.brightness), 0);
        }
        if (slot == kHpSlot && hpRow + 1 < kHpTitleSpans[ResultTally.hpTitle].count) {
            ++hpRow;
            continue;
        }
        slot = NextEarnedSlot(slot);
        // The last title at rest ends the animation.
        if (slot == kSlotCount && row.x <= kTitleRowX) {
            GameSession.phaseFrames = kAnimationDone;
        }
    }

    if (GameSession.phaseFrames < kAnimationDone) {
        GameSession.phaseFrames += 1;
    }
}

int RankLetterIndex(float rating) {
    for (int i = 0; i + 1 < kRankLetterCount; ++i) {
        if (rating < kRankLetters[i].ratingBelow) {
            return i;
        }
    }
    return kRankLetterCount - 1;
}
