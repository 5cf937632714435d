// The boss's wreck, the final blast and the stage-clear fade drawn through
// real OpenGL, the whole frame's brightness measured frame by frame and its
// flashes counted the way the photosensitivity guidelines count them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/assets.h"
#include "app/main_loop.h"
#include "cues/cues.h"
#include "platform/kit_test.h"
#include "replay/key_script.h"
#include "replay/state_hash.h"
#include "sound/sound.h"
#include "state/asset_handles.h"
#include "state/tables.h"
#include "state/view_options.h"

namespace {

// A flash is a pair of opposing changes of the frame's mean relative
// luminance, each at least a tenth of the maximum, the darker end of each
// below 0.8; at most three such pairs in any second are safe.
constexpr double kSwing = 0.1;
constexpr double kDarkerBelow = 0.8;
constexpr int kSecond = 60;
constexpr int kSafeFlashes = 3;

// Each sRGB byte's share of relative luminance, per channel: the byte to
// linear light, weighted.
struct LuminanceTables {
    float red[256];
    float green[256];
    float blue[256];
};
const LuminanceTables kShares = [] {
    LuminanceTables t{};
    for (int c = 0; c < 256; ++c) {
        const double v = c / 255.0;
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        t.red[c] = static_cast<float>(0.2126 * linear);
        t.green[c] = static_cast<float>(0.7152 * linear);
        t.blue[c] = static_cast<float>(0.0722 * linear);
    }
    return t;
}();

double MeanLuminance(const std::vector<std::uint8_t>& rgb) {
    double sum = 0;
    const std::uint8_t* p = rgb.data();
    const std::uint8_t* const end = p + rgb.size();
    for (; p != end; p += 3) {
        sum += kShares.red[p[0]] + kShares.green[p[1]] + kShares.blue[p[2]];
    }
    return sum / static_cast<double>(rgb.size() / 3);
}

// The frames on which a change of at least kSwing ends, turning at its
// brightest or darkest frame: the series is followed from turn to turn,
// and a turn is confirmed once the series has come back kSwing from it.
// The change still under way at the end counts too.
std::vector<int> TransitionEnds(const std::vector<double>& series) {
    std::vector<int> ends;
    if (series.empty()) {
        return ends;
    }
    int direction = 0;
    double from = series[0];
    double low = series[0];
    double high = series[0];
    double extreme = series[0];
    int extremeAt = 0;
    const auto end = [&](double start, double turn, int at) {
        if (std::min(start, turn) < kDarkerBelow) {
            ends.push_back(at);
        }
    };
    for (int i = 1; i < static_cast<int>(series.size()); ++i) {
        const double v = series[static_cast<std::size_t>(i)];
        if (direction == 0) {
            low = std::min(low, v);
            high = std::max(high, v);
            if (v - low >= kSwing || high - v >= kSwing) {
                direction = v - low >= kSwing ? 1 : -1;
                from = direction > 0 ? low : high;
                extreme = v;
                extremeAt = i;
            }
        } else if ((v - extreme) * direction > 0) {
            extreme = v;
            extremeAt = i;
        } else if ((extreme - v) * direction >= kSwing) {
            end(from, extreme, extremeAt);
            direction = -direction;
            from = extreme;
            extreme = v;
            extremeAt = i;
        }
    }
    if (direction != 0) {
        end(from, extreme, extremeAt);
    }
    return ends;
}

// How far the frame's mean luminance climbs above the darkest frame of the
// second before it, at most.
double LargestRise(const std::vector<double>& series) {
    double largest = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const std::size_t from = i >= kSecond ? i - kSecond + 1 : 0;
        const double darkest = *std::min_element(series.begin() + static_cast<std::ptrdiff_t>(from),
                                                 series.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        largest = std::max(largest, series[i] - darkest);
    }
    return largest;
}

// The most flashes (pairs of transitions) ending within any kSecond frames.
int MostFlashesInASecond(const std::vector<double>& series) {
    const std::vector<int> ends = TransitionEnds(series);
    int most = 0;
    for (std::size_t first = 0; first < ends.size(); ++first) {
        std::size_t last = first;
        while (last < ends.size() && ends[last] < ends[first] + kSecond) {
            ++last;
        }
        most = std::max(most, static_cast<int>(last - first) / 2);
    }
    return most;
}

struct FlashCase {
    const char* name;
    std::vector<double> series;
    int flashes;
};

std::vector<double> Square(int frames, int period, double dark, double bright) {
    std::vector<double> series;
    for (int i = 0; i < frames; ++i) {
        series.push_back((i / (period / 2)) % 2 == 0 ? dark : bright);
    }
    return series;
}

// The meter itself, on series whose flashes are known by construction.
TEST(FlashMeterTest, CountsPairsOfOpposingChangesInTheBusiestSecond) {
    std::vector<double> fade;
    for (int i = 0; i <= 64; ++i) {
        fade.push_back(0.3 * (64 - i) / 64);
    }
    std::vector<double> burstThenCalm = Square(30, 6, 0.0, 0.5);
    burstThenCalm.resize(240, 0.0);
    const FlashCase cases[] = {
        {"a 6 Hz blink over dark", Square(120, 10, 0.05, 0.4), 6},
        {"a 2 Hz blink", Square(120, 30, 0.05, 0.4), 2},
        {"changes under a tenth", Square(120, 4, 0.20, 0.28), 0},
        {"blinks all above the darker bound", Square(120, 10, 0.82, 1.0), 0},
        {"one fade to black", fade, 0},
        {"five quick blinks, then none", burstThenCalm, 5},
    };
    for (const FlashCase& c : cases) {
        EXPECT_EQ(MostFlashesInASecond(c.series), c.flashes) << c.name;
    }
}

struct Measured {
    // Mean relative luminance of each presented frame.
    std::vector<double> luminance;
    std::uint64_t tablesAfter = 0;
};

std::vector<KitKeySet> GoldenEasyKeys() {
    std::ifstream file(std::string(TEST_DATA_DIR) + "/../golden/easy.keys");
    std::stringstream text;
    text << file.rdbuf();
    const KeyScript script = ParseKeyScript(text.str());
    EXPECT_TRUE(script.error.empty()) << script.error;
    return ExpandKeyScript(script.steps);
}

// The golden games are played invincible: the ship is mended after every
// tick of play.
void MendShipEveryTick() {
    KitTestOnTick([](int) {
        if (GameSession.stage != 0 && PlayerShip.hitPoints > 0) {
            PlayerShip.hitPoints = PlayerShip.maxHitPoints;
        }
    });
}

constexpr int kWreckPhase = 17;

// Where the measured frames begin: the tables, the generator and the keys
// still to come, as the wreck's first frame finds them.
struct WreckStart {
    TablesSnapshot tables;
    std::uint64_t generator = 0;
    std::vector<KitKeySet> keys;
};

// The golden Easy game played headless up to the wreck: thousands of frames
// that the null renderer draws at little cost.
std::optional<WreckStart> PlayToTheWreck() {
    ResetAllTables();
    TakeCues();
    SetSoundLevels(SoundLevels{});
    const std::vector<KitKeySet> keys = GoldenEasyKeys();
    KitTestSetModes(KitTestHeadless());
    if (StartUp() != 0) {
        return std::nullopt;
    }
    KitTestSetKeyScript(keys);
    MendShipEveryTick();
    BeginMainLoop();
    while (GameSession.phase != kWreckPhase && AdvanceFrame()) {
    }
    std::optional<WreckStart> start;
    if (GameSession.phase == kWreckPhase) {
        start = WreckStart{TablesSnapshot::Take(), KitRandomState(),
                           std::vector<KitKeySet>(keys.begin() + KitTestScriptTick(), keys.end())};
    }
    KitShutdown();
    return start;
}

// From the wreck through the final blast to the end of the stage-clear fade
// on real OpenGL, every presented frame measured.
Measured PlayFromTheWreck(const WreckStart& start, bool reduceFlashes) {
    Measured m;
    KitTestSetModes(KitTestModes{false, true, true, true});
    if (StartUp() != 0) {
        ADD_FAILURE() << "no OpenGL to draw the wreck with";
        return m;
    }
    EXPECT_GE(circleG2Image, 0) << "the game's media belongs beside the test program";
    // Over the session values StartUp sets; the models load as a game's
    // start loads them.
    start.tables.Restore();
    LoadModels();
    KitSetRandomState(start.generator);
    KitTestSetKeyScript(start.keys);
    MendShipEveryTick();
    KitTestOnPresent([&m] { m.luminance.push_back(MeanLuminance(KitTestReadPixels())); });
    ViewOptions.reduceFlashes = reduceFlashes;
    BeginMainLoop();
    while (GameSession.stage != 0 && AdvanceFrame()) {
    }
    m.tablesAfter = DigestTables();
    KitShutdown();
    return m;
}

class WreckFlashesTest : public ::testing::Test {
protected:
    void TearDown() override {
        ViewOptions = ViewOptionsTable{};
        ResetAllTables();
    }
};

TEST_F(WreckFlashesTest, FewerFlashesKeepsToThreeASecondAndDimsTheBursts) {
    const std::optional<WreckStart> start = PlayToTheWreck();
    ASSERT_TRUE(start.has_value()) << "the golden Easy game no longer reaches the wreck";
    const Measured standard = PlayFromTheWreck(*start, false);
    const Measured reduced = PlayFromTheWreck(*start, true);
    ASSERT_FALSE(standard.luminance.empty());
    // Only the picture changes: as many frames, and the same game after them.
    ASSERT_EQ(reduced.luminance.size(), standard.luminance.size());
    EXPECT_EQ(reduced.tablesAfter, standard.tablesAfter);

    const int standardFlashes = MostFlashesInASecond(standard.luminance);
    const int reducedFlashes = MostFlashesInASecond(reduced.luminance);
    const double standardPeak = *std::max_element(standard.luminance.begin(), standard.luminance.end());
    const double reducedPeak = *std::max_element(reduced.luminance.begin(), reduced.luminance.end());
    const double standardRise = LargestRise(standard.luminance);
    const double reducedRise = LargestRise(reduced.luminance);
    // The wreck is small and far off over a black sky: the standard picture
    // keeps under the limit too, and these figures say by how much.
    std::printf("%zu frames. Flashes in the busiest second: %d standard, %d fewer. Peak mean luminance %.4f, "
                "%.4f; largest rise in a second %.4f, %.4f\n",
                standard.luminance.size(), standardFlashes, reducedFlashes, standardPeak, reducedPeak, standardRise,
                reducedRise);
    EXPECT_LE(reducedFlashes, kSafeFlashes);
    EXPECT_LT(reducedPeak, standardPeak);
    EXPECT_LT(reducedRise, standardRise);
    // Dimmed, never brightened: the option only takes light away.
    int firstBrighter = -1;
    for (std::size_t i = 0; i < standard.luminance.size() && firstBrighter < 0; ++i) {
        if (reduced.luminance[i] > standard.luminance[i] + 1e-9) {
            firstBrighter = static_cast<int>(i);
        }
    }
    EXPECT_EQ(firstBrighter, -1) << "a frame brighter with fewer flashes";
}

}  // namespace
