#include "app/pause_screens.h"

#include <cstdint>

#include "app/replays.h"
#include "cues/cues.h"
#include "frontend/pause_menu.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "sound/sound.h"

namespace {

// Each look for the key is one 60 Hz tick apart, the window's picture kept;
// a playback's follow one another at once.
Show BetweenLooks() { return PlayingBack() ? Show::Instant() : Show::Again(); }

class PauseWait final : public Screen {
public:
    // The frame that opens the pause goes on without a pump: the pause
    // begins one tick after the paused frame's.
    bool BeginFrame() override { return state_ != State::Opening; }

    Step Update() override {
        switch (state_) {
        case State::Opening:
            state_ = FirstWait();
            return Step::Stay(Show::Waited(PlayingBack() ? 1 : 2));
        case State::Release:
            if (KitAnyKeyDown() == 0) {
                state_ = State::Press;
            }
            return Step::Stay(BetweenLooks());
        case State::Press:
            if (KitAnyKeyDown() == 0) {
                return Step::Stay(BetweenLooks());
            }
            if (KitKeyDown(KitKey::M) == 0) {
                return Step::Pop();
            }
            // M: one more pump, then the mute turns and the wait starts over.
            state_ = State::Mute;
            return Step::Stay(Show::Instant());
        case State::Mute:
            ToggleMute();
            state_ = FirstWait();
            return Step::Stay(BetweenLooks());
        }
        return Step::Stay(BetweenLooks());
    }

private:
    enum class State { Opening, Release, Press, Mute };

    // A key still held from the pause's own press must go up first.
    static State FirstWait() { return KitAnyKeyDown() != 0 ? State::Release : State::Press; }

    State state_ = State::Opening;
};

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

class PauseMenu final : public Screen {
public:
    explicit PauseMenu(PauseChoice& choice) : choice_(choice) {}

    // The menu is drawn first, on the input of the frame that paused.
    bool BeginFrame() override { return !opening_; }

    Step Update() override {
        if (opening_) {
            opening_ = false;
            latches_.Update();
            return Step::Stay();
        }
        if (KeyNewlyPressed(KitKey::Up, latches_.up)) {
            selected_ = (selected_ + kPauseMenuItems - 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        if (KeyNewlyPressed(KitKey::Down, latches_.down)) {
            selected_ = (selected_ + 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        const bool z = KeyNewlyPressed(KitKey::Z, latches_.z);
        const bool back = KeyNewlyPressed(KitKey::X, latches_.x) || KeyNewlyPressed(KitKey::Escape, latches_.escape);
        latches_.Update();
        if (z) {
            RaiseCue(Cue::MenuConfirm);
            UpdateSound(Music::Keep);
            choice_ = static_cast<PauseChoice>(selected_);
            return Step::Pop();
        }
        if (back) {
            choice_ = PauseChoice::Resume;
            return Step::Pop();
        }
        return Step::Stay();
    }

    void Draw() override {
        DrawPauseMenu(selected_);
        UpdateSound(Music::Keep);
    }

private:
    PauseChoice& choice_;
    bool opening_ = true;
    MenuLatches latches_;
    int selected_ = 0;
};

}  // namespace

std::unique_ptr<Screen> MakePauseWait() { return std::make_unique<PauseWait>(); }

std::unique_ptr<Screen> MakePauseMenu(PauseChoice& choice) { return std::make_unique<PauseMenu>(choice); }
