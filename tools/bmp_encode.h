#pragma once

// Encodes an uncompressed 24-bit BMP (for the asset tools and test
// fixtures): file header, BITMAPINFOHEADER, then rows from the bottom up,
// each padded to 4 bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// `rgb` holds width x height pixels as R, G, B bytes, top row first.
inline std::vector<std::uint8_t> EncodeBmp24(int width, int height, const std::vector<std::uint8_t>& rgb) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const std::uint32_t rowBytes = (w * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * h;
    const std::uint32_t headerBytes = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + pixelBytes);
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    out.push_back('B');
    out.push_back('M');
    put(headerBytes + pixelBytes, 4);
    put(0, 4);
    put(headerBytes, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);   // planes
    put(24, 2);  // bits a pixel
    put(0, 4);   // BI_RGB: uncompressed
    put(pixelBytes, 4);
    put(2835, 4);  // 72 dpi, in pixels a metre
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (std::uint32_t row = h; row-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t{row} * w + x) * 3;
            out.insert(out.end(), {rgb[at + 2], rgb[at + 1], rgb[at]});
        }
        out.resize(out.size() + (rowBytes - w * 3), 0);
    }
    return out;
}

// Writes EncodeBmp24's output to a file; false when it cannot be written.
inline bool WriteBmp24(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    const std::vector<std::uint8_t> bytes = EncodeBmp24(width, height, rgb);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
