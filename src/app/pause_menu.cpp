/*
 * Runs the pause menu as a blocking loop that returns the player's choice. Each pass draws,
 * updates the sound, presents, waits a tick and pumps messages before it reads the keys, so the
 * menu is on screen before its first input counts.
 */
#include "app/pause_menu.h"

#include <cstdint>

#include "app/watch_replay.h"
#include "cues/cues.h"
#include "frontend/pause_menu.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "sound/sound.h"

namespace {

// The menu keeps latches of its own: the game's are frozen with the game.
// A key already held when the menu opens counts as seen.
struct MenuLatches {
    std::int32_t up = 0;
    std::int32_t down = 0;
    std::int32_t z = 0;
    std::int32_t x = 0;
    std::int32_t escape = 0;

    void Update() {
        UpdateKeyLatch(up, KitKey::Up);
        UpdateKeyLatch(down, KitKey::Down);
        UpdateKeyLatch(z, KitKey::Z);
        UpdateKeyLatch(x, KitKey::X);
        UpdateKeyLatch(escape, KitKey::Escape);
    }
};

}  // namespace

PauseChoice RunPauseMenu() {
    MenuLatches latches;
    // Taken once before the loop, so the key that opened the menu cannot close it at once.
    latches.Update();
    int selected = 0;
    for (;;) {
        DrawPauseMenu(selected);
        DrawWatchMark();
        UpdateSound(Music::Keep);
        KitPresent();
        KitWaitVBlank(1);
        if (KitPumpMessages() != 0) {
            return PauseChoice::Quit;
        }
        if (KeyNewlyPressed(KitKey::Up, latches.up)) {
            // Adding one less than the row count steps back without going negative: with 4 rows, 0
            // becomes 3.
            selected = (selected + kPauseMenuItems - 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        if (KeyNewlyPressed(KitKey::Down, latches.down)) {
            selected = (selected + 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        const bool z = KeyNewlyPressed(KitKey::Z, latches.z);
        const bool back = KeyNewlyPressed(KitKey::X, latches.x) || KeyNewlyPressed(KitKey::Escape, latches.escape);
        // After every press of this pass has been read; any earlier and those presses would be
        // lost.
        latches.Update();
        if (z) {
            RaiseCue(Cue::MenuConfirm);
            // The loop ends here, so its own sound update would not run again for the cue just
            // raised.
            UpdateSound(Music::Keep);
            // The rows must keep the order of PauseChoice: row 0 is Resume.
            return static_cast<PauseChoice>(selected);
        }
        if (back) {
            return PauseChoice::Resume;
        }
    }
}
