#include "frontend/options_screen.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/settings.h"
#include "platform/kit_test.h"

namespace {

// The texts drawn at x from the options page's volume rows: master, music,
// effects, top to bottom.
std::vector<std::string> VolumeTexts() {
    std::vector<std::string> texts;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitDrawText" && op.args.size() >= 2 && op.args[0] == 550) {
            texts.push_back(op.text);
        }
    }
    return texts;
}

// Players read a volume as a share of the loudest, not as the 0..255 the
// settings file keeps.
TEST(OptionsScreenTest, VolumesShowAsRoundedPercentages) {
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(KitInit(), 0);
    struct Case {
        int volume;
        const char* shown;
    };
    const Case cases[] = {{255, "100%"}, {238, " 93%"}, {170, " 67%"}, {128, " 50%"}, {17, "  7%"}, {1, "  0%"},
                          {0, "  0%"}};
    for (const Case& c : cases) {
        Settings settings;
        settings.masterVolume = c.volume;
        settings.musicVolume = c.volume;
        settings.effectsVolume = c.volume;
        KitTestRecord(true);
        KitTestClearOps();
        DrawOptionsScreen(settings, 0, 0);
        KitTestRecord(false);
        EXPECT_EQ(VolumeTexts(), std::vector<std::string>(3, c.shown)) << c.volume;
    }
    KitShutdown();
}

}  // namespace
