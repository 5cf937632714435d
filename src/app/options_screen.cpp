/*
 * Runs the options as one screen with two pages, the settings and the key bindings, with keysPage_
 * choosing which is updated and drawn. Each pass reads Z and X as new presses, lets the current
 * page act on them, and updates the latches last. A change is made on a copy of CurrentSettings
 * and handed whole to ChangeSettings, which applies and saves it, so no pending edits are held
 * here. While waitingForKey_ is set, the key page's normal input stops and the next key pressed
 * becomes the binding.
 */
#include "app/options_screen.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/menu_input.h"
#include "app/player_files.h"
#include "cues/cues.h"
#include "frontend/options_screen.h"
#include "frontend/replay_screens.h"
#include "input/key_latch.h"
#include "lang/language.h"
#include "platform/kit.h"
#include "state/game_session.h"

namespace {

// Esc's place on every keyboard (SDL_SCANCODE_ESCAPE): it cancels a rebind.
constexpr int kEscapeScancode = 41;

// The language after (or before) the one shown, round the list.
std::string NeighbourLanguage(int direction) {
    const std::vector<std::string>& codes = GameLanguages();
    const auto shown = std::find(codes.begin(), codes.end(), CurrentLanguage());
    const int count = static_cast<int>(codes.size());
    // Adding count keeps the left operand of % from going negative: with 3 languages, a step back
    // from index 0 gives (0 - 1 + 3) % 3 = 2. The list must not be empty. A language not in it
    // counts as index count, so a step back lands on the last entry.
    const int index = (static_cast<int>(shown - codes.begin()) + direction + count) % count;
    return codes[static_cast<std::size_t>(index)];
}

// Left and Right on the options page: the language and the toggles change,
// a volume moves by a fifteenth of its range.
void ChangeOption(int row, int direction) {
    Settings s = CurrentSettings();
    constexpr int kVolumeStep = 17;
    // 17 is 255 / 15. The clamp shortens a step at the ends, so 250 goes up to 255 and 10 goes
    // down to 0; from either end the steps then fall on multiples of 17.
    const auto volume = [direction](int& v) { v = std::clamp(v + direction * kVolumeStep, 0, 255); };
    // Toggles ignore the direction, so Left and Right both flip them.
    switch (row) {
    case kOptionLanguage: s.language = NeighbourLanguage(direction); break;
    case kOptionFullscreen: s.fullscreen = !s.fullscreen; break;
    case kOptionScaling: s.integerScaling = !s.integerScaling; break;
    case kOptionMaster: volume(s.masterVolume); break;
    case kOptionMusic: volume(s.musicVolume); break;
    case kOptionEffects: volume(s.effectsVolume); break;
    case kOptionMute: s.muted = !s.muted; break;
    case kOptionPalette: s.safePalette = !s.safePalette; break;
    case kOptionFlashes: s.reduceFlashes = !s.reduceFlashes; break;
    case kOptionFire: s.toggleFire = !s.toggleFire; break;
    case kOptionTextSize: s.largeText = !s.largeText; break;
    // The keys and back rows have no value to change; returning here skips both the save and the
    // sound.
    default: return;
    }
    ChangeSettings(s);
    RaiseCue(Cue::MenuMove);
}

class OptionsScreen final : public Screen {
public:
    Step Update() override {
        // The title's frame that opened the page has read its keys.
        if (opening_) {
            opening_ = false;
            return Step::Stay();
        }
        // The menus do not pause: a focus loss here is forgotten.
        KitTakePauseRequest();
        const bool z = KeyNewlyPressed(KitKey::Z, GameSession.zLatch);
        const bool x = KeyNewlyPressed(KitKey::X, GameSession.xLatch) || KitKeyPressed(KitKey::Escape) != 0;
        // X is withheld while a key is awaited, because X or Esc is then the answer to the rebind
        // and must not also close the page.
        const bool leave = keysPage_ ? UpdateKeysPage(z, x && !waitingForKey_) : UpdateOptionsPage(z, x);
        // Comes after both pages have read their presses, and runs while a key is awaited too, so
        // the latches stay in step with the keys.
        UpdateMenuLatches(cursorGrow_);
        return leave ? Step::Pop() : Step::Stay();
    }

    void Draw() override {
        BeginMenuPicture();
        if (keysPage_) {
            DrawKeysScreen(CurrentSettings(), keyRow_, cursorGrow_, waitingForKey_);
        } else {
            DrawOptionsScreen(CurrentSettings(), optionRow_, cursorGrow_);
        }
        // Drawn after the page so that it lies on top, on either page.
        if (const std::string& problem = PlayerFilesProblem(); !problem.empty()) {
            DrawOptionsNotice(problem);
        }
        EndMenuPicture(Music::Title);
    }

    Step Finish() override {
        GameSession.frameCounter += 1;
        return Step::Stay();
    }

private:
    // True when the player goes back to the title.
    bool UpdateOptionsPage(bool z, bool x) {
        StepMenuValue(optionRow_, 0, kOptionRows - 1);
        GrowCursor(cursorGrow_);
        const bool left = KitKeyPressed(KitKey::Left) != 0;
        const bool right = KitKeyPressed(KitKey::Right) != 0;
        if (left || right) {
            // Right wins when both are pressed in the same pass.
            ChangeOption(optionRow_, right ? 1 : -1);
        }
        bool back = false;
        if (z && optionRow_ == kOptionKeys) {
            RaiseCue(Cue::MenuConfirm);
            keysPage_ = true;
            keyRow_ = 0;
        } else if (z && optionRow_ == kOptionBack) {
            RaiseCue(Cue::MenuBack);
            back = true;
        } else if (z) {
            // On the other rows Z acts like Right: it flips a toggle, moves to the next language
            // or raises a volume.
            ChangeOption(optionRow_, 1);
        }
        if (x) {
            RaiseCue(Cue::MenuBack);
            back = true;
        }
        return back;
    }

    // Returns false on every path: X closes this page by clearing keysPage_, and the screen stays
    // open on the options, with optionRow_ still on the row that led here.
    bool UpdateKeysPage(bool z, bool x) {
        if (waitingForKey_) {
            TakeNewKey();
            return false;
        }
        StepMenuValue(keyRow_, 0, kKeyRows - 1);
        GrowCursor(cursorGrow_);
        // Rows before the last each stand for one action's key; the last row restores the default
        // keys.
        if (z && keyRow_ < kKeyRows - 1) {
            // The result is dropped on purpose: it clears a press already recorded, such as the Z
            // that chose this row, which TakeNewKey could otherwise bind at once.
            KitTakePressedScancode();
            waitingForKey_ = true;
            RaiseCue(Cue::MenuConfirm);
        } else if (z) {
            Settings s = CurrentSettings();
            // Only the keys are taken from the defaults; volumes, language and the rest stay as
            // they are.
            s.keys = DefaultSettings().keys;
            ChangeSettings(s);
            RaiseCue(Cue::MenuConfirm);
        }
        if (x) {
            keysPage_ = false;
            RaiseCue(Cue::MenuBack);
        }
        return false;
    }

    // A key pressed while one is being rebound takes the action; a key
    // another action had moves over to the rebound one's old key. Esc
    // cancels.
    void TakeNewKey() {
        const int scancode = KitTakePressedScancode();
        // Negative means no key has been pressed yet, so the wait goes on into the next pass.
        if (scancode < 0) {
            return;
        }
        waitingForKey_ = false;
        // Checked before anything is stored, so Esc can never be given to an action here.
        if (scancode == kEscapeScancode) {
            RaiseCue(Cue::MenuBack);
            return;
        }
        Settings s = CurrentSettings();
        const std::size_t row = static_cast<std::size_t>(keyRow_);
        for (int& other : s.keys) {
            if (other == scancode) {
                // Reads the row's old key, so it must come before that key is overwritten below.
                // If this row has 10 and another has 20, choosing 20 leaves the other with 10 and
                // this one with 20. Choosing the row's own key changes nothing.
                other = s.keys[row];
            }
        }
        s.keys[row] = scancode;
        ChangeSettings(s);
        RaiseCue(Cue::MenuConfirm);
    }

    bool opening_ = true;
    bool keysPage_ = false;
    int optionRow_ = 0;
    int keyRow_ = 0;
    bool waitingForKey_ = false;
    // Shared by both pages: changing page does not restart the growth, a fresh Up or Down does.
    int cursorGrow_ = 0;
};

}  // namespace

std::unique_ptr<Screen> MakeOptionsScreen() { return std::make_unique<OptionsScreen>(); }
