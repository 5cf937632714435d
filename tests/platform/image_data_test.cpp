#include "platform/image_data.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A BMP file: file header, an info header of `infoBytes` (12 writes the
// oldest, 16-bit form), `extra` (palette or bit masks), then `pixels` as
// stored, each row already padded.
Bytes Bmp(std::uint32_t infoBytes, std::int32_t width, std::int32_t height, std::uint16_t bits,
          std::uint32_t compression, const Bytes& extra, const Bytes& pixels) {
    Bytes file(14 + infoBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    const auto pixelOffset = static_cast<std::uint32_t>(14 + infoBytes + extra.size());
    Put(file, 2, pixelOffset + static_cast<std::uint32_t>(pixels.size()), 4);
    Put(file, 10, pixelOffset, 4);
    Put(file, 14, infoBytes, 4);
    if (infoBytes == 12) {
        Put(file, 18, static_cast<std::uint32_t>(width), 2);
        Put(file, 20, static_cast<std::uint32_t>(height), 2);
        Put(file, 22, 1, 2);
        Put(file, 24, bits, 2);
    } else {
        Put(file, 18, static_cast<std::uint32_t>(width), 4);
        Put(file, 22, static_cast<std::uint32_t>(height), 4);
        Put(file, 26, 1, 2);
        Put(file, 28, bits, 2);
        Put(file, 30, compression, 4);
        if (bits <= 8) {
            Put(file, 46, static_cast<std::uint32_t>(extra.size() / 4), 4);  // colours used
        }
    }
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12, stored bottom row
// first unless the height is negative.
Bytes Bmp24(std::int32_t height) {
    const Bytes firstStored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    const Bytes secondStored = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    Bytes pixels = firstStored;
    pixels.insert(pixels.end(), secondStored.begin(), secondStored.end());
    return Bmp(40, 3, height, 24, 0, {}, pixels);
}

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
    const std::string path = testing::TempDir() + "shooting3d_image_data_" + name + ".bmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// SDL's allocations, through its memory hooks: the largest single request
// since the fixture started. The image's own vectors are bounded by the
// file's size, which is small in every case here.
std::size_t largestRequest = 0;

void* CountingMalloc(std::size_t size) {
    largestRequest = std::max(largestRequest, size);
    return std::malloc(size);
}
void* CountingCalloc(std::size_t count, std::size_t size) {
    largestRequest = std::max(largestRequest, count * size);
    return std::calloc(count, size);
}
void* CountingRealloc(void* memory, std::size_t size) {
    largestRequest = std::max(largestRequest, size);
    return std::realloc(memory, size);
}
void Free(void* memory) { std::free(memory); }

class ImageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        // SDL's own functions are the C library's, so memory from either
        // side may be freed by the other.
        SDL_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, Free);
        largestRequest = 0;
    }
    void TearDown() override { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }

    SDL_malloc_func malloc_ = nullptr;
    SDL_calloc_func calloc_ = nullptr;
    SDL_realloc_func realloc_ = nullptr;
    SDL_free_func free_ = nullptr;
};

// Far below what a refused header would have cost: 20000 x 20000 pixels of
// 24 bits is 1.2 GB, 8192 x 8192 is 200 MB.
constexpr std::size_t kSmallAllocation = 1 << 20;

TEST_F(ImageDataTest, BrokenHeadersAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        const char* reason;
    };
    const auto set32 = [](std::size_t at, std::uint32_t value) {
        return [at, value](Bytes& b) { Put(b, at, value, 4); };
    };
    const Case cases[] = {
        {"huge_sides", [](Bytes& b) { Put(b, 18, 20000, 4); Put(b, 22, 20000, 4); }, "1 to 8192"},
        {"huge_top_down", [](Bytes& b) { Put(b, 22, static_cast<std::uint32_t>(-20000), 4); }, "1 to 8192"},
        {"one_too_wide", set32(18, 8193), "1 to 8192"},
        {"zero_width", set32(18, 0), "1 to 8192"},
        {"negative_width", set32(18, static_cast<std::uint32_t>(-3)), "1 to 8192"},
        {"zero_height", set32(22, 0), "1 to 8192"},
        {"most_negative_height", set32(22, 0x80000000u), "1 to 8192"},
        {"largest_sides_in_a_tiny_file", [](Bytes& b) { Put(b, 18, 8192, 4); Put(b, 22, 8192, 4); },
         "cut short"},
        {"last_row_cut_short", [](Bytes& b) { b.pop_back(); }, "cut short"},
        {"bad_magic", [](Bytes& b) { b[0] = 'P'; }, "no BM signature"},
        {"cut_inside_the_header", [](Bytes& b) { b.resize(30); }, "too short"},
        {"empty_file", [](Bytes& b) { b.clear(); }, "too short"},
        {"unknown_info_header", set32(14, 20), "info header of 20 bytes"},
        {"seven_bits", [](Bytes& b) { Put(b, 28, 7, 2); }, "7 bits a pixel"},
        {"run_length_encoded", [](Bytes& b) { Put(b, 28, 8, 2); Put(b, 30, 1, 4); }, "compression 1"},
        {"png_inside", set32(30, 5), "compression 5"},
        {"bit_fields_of_24_bits", set32(30, 3), "24 bits a pixel with compression 3"},
        {"palette_missing", [](Bytes& b) { b = Bmp(40, 2, 1, 8, 0, {}, {0, 0, 0, 0}); Put(b, 46, 0, 4); },
         "palette of 256 colours"},
        {"palette_too_large", [](Bytes& b) { b = Bmp(40, 2, 1, 8, 0, Bytes(1200), {0, 0, 0, 0}); }, "300 colours"},
        {"pixels_inside_the_headers", set32(10, 40), "start at byte 40"},
        {"pixels_far_past_the_headers", set32(10, 70000), "start at byte 70000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Bmp24(2);
        c.spoil(bytes);
        largestRequest = 0;
        std::string why;
        EXPECT_FALSE(kit::LoadBmp(WriteTemp(c.name, bytes), &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_FALSE(kit::DecodeBmp(bytes, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_LT(largestRequest, kSmallAllocation);
    }
}

// Rows are padded to 4 bytes: one 24-bit pixel a row takes 4, so two rows
// of 3 bytes each are a row short, not a whole image.
TEST_F(ImageDataTest, RowsArePaddedToWholeWords) {
    const Bytes unpadded = Bmp(40, 1, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6});
    std::string why;
    EXPECT_FALSE(kit::DecodeBmp(unpadded, &why));
    EXPECT_NE(why.find("describes 62 bytes, the file has 60"), std::string::npos) << why;
    EXPECT_TRUE(kit::DecodeBmp(Bmp(40, 1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0})));
}

TEST_F(ImageDataTest, EveryDepthTheGameAcceptsLoadsWithItsTopLeftPixel) {
    struct Case {
        const char* name;
        Bytes file;
        int width;
        int height;
        std::uint8_t r, g, b;  // the top-left pixel
    };
    const Bytes twoColours = {10, 20, 30, 0, 40, 50, 60, 0};  // blue, green, red, unused
    const Bytes rgbMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    const Case cases[] = {
        // The top row is the second stored; bytes are blue, green, red.
        {"24_bits_bottom_up", Bmp24(2), 3, 2, 13, 12, 11},
        {"24_bits_top_down", Bmp24(-2), 3, 2, 3, 2, 1},
        {"8_bits_paletted", Bmp(40, 2, 1, 8, 0, twoColours, {1, 0, 0, 0}), 2, 1, 60, 50, 40},
        // 9 one-bit pixels still take one whole word.
        {"1_bit", Bmp(40, 9, 1, 1, 0, twoColours, {0x80, 0, 0, 0}), 9, 1, 60, 50, 40},
        {"core_header", Bmp(12, 1, 1, 24, 0, {}, {7, 8, 9, 0}), 1, 1, 9, 8, 7},
        {"32_bit_fields", Bmp(40, 1, 1, 32, 3, rgbMasks, {70, 80, 90, 0}), 1, 1, 90, 80, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto image = kit::LoadBmp(WriteTemp(c.name, c.file), &why);
        ASSERT_TRUE(image) << why;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(image->rgba[0], c.r);
        EXPECT_EQ(image->rgba[1], c.g);
        EXPECT_EQ(image->rgba[2], c.b);
        EXPECT_TRUE(kit::DecodeBmp(c.file));
    }
}

TEST_F(ImageDataTest, AnUnreadableFileSaysSo) {
    std::string why;
    EXPECT_FALSE(kit::LoadBmp(testing::TempDir() + "shooting3d_image_data_no_such_file.bmp", &why));
    EXPECT_EQ(why, "cannot be read");
}

// The fuzzer's corpus, replayed in every build (the sanitized one too):
// each file decodes to an image its header allows or is refused with a
// reason, with no large allocation.
TEST_F(ImageDataTest, TheFuzzCorpusDecodesOrIsRefused) {
    const std::filesystem::path corpus = std::filesystem::path(TEST_DATA_DIR) / "../fuzz/fuzz_bmp";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        largestRequest = 0;
        std::string why;
        const auto image = kit::DecodeBmp(bytes, &why);
        if (image) {
            EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
        } else {
            EXPECT_FALSE(why.empty());
        }
        EXPECT_LT(largestRequest, kSmallAllocation);
        ++files;
    }
    EXPECT_GT(files, 0);
}

// The game's own images pass the check as they are.
TEST_F(ImageDataTest, TheGamesImagesLoad) {
    for (const char* name : {"circle_g.bmp", "circle_g_s.bmp", "circle_g2.bmp"}) {
        SCOPED_TRACE(name);
        std::string why;
        const auto image = kit::LoadBmp(std::string(MEDIA_DIR) + "/" + name, &why);
        ASSERT_TRUE(image) << why;
        EXPECT_GT(image->width, 0);
    }
}

}  // namespace
