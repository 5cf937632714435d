#include "app/pause_screens.h"

#include "app/replays.h"
#include "cues/cues.h"
#include "frontend/pause_menu.h"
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

class PauseMenu final : public Screen {
public:
    explicit PauseMenu(PauseChoice& choice) : choice_(choice) {}

    // The menu is drawn first, on the input of the frame that paused.
    bool BeginFrame() override { return !opening_; }

    Step Update() override {
        if (opening_) {
            opening_ = false;
            return Step::Stay();
        }
        // The game's own latches are frozen with the game: the menu reads
        // the keys' edges, so a key already held as it opened is not new.
        if (KitKeyPressed(KitKey::Up) != 0) {
            selected_ = (selected_ + kPauseMenuItems - 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        if (KitKeyPressed(KitKey::Down) != 0) {
            selected_ = (selected_ + 1) % kPauseMenuItems;
            RaiseCue(Cue::MenuMove);
        }
        const bool z = KitKeyPressed(KitKey::Z) != 0;
        const bool back = KitKeyPressed(KitKey::X) != 0 || KitKeyPressed(KitKey::Escape) != 0;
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
    int selected_ = 0;
};

}  // namespace

std::unique_ptr<Screen> MakePauseWait() { return std::make_unique<PauseWait>(); }

std::unique_ptr<Screen> MakePauseMenu(PauseChoice& choice) { return std::make_unique<PauseMenu>(choice); }
