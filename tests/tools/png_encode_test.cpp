/*
 * Checks the PNG encoder by taking its output apart again. DecodeStoredPng walks the chunks, joins
 * the IDAT data, unpacks the stored deflate blocks and strips the filter bytes, leaving the header
 * fields, chunk names and pixels in a DecodedPng. The tests compare these with the pixels that
 * went in, and run the same decoder over the icon files. The decoder relies on PngCrc32 and
 * PngAdler32 from the library under test, so a separate test holds those two to known values;
 * otherwise an error shared by both sides would go unseen.
 */
#include "tools/png_encode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Needs four bytes from at onwards and does not check for them, so callers test the size first.
// The shifted bytes are widened beforehand because a uint8_t is promoted to int, where 0x89 << 24
// does not fit. The bytes 00 00 01 00 give 256.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<std::string> chunkTypes;
    std::vector<std::uint8_t> rgba;
};

// Reads a PNG as a decoder would, as far as files of stored deflate blocks
// go; every failure is a test failure, so call it inside ASSERT_NO_FATAL_FAILURE.
void DecodeStoredPng(const std::vector<std::uint8_t>& file, DecodedPng& png) {
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(file.size(), signature.size());
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), file.begin())) << "PNG signature";

    std::vector<Chunk> chunks;
    for (std::size_t at = signature.size(); at < file.size();) {
        // Twelve bytes make the smallest chunk: length, type and CRC of four bytes each around no
        // data. This also keeps the read of the length in bounds.
        ASSERT_LE(at + 12, file.size()) << "truncated chunk";
        const std::uint32_t length = BigEndian(file, at);
        ASSERT_LE(at + 12 + length, file.size()) << "chunk runs past the end";
        Chunk chunk;
        chunk.type.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 4), file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the 4 added to the length.
        EXPECT_EQ(BigEndian(file, at + 8 + length), PngCrc32(file.data() + at + 4, 4 + length))
            << "CRC of " << chunk.type;
        png.chunkTypes.push_back(chunk.type);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    // ASSERT rather than EXPECT, because front(), back() and the fixed offsets into IHDR below
    // rely on these checks.
    ASSERT_GE(chunks.size(), 3u);
    ASSERT_EQ(chunks.front().type, "IHDR");
    ASSERT_EQ(chunks.front().data.size(), 13u);
    ASSERT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    const std::vector<std::uint8_t>& ihdr = chunks.front().data;
    png.width = BigEndian(ihdr, 0);
    png.height = BigEndian(ihdr, 4);
    png.bitDepth = ihdr[8];
    png.colourType = ihdr[9];
    EXPECT_EQ(ihdr[10], 0) << "compression method";
    EXPECT_EQ(ihdr[11], 0) << "filter method";
    EXPECT_EQ(ihdr[12], 0) << "interlace method";
    ASSERT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.colourType, 6);

    // A zlib stream may be cut at any byte into several IDAT chunks, so the pieces are joined
    // before any of it is read.
    std::vector<std::uint8_t> z;
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IDAT") z.insert(z.end(), chunk.data.begin(), chunk.data.end());
    }
    ASSERT_GE(z.size(), 2u + 4u);
    // The bytes 78 01, for example, read as 30721, which is 31 * 991.
    EXPECT_EQ((z[0] << 8 | z[1]) % 31, 0) << "zlib header check bits";
    EXPECT_EQ(z[0] & 0x0F, 8) << "zlib method deflate";
    EXPECT_EQ(z[1] & 0x20, 0) << "no preset dictionary";

    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    // Runs until a block has its final bit set. Stored data ends on a byte boundary, so the next
    // header starts on one too: a byte of flags, then LEN and NLEN, low byte first, unlike the
    // numbers in the PNG chunks.
    for (bool last = false; !last;) {
        ASSERT_LE(at + 5, z.size());
        last = (z[at] & 1) != 0;
        ASSERT_EQ(z[at] >> 1 & 3, 0) << "a stored block";
        const unsigned len = z[at + 1] | z[at + 2] << 8;
        const unsigned nlen = z[at + 3] | z[at + 4] << 8;
        // NLEN is LEN with its 16 bits flipped: 5 goes with 0xFFFA.
        ASSERT_EQ(len ^ 0xFFFFu, nlen);
        ASSERT_LE(at + 5 + len, z.size());
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at + 5), z.begin() + static_cast<std::ptrdiff_t>(at + 5 + len));
        at += 5 + len;
    }
    ASSERT_EQ(at + 4, z.size()) << "the Adler-32 ends the stream";
    EXPECT_EQ(BigEndian(z, at), PngAdler32(raw.data(), raw.size()));

    // One filter byte, then four bytes a pixel: a width of 200 gives a stride of 801, and 100 such
    // rows make 80100 raw bytes.
    const std::size_t stride = 1 + std::size_t{png.width} * 4;
    ASSERT_EQ(raw.size(), stride * png.height);
    for (std::uint32_t row = 0; row < png.height; ++row) {
        ASSERT_EQ(raw[row * stride], 0) << "filter of row " << row;
        png.rgba.insert(png.rgba.end(), raw.begin() + static_cast<std::ptrdiff_t>(row * stride + 1),
                        raw.begin() + static_cast<std::ptrdiff_t>((row + 1) * stride));
    }
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PngEncodeTest, ChecksumsMatchTheirPublishedValues) {
    // The check values of CRC-32/ISO-HDLC and of Adler-32's usual example,
    // and the CRC every PNG's IEND chunk carries.
    const std::vector<std::uint8_t> digits = Bytes("123456789");
    EXPECT_EQ(PngCrc32(digits.data(), digits.size()), 0xCBF43926u);
    const std::vector<std::uint8_t> wikipedia = Bytes("Wikipedia");
    EXPECT_EQ(PngAdler32(wikipedia.data(), wikipedia.size()), 0x11E60398u);
    const std::vector<std::uint8_t> iend = Bytes("IEND");
    EXPECT_EQ(PngCrc32(iend.data(), iend.size()), 0xAE426082u);
    EXPECT_EQ(PngCrc32(nullptr, 0), 0u);
    EXPECT_EQ(PngAdler32(nullptr, 0), 1u);
}

TEST(PngEncodeTest, RoundTripsPixelsOfEverySize) {
    // One pixel; a row just short of a full stored block; and an image of
    // more than one block (200 x 100 x 4 bytes + 100 filter bytes > 65535),
    // whose blocks must split rows anywhere.
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 2}, {16383, 1}, {200, 100}, {256, 256}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size.width) * size.height * 4);
        // The i / 5 term keeps rows apart. A row 256 pixels wide is 1024 bytes, so i * 7 alone
        // would repeat in each row once cut to a byte, and swapped rows would still compare equal.
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 5);
        const std::vector<std::uint8_t> file = EncodePngRgba(size.width, size.height, rgba);
        DecodedPng png;
        ASSERT_NO_FATAL_FAILURE(DecodeStoredPng(file, png));
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(size.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(size.height));
        // The decoder would accept several IDAT chunks; this holds the encoder to one, even for
        // images that need several stored blocks.
        EXPECT_EQ(png.chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(png.rgba, rgba);
    }
}

TEST(PngEncodeTest, EveryCommittedIconIsASquarePngOfItsSize) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string path = std::string(DIST_DIR) + "/icons/" + std::to_string(size) + ".png";
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        DecodedPng png;
        ASSERT_NO_FATAL_FAILURE(DecodeStoredPng(file, png));
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(size));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(size));
        // An icon shows something: not every pixel transparent, and its
        // corners are (a rounded or free-standing picture).
        std::size_t opaque = 0;
        // Alpha is the fourth byte of a pixel. More than a quarter of the pixels must be fully
        // opaque: for 16 x 16, more than 64 of 256.
        for (std::size_t i = 3; i < png.rgba.size(); i += 4) opaque += png.rgba[i] == 255;
        EXPECT_GT(opaque, png.rgba.size() / 4 / 4);
        EXPECT_EQ(png.rgba[3], 0) << "top-left corner";
        EXPECT_EQ(png.rgba[png.rgba.size() - 1], 0) << "bottom-right corner";
    }
}

}  // namespace
