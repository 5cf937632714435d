/*
 * Draws the replay list, the mark over a running replay and one-line notices. Whether the selected
 * entry failed to read decides both the message under the list's heading and the keys offered in
 * its footer. Selection, cursor growth and the armed delete all come from the caller, so nothing
 * is kept between calls. Font size and blend are shared drawing state, so each must be set before
 * the text that depends on it.
 */
#include "frontend/replay_screens.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "frontend/key_hints.h"
#include "frontend/menu_screens.h"
#include "frontend/text_size.h"
#include "lang/language.h"

namespace {

constexpr int kListTop = 110;
constexpr int kRowHeight = 30;
constexpr int kSmallFontSize = 16;

// Indexed directly by a replay's difficulty and outcome, so the order here must match those
// values; Tr translates the entries when they are drawn.
constexpr const char* kDifficultyNames[] = {N_("Easy"), N_("Normal"), N_("Hard")};
constexpr const char* kRankNames[] = {"D", "C", "B", "A", "S", "SS"};
constexpr const char* kOutcomeNames[] = {N_("クリア"), N_("撃墜"), N_("中断"), N_("終了")};

KitColor White() { return KitRGB(255, 255, 255); }

// "2026-12-15T09:40:00Z" (UTC) as the player's local "2026-12-15 18:40".
std::string LocalTime(const std::string& recorded) {
    std::tm utc{};
    // All six fields must parse; anything less gives the dashes instead of a half-filled date.
    if (std::sscanf(recorded.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6) {
        return "----------";
    }
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
#if defined(_WIN32)
    // Reads the fields as UTC; mktime would take them as local time and lose the shift.
    const std::time_t when = _mkgmtime(&utc);
#else
    const std::time_t when = timegm(&utc);
#endif
    std::tm local{};
#if defined(_WIN32)
    // The two platforms' functions take their arguments in opposite order.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // Either separator counts, and a path without one is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// A file that does not read, as the list's message names it. Appended piece
// by piece: GCC 12 (MinGW) sees an overlap that cannot be in "..." + a
// string.
std::string WhyNotRead(const ReplayListing& listing) {
    std::string text(1, '"');
    text += FileName(listing.path);
    text += "\": ";
    text += listing.error;
    return text;
}

}  // namespace

void DrawReplayList(const std::vector<ReplayListing>& replays, int selected, int cursorGrow,
                    const std::string& message, bool deleteArmed) {
    KitSetFontSize(32);
    DrawCentred(40, TrIn("heading", "リプレイ"), White());
    KitSetFontSize(TextSize(kSmallFontSize));
    // The range test comes first, so an empty list or a selection outside it is never indexed.
    const bool onUnreadable = selected >= 0 && selected < static_cast<int>(replays.size()) &&
                              !replays[static_cast<std::size_t>(selected)].error.empty();
    // The caller's message wins over the reason the file did not read.
    const std::string shown = message.empty() && onUnreadable
                                  ? WhyNotRead(replays[static_cast<std::size_t>(selected)])
                                  : message;
    if (!shown.empty()) {
        DrawCentred(80, FitText(shown, 624).c_str(), KitRGB(255, 110, 90));
    }
    if (replays.empty()) {
        DrawCentred(200, Tr("リプレイはまだありません。ゲームを遊ぶと記録されます"), White());
    }
    const int count = static_cast<int>(replays.size());
    // Keeps the cursor mid-window except near the ends: with 25 replays, selection 12 starts at
    // row 7, and 24 gives 19, clamped to 15. The inner max keeps the upper bound from going
    // negative on a short list, which std::clamp does not allow.
    const int first = std::clamp(selected - kReplayListRows / 2, 0, std::max(0, count - kReplayListRows));
    for (int i = first; i < std::min(count, first + kReplayListRows); ++i) {
        const ReplayListing& listing = replays[static_cast<std::size_t>(i)];
        const Replay& r = listing.replay;
        const int y = kListTop + (i - first) * kRowHeight + 6;
        // A file that does not read: its name; why, above, while chosen.
        if (!listing.error.empty()) {
            KitDrawText(70, y, FileName(listing.path).c_str(), KitRGB(255, 110, 90), 0);
            KitDrawText(440, y, Tr("読めません"), KitRGB(255, 110, 90), 0);
            continue;
        }
        KitDrawText(70, y, LocalTime(r.recorded).c_str(), White(), 0);
        KitDrawText(250, y, Tr(kDifficultyNames[r.difficulty]), White(), 0);
        KitDrawText(335, y, Tr(kOutcomeNames[static_cast<int>(r.outcome)]), White(), 0);
        KitDrawTextF(440, y, White(), "%7lld", static_cast<long long>(r.score));
        // A rank outside 0..5 shows a dash rather than indexing past the names.
        KitDrawText(540, y, r.rank >= 0 && r.rank < 6 ? kRankNames[r.rank] : "-", White(), 0);
    }
    KitSetFontSize(TextSize(24));
    KitSetBlend(kKitBlendAdditive, 255);
    std::string footer;
    if (onUnreadable && deleteArmed) {
        footer = KeyHint(N_("もう一度Ｚを押すと削除します"), N_("もう一度%sを押すと削除します"), {KitKey::Z});
    } else if (onUnreadable) {
        footer = MenuKeysHint(N_("↑↓で選んで Ｚで削除  Ｘで戻る"), N_("%s%sで選んで %sで削除  %sで戻る"));
    } else {
        footer = MenuKeysHint(N_("↑↓で選んで Ｚで再生  Ｘで戻る"), N_("%s%sで選んで %sで再生  %sで戻る"));
    }
    DrawCentred(450, footer.c_str(), White());
    if (count > 0) {
        // The bar starts at the row's top, 6 pixels above its text, and needs the same `first` as
        // the rows to stay aligned.
        DrawCursorBar(kListTop + (selected - first) * kRowHeight, kRowHeight, cursorGrow);
    }
    KitSetBlend(kKitBlendOpaque, 255);
}

void DrawPlaybackMark(const char* label, int speed, bool paused) {
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    KitSetFontSize(kSmallFontSize);
    char text[64];
    if (paused) {
        std::snprintf(text, sizeof text, "%s  %s", Tr(label), Tr("一時停止中"));
    } else if (speed > 1) {
        std::snprintf(text, sizeof text, "%s x%d", Tr(label), speed);
    } else {
        std::snprintf(text, sizeof text, "%s", Tr(label));
    }
    // Measured after the text is built, at the size it is drawn in, so its right end stays at 632.
    const int width = KitTextWidth(text, static_cast<int>(std::char_traits<char>::length(text)), 0);
    KitDrawText(632 - width, 6, text, KitRGB(255, 210, 90), 0);
    KitSetFontSize(24);
}

namespace {

void DrawNotice(int y, const std::string& notice) {
    KitSetFontSize(kSmallFontSize);
    // Starting at 8, a width of 624 ends at 632.
    KitDrawText(8, y, FitText(notice, 624).c_str(), KitRGB(255, 110, 90), 0);
    KitSetFontSize(24);
}

}  // namespace

void DrawTitleNotice(const std::string& notice) { DrawNotice(44, notice); }

void DrawOptionsNotice(const std::string& notice) { DrawNotice(6, notice); }
