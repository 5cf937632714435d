/*
 * Runs the top screen through the parts of a frame and carries out the pushes and pops it asks
 * for; beginning, updating, drawing and finishing a frame need a screen on the stack.
 */
#include "app/screen.h"

#include <utility>

void ScreenStack::Push(std::unique_ptr<Screen> screen) { screens_.push_back(std::move(screen)); }

bool ScreenStack::BeginFrame() {
    KitSetEnterConfirms(Top().EnterConfirms() ? 1 : 0);
    return Top().BeginFrame();
}

// Follows a whole chain in one call: a pop uncovers a screen that may push another, whose update
// then runs at once and decides how the frame ends.
Show ScreenStack::Settle(Step step) {
    for (;;) {
        switch (step.kind) {
        case Step::Kind::Stay:
            return step.show;
        case Step::Kind::Push:
            screens_.push_back(std::move(step.next));
            step = Top().Update();
            break;
        case Step::Kind::Pop:
            screens_.pop_back();
            if (screens_.empty()) {
                return Show::Instant();
            }
            step = Top().Uncovered();
            break;
        }
    }
}

Show ScreenStack::Update() { return Settle(Top().Update()); }

void ScreenStack::Draw() { Top().Draw(); }

void ScreenStack::Finish() {
    Step step = Top().Finish();
    for (;;) {
        switch (step.kind) {
        case Step::Kind::Stay:
            return;
        case Step::Kind::Push:
            screens_.push_back(std::move(step.next));
            // The frame is already over, so the new screen's first update waits for the next one.
            return;
        case Step::Kind::Pop:
            screens_.pop_back();
            if (screens_.empty()) {
                return;
            }
            step = Top().Uncovered();
            break;
        }
    }
}

bool ScreenStack::EndRun(KitRunEnd why, Show& show) {
    while (!screens_.empty()) {
        Step step;
        if (Top().TakeRunEnd(why, step)) {
            show = Settle(std::move(step));
            // The screen that carried on may have popped itself and left the stack empty, which
            // ends the run after all.
            return !screens_.empty();
        }
        screens_.pop_back();
    }
    return false;
}
