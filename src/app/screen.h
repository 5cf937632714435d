#pragma once

// Screens and the stack they live on. The main loop advances the stack one
// frame a call; a screen never waits, pumps or presents itself, it says
// what its frame needs and the loop does it.
//
// The loop's words:
//   pump    KitPumpMessages: the window's events and one set of input taken
//           up (a replay holds one set a pump).
//   step    one advance of play: 1/60 s of the game's tables.
//   frame   one call of AdvanceFrame: a pump (unless the screen's frame
//           goes on with the input already taken), the top screen's update,
//           its picture presented and the 60 Hz wait, then its finish.
//   pass    the kit's side of a frame: from one wait to the next.
//   screen  a title, a menu, play, a pause, a tally, the replay viewer:
//           one update and one draw a frame, and what comes next.

#include <memory>
#include <vector>

#include "platform/kit.h"

// How a frame ends once its update is done.
struct Show {
    enum class Kind {
        Drawn,    // Draw, KitPresent, then the wait for the next 60 Hz tick
        Again,    // the last picture presented again, then the wait
        Waited,   // `ticks` waits, nothing shown
        Instant,  // nothing: the next frame follows at once
    };
    Kind kind = Kind::Drawn;
    int ticks = 1;

    static Show Drawn() { return {Kind::Drawn, 1}; }
    static Show Again() { return {Kind::Again, 1}; }
    static Show Waited(int ticks) { return {Kind::Waited, ticks}; }
    static Show Instant() { return {Kind::Instant, 0}; }
};

class Screen;

// What a screen's update, finish or uncovering asks of the stack.
struct Step {
    enum class Kind {
        Stay,  // this screen stays on top; the frame ends as `show` says
        Push,  // `next` goes on top; from an update it takes this frame at once
        Pop,   // this screen leaves; the one beneath is uncovered at once
    };
    Kind kind = Kind::Stay;
    Show show;
    std::unique_ptr<Screen> next;

    static Step Stay(Show show = Show::Drawn()) { return {Kind::Stay, show, nullptr}; }
    static Step Push(std::unique_ptr<Screen> screen) { return {Kind::Push, {}, std::move(screen)}; }
    static Step Pop() { return {Kind::Pop, {}, nullptr}; }
};

class Screen {
public:
    virtual ~Screen() = default;
    // As a frame begins: whether it begins with a pump. A screen's first
    // frame may go on with the input of the frame that opened it.
    virtual bool BeginFrame() { return true; }
    // Whether Return confirms as Z does (KitSetEnterConfirms): everywhere
    // but in play, where the keys are the game's own.
    virtual bool EnterConfirms() const { return true; }
    // Input, and the step of play where the screen has one.
    virtual Step Update() = 0;
    // The picture of a Drawn frame, up to its presenting.
    virtual void Draw() {}
    // After the frame's wait. A push here opens the screen from the next
    // frame; the Show of what is returned is not used.
    virtual Step Finish() { return Step::Stay(); }
    // The screen above has left, in an update (the frame goes on as the
    // returned Step says) or in a finish (the frame is over).
    virtual Step Uncovered() { return Step::Stay(); }
    // The run ends (KitRunEndReason says why) with this screen on the
    // stack: a screen that can carry on returns true and the Step it goes
    // on with; else it does what it must before it is dropped and returns
    // false.
    virtual bool TakeRunEnd(KitRunEnd why, Step& step) {
        static_cast<void>(why);
        static_cast<void>(step);
        return false;
    }
};

class ScreenStack {
public:
    void Push(std::unique_ptr<Screen> screen);
    bool Empty() const { return screens_.empty(); }

    bool BeginFrame();
    Show Update();
    void Draw();
    void Finish();
    // Drops screens from the top until one carries on (true: the frame
    // goes on as `show` says) or none is left (false).
    bool EndRun(KitRunEnd why, Show& show);

private:
    Screen& Top() { return *screens_.back(); }
    // Follows pushes and pops made within the frame to the Step that
    // leaves a screen on top.
    Show Settle(Step step);

    std::vector<std::unique_ptr<Screen>> screens_;
};
