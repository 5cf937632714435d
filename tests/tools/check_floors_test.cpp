/*
 * Feeds plain strings to the three parts of the include checker. One turns a plan of stacked
 * folders into floors, one holds the includes of a source text against those floors, and one reads
 * the folder names drawn in a readme. The tests of the plan and of the includes share one small
 * plan, parsed afresh for each.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/check_floors/floors.h"

namespace {

// Six lines but five floors, since the # line is skipped. The words "see only" on the platform/
// line limit the floors above it to that one header.
constexpr const char* kPlan = R"(# top first
app/       top
player/    play
state/     tables
platform/  the kit; the floors above see only platform/kit.h
math/      vectors
)";

FloorPlan Plan() {
    FloorPlan plan = ParseFloorPlan(kPlan);
    // An empty error means the plan was accepted. EXPECT is used because ASSERT cannot return from
    // a function that has a value to give back.
    EXPECT_EQ(plan.error, "");
    return plan;
}

TEST(FloorPlanTest, ParsesTopFirstIntoBottomFirstWithTheOneHeaderSeenFromAbove) {
    const FloorPlan plan = Plan();
    // The parser turns the order round, so index 0 is the lowest floor: math, platform, state,
    // player, app.
    ASSERT_EQ(plan.floors.size(), 5u);
    EXPECT_EQ(plan.floors[0].folder, "math");
    EXPECT_EQ(plan.floors[4].folder, "app");
    EXPECT_EQ(plan.floors[1].onlySeen, "kit.h");
    EXPECT_EQ(plan.floors[2].onlySeen, "");
}

TEST(FloorPlanTest, RejectsAPlanItCannotFollow) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "no floors"},
        {"app/ top\nplayer\n", "line 2: expected '<folder>/  <description>'"},
        {"app/ top\nmath/ low\napp/ again\n", "line 3: app/ is on two floors"},
        {"platform/ the floors above see only math/vec3.h\n", "line 1: 'see only' must name a header of platform/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFloorPlan(c.text).error, c.error) << c.text;
    }
}

TEST(CheckIncludesTest, NamesTheFileTheLineAndBothFloorsOfEveryIncludeThatBreaksThePlan) {
    const FloorPlan plan = Plan();
    struct Case {
        const char* path;
        const char* text;
        std::vector<std::string> problems;
    };
    // Paths are given from src/, and the messages put src/ in front. Includes in angle brackets
    // are passed over, and spaces around the # do not hide an include.
    const Case cases[] = {
        {"player/ship.cpp",
         "#include \"player/ship.h\"\n\n#include <cmath>\n#include \"state/ship.h\"\n#include \"platform/kit.h\"\n"
         "#include \"math/vec3.h\"\n",
         {}},
        {"player/ship.cpp", "#include \"state/ship.h\"\n  #  include \"app/session.h\"\n",
         {"src/player/ship.cpp:2: includes \"app/session.h\": player/ may not include from app/, a floor above it"}},
        {"state/ship.h", "#include \"player/weapons.h\"\n",
         {"src/state/ship.h:1: includes \"player/weapons.h\": state/ may not include from player/, a floor above it"}},
        {"app/main.cpp", "#include \"platform/kit_internal.h\"\n",
         {"src/app/main.cpp:1: includes \"platform/kit_internal.h\": app/ sees only platform/kit.h of the floor below"}},
        // Inside its own floor the kit includes what it likes.
        {"platform/draw.cpp", "#include \"platform/kit_internal.h\"\n#include \"math/vec3.h\"\n", {}},
        {"player/ship.cpp", "#include \"ship.h\"\n",
         {"src/player/ship.cpp:1: includes \"ship.h\": not a header of any floor (name it from src/, as "
          "\"<folder>/<file>\")"}},
        {"effects/particles.cpp", "#include \"state/particles.h\"\n",
         {"src/effects/particles.cpp: folder 'effects/' is on no floor"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckIncludes(plan, c.path, c.text), c.problems) << c.path << "\n" << c.text;
    }
}

TEST(PictureFoldersTest, ReadsTheDrawnFloorsInOrder) {
    const char* readme = "## Layout\n\n    src/app/     top\n    src/state/   tables\n\n    see src/floors.txt\n"
                         "tests/          mirrors src/\n";
    // Only the indented lines that begin with a src/ folder count, not the sentence naming
    // src/floors.txt nor the tests/ line.
    EXPECT_EQ(PictureFolders(readme), (std::vector<std::string>{"app", "state"}));
}

}  // namespace
