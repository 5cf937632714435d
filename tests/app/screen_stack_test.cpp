// The stack's order of calls within a frame: what a push or a pop in an
// update, a finish or a run's end sets going, and which screen's Show ends
// the frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/screen.h"

namespace {

// A screen that logs its calls as "name.Call" and answers as told.
class Probe final : public Screen {
public:
    // The log is held by reference and shared by a test's probes, so one list shows the order of
    // calls across screens. It must outlive them, which is why each test declares it before the
    // stack.
    Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    // Each answer defaults to Stay, so a test replaces only the ones it is about.
    std::function<Step()> update = [] { return Step::Stay(); };
    std::function<Step()> finish = [] { return Step::Stay(); };
    std::function<Step()> uncovered = [] { return Step::Stay(); };
    bool takesRunEnd = false;

    bool BeginFrame() override {
        log_.push_back(name_ + ".BeginFrame");
        return true;
    }
    Step Update() override {
        log_.push_back(name_ + ".Update");
        return update();
    }
    void Draw() override { log_.push_back(name_ + ".Draw"); }
    Step Finish() override {
        log_.push_back(name_ + ".Finish");
        return finish();
    }
    Step Uncovered() override {
        log_.push_back(name_ + ".Uncovered");
        return uncovered();
    }
    bool TakeRunEnd(KitRunEnd, Step& step) override {
        log_.push_back(name_ + ".TakeRunEnd");
        // On a refusal the caller's step is left as it came.
        if (takesRunEnd) {
            step = Step::Stay(Show::Again());
        }
        return takesRunEnd;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(ScreenStackTest, APushInAnUpdateTakesTheFrameAtOnce) {
    Log log;
    ScreenStack stack;
    auto base = std::make_unique<Probe>("base", log);
    auto top = std::make_unique<Probe>("top", log);
    top->update = [] { return Step::Stay(Show::Waited(2)); };
    // The capture is by reference because std::function needs a copyable callable, which a lambda
    // owning a unique_ptr is not. The first call empties top, so this answer is good for one
    // update only.
    base->update = [&top] { return Step::Push(std::move(top)); };
    stack.Push(std::move(base));

    const Show show = stack.Update();
    stack.Draw();
    stack.Finish();
    // The pushed screen is updated within the same stack.Update, without a BeginFrame of its own,
    // and base gets neither Draw nor Finish. The Show returned is therefore top's, with its 2
    // ticks.
    EXPECT_EQ(log, (Log{"base.Update", "top.Update", "top.Draw", "top.Finish"}));
    EXPECT_EQ(show.kind, Show::Kind::Waited);
    EXPECT_EQ(show.ticks, 2);
}

TEST(ScreenStackTest, APopInAnUpdateLetsTheUncoveredScreenEndTheFrame) {
    Log log;
    ScreenStack stack;
    auto base = std::make_unique<Probe>("base", log);
    base->uncovered = [] { return Step::Stay(Show::Instant()); };
    auto top = std::make_unique<Probe>("top", log);
    top->update = [] { return Step::Pop(); };
    stack.Push(std::move(base));
    stack.Push(std::move(top));

    EXPECT_EQ(stack.Update().kind, Show::Kind::Instant);
    stack.Finish();
    // Uncovered stands in for base's Update in this frame, and the popped top gets no Finish.
    EXPECT_EQ(log, (Log{"top.Update", "base.Uncovered", "base.Finish"}));
}

TEST(ScreenStackTest, APushInAFinishOpensTheScreenFromTheNextFrame) {
    Log log;
    ScreenStack stack;
    auto base = std::make_unique<Probe>("base", log);
    auto top = std::make_unique<Probe>("top", log);
    top->update = [] { return Step::Pop(); };
    // Moving top out leaves it null, so a further Finish would answer Stay instead of pushing an
    // empty pointer.
    base->finish = [&top] { return top ? Step::Push(std::move(top)) : Step::Stay(); };
    stack.Push(std::move(base));

    stack.Update();
    stack.Finish();
    ASSERT_TRUE(stack.BeginFrame());
    stack.Update();
    // The push in Finish calls nothing on top until the second frame, which starts with its
    // BeginFrame. Its pop then uncovers base within that same update.
    EXPECT_EQ(log, (Log{"base.Update", "base.Finish", "top.BeginFrame", "top.Update", "base.Uncovered"}));
}

TEST(ScreenStackTest, ARunsEndDropsScreensUntilOneCarriesOn) {
    Log log;
    ScreenStack stack;
    auto bottom = std::make_unique<Probe>("bottom", log);
    auto carrier = std::make_unique<Probe>("carrier", log);
    carrier->takesRunEnd = true;
    stack.Push(std::move(bottom));
    stack.Push(std::move(carrier));
    stack.Push(std::make_unique<Probe>("top", log));

    Show show;
    // The top screen refuses and is dropped, then carrier accepts and its Again comes back through
    // show. The bottom screen is never asked.
    EXPECT_TRUE(stack.EndRun(KitRunEnd::ReplayEnded, show));
    EXPECT_EQ(show.kind, Show::Kind::Again);
    EXPECT_EQ(log, (Log{"top.TakeRunEnd", "carrier.TakeRunEnd"}));

    log.clear();
    ScreenStack alone;
    alone.Push(std::make_unique<Probe>("only", log));
    // With no screen left to carry on, EndRun returns false and leaves the stack empty.
    EXPECT_FALSE(alone.EndRun(KitRunEnd::WindowClosed, show));
    EXPECT_TRUE(alone.Empty());
    EXPECT_EQ(log, (Log{"only.TakeRunEnd"}));
}

}  // namespace
