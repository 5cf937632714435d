#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

const char* const kIpaGothicDir = "/usr/share/fonts/opentype/ipafont-gothic";
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A working TrueType font whose line (hhea ascender minus descender) is one
// design unit in an em of 2048: a 96-pixel line would need an em of 196,608
// pixels, more than FreeType scales to, and a 12-pixel one glyphs 16,000
// pixels wide.
std::vector<char> FontWithOneUnitLine() {
    std::vector<char> font = ReadAll(kDejaVuSans);
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(font.at(at)) << 8 |
                                     static_cast<unsigned char>(font.at(at + 1)));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    const auto put16 = [&](std::size_t at, int value) {
        font.at(at) = static_cast<char>(value >> 8 & 0xFF);
        font.at(at + 1) = static_cast<char>(value & 0xFF);
    };
    // The table directory: 12 bytes of header, then 16 bytes a table.
    for (unsigned table = 0; table < u16(4); ++table) {
        const std::size_t entry = 12 + 16 * std::size_t{table};
        if (std::string_view(font.data() + entry, 4) == "hhea") {
            const std::size_t hhea = u32(entry + 8);
            put16(hhea + 4, 1);  // ascender
            put16(hhea + 6, 0);  // descender
            return font;
        }
    }
    return {};
}

struct BrokenFontCase {
    const char* name;
    std::vector<char> (*bytes)();
};

// A media/font.ttf that cannot be used: the game falls back to the system's
// Japanese font and says which file it could not use, in one line.
class BrokenBundledFontTest : public ::testing::TestWithParam<BrokenFontCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kIpaGothicDir) || !std::filesystem::is_regular_file(kDejaVuSans)) {
            GTEST_SKIP() << "needs IPAGothic and DejaVu Sans";
        }
        const std::string scratch = ::testing::TempDir() + "shooting3d_broken_font_" + GetParam().name;
        std::filesystem::create_directories(scratch + "/media");
        fontPath_ = scratch + "/media/font.ttf";
        const std::vector<char> bytes = GetParam().bytes();
        std::ofstream(fontPath_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        config_ = scratch + "/fonts.conf";
        std::ofstream(config_) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << kIpaGothicDir
                               << "</dir><cachedir>" << scratch << "/cache</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", config_.c_str(), 1);
        // media/ is looked up in the working directory after the program's.
        previousDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
    }
    void TearDown() override {
        if (!previousDirectory_.empty()) {
            std::filesystem::current_path(previousDirectory_);
        }
        unsetenv("FONTCONFIG_FILE");
    }

    std::string fontPath_;
    std::string config_;
    std::filesystem::path previousDirectory_;
};

TEST_P(BrokenBundledFontTest, FallsBackToTheSystemFontAndNamesTheFile) {
    KitTestSetModes(KitTestHeadless());
    testing::internal::CaptureStderr();
    ASSERT_EQ(KitInit(), 0);
    const std::string message = testing::internal::GetCapturedStderr();
    KitSetFontSize(24);
    const int halfWidths = KitTextWidth("AA", 2, 0);
    const int fullWidths = KitTextWidth("スコ", 6, 0);
    KitShutdown();

    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("media/font.ttf is unreadable"), std::string::npos) << message;
    EXPECT_NE(message.find("ipag.ttf instead"), std::string::npos) << message;
    EXPECT_EQ(message.find("no Japanese font"), std::string::npos) << message;
    EXPECT_EQ(halfWidths, 24) << "IPAGothic's half-width letters";
    EXPECT_EQ(fullWidths, 48);
}

INSTANTIATE_TEST_SUITE_P(Font, BrokenBundledFontTest,
                         ::testing::Values(BrokenFontCase{"Empty", [] { return std::vector<char>{}; }},
                                           BrokenFontCase{"NotAFont",
                                                          [] {
                                                              const std::string text = "<html>not a font</html>";
                                                              return std::vector<char>(text.begin(), text.end());
                                                          }},
                                           BrokenFontCase{"OneUnitLine", FontWithOneUnitLine}),
                         [](const ::testing::TestParamInfo<BrokenFontCase>& param) { return param.param.name; });

// 23 million full-width glyphs of 96 pixels are wider than INT_MAX pixels:
// the width stops there instead of wrapping round.
TEST(FontWidthTest, HugeTextMeasuresAtMostIntMax) {
    KitTestSetModes(KitTestHeadless());
    ASSERT_EQ(KitInit(), 0);
    KitSetFontSize(96);
    const int one = KitTextWidth("字", 3, 0);
    if (one != 96) {
        KitShutdown();
        GTEST_SKIP() << "needs a fixed-pitch Japanese font";
    }
    std::string text;
    const std::size_t glyphs = INT_MAX / 96 + 1000;
    text.reserve(glyphs * 3);
    for (std::size_t i = 0; i < glyphs; ++i) {
        text += "字";
    }
    const int width = KitTextWidth(text.c_str(), 0, 0);
    KitShutdown();
    EXPECT_EQ(width, INT_MAX);
}

}  // namespace
