#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/kit_test.h"

namespace {

// A fontconfig set-up that knows no fonts at all, as on a machine without
// the Japanese font package.
class NoFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = ::testing::TempDir() + "shooting3d_no_fonts.conf";
        std::FILE* file = std::fopen(config_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
        std::fclose(file);
        setenv("FONTCONFIG_FILE", config_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("FONTCONFIG_FILE");
        std::remove(config_.c_str());
    }

    std::string config_;
};

TEST_F(NoFontTest, SaysWhatToInstallOnceAndTextDrawsNothing) {
    KitTestSetModes(KitTestHeadless());
    testing::internal::CaptureStderr();
    ASSERT_EQ(KitInit(), 0);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("fonts-ipafont-gothic"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;

    KitSetFontSize(24);
    EXPECT_EQ(KitTextWidth("スコア 100", 10, 0), 0);
    KitDrawText(0, 0, "スコア", KitRGB(255, 255, 255), 0);
    KitDrawTextF(0, 30, KitRGB(255, 255, 255), "%6d", 42);
    KitShutdown();
}

// A machine with a Latin font only: one line says what to install, and the
// game's text still draws what that font has.
TEST(LatinFontOnlyTest, TextStillDrawsWithWhateverFontThereIs) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    if (std::FILE* probe = std::fopen((dejavu + "/DejaVuSans.ttf").c_str(), "rb")) {
        std::fclose(probe);
    } else {
        GTEST_SKIP() << "no DejaVu fonts here";
    }
    const std::string config = ::testing::TempDir() + "shooting3d_latin_fonts.conf";
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "<?xml version=\"1.0\"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n",
                 dejavu.c_str(), (::testing::TempDir() + "shooting3d_font_cache").c_str());
    std::fclose(file);
    setenv("FONTCONFIG_FILE", config.c_str(), 1);

    KitTestSetModes(KitTestHeadless());
    testing::internal::CaptureStderr();
    ASSERT_EQ(KitInit(), 0);
    const std::string message = testing::internal::GetCapturedStderr();
    KitSetFontSize(24);
    const int latin = KitTextWidth("Score: 100", 10, 0);
    KitShutdown();
    unsetenv("FONTCONFIG_FILE");
    std::remove(config.c_str());

    EXPECT_NE(message.find("fonts-ipafont-gothic"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_GT(latin, 24 * 3);
}

}  // namespace
