#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

// An image in memory: RGBA, 4 bytes a pixel, top row first.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What a BMP's headers describe, checked against the file's size before
// anything is allocated for its pixels.
struct BmpCheck {
    // Bytes from the start of the file that decoding reads: the headers, the
    // palette and every pixel row. 0 when the file is refused.
    std::size_t bytesUsed = 0;
    // Why the file is refused; empty when it can be decoded.
    std::string error;
};

// Larger than any glow or sprite the game uses; a header claiming more is
// taken as broken rather than allocated.
inline constexpr int kMaxImageSide = 8192;
// The file header and every info-header field the check reads, up to the
// number of palette colours.
inline constexpr std::size_t kBmpHeadBytes = 50;

// `head` is the file's first kBmpHeadBytes bytes (all of it when shorter),
// `fileBytes` the whole file's size. Accepts uncompressed BMPs of 1, 4, 8,
// 16, 24 or 32 bits a pixel and bit-field ones of 16 or 32, 1 to
// kMaxImageSide pixels a side, bottom-up or top-down, of one plane, whose
// palette fits before the pixels, whose file holds every row the header
// describes and whose stated file size (when not 0) covers the pixels and
// no more than the file.
BmpCheck CheckBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileBytes);

// A whole BMP file in memory; nothing when CheckBmpHeader refuses it or SDL
// cannot decode it, with the reason in `why` when given.
std::optional<ImageData> DecodeBmp(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// A BMP file, read once: its header is checked before its pixels are read.
std::optional<ImageData> LoadBmp(const std::string& path, std::string* why = nullptr);

}  // namespace kit
