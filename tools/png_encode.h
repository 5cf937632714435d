#pragma once

// Encodes an 8-bit RGBA PNG (for the icon tool) with no compression library:
// the zlib stream holds "stored" deflate blocks, so the file is a little
// larger than the pixels, and the same pixels always give the same bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

// CRC-32 as PNG and zlib use it: polynomial 0xEDB88320 (reflected), initial
// value and final xor 0xFFFFFFFF.
inline std::uint32_t PngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc ^= 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// zlib's Adler-32 of the uncompressed data.
inline std::uint32_t PngAdler32(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % kMod;
        b = (b + a) % kMod;
    }
    return (b << 16) | a;
}

// `rgba` holds width x height pixels as R, G, B, A bytes (straight alpha),
// top row first.
inline std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto putBigEndian = [](std::vector<std::uint8_t>& to, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            to.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    // Length, type, data, then the CRC of type and data.
    const auto chunk = [&](std::string_view type, const std::vector<std::uint8_t>& data) {
        putBigEndian(out, static_cast<std::uint32_t>(data.size()));
        const std::size_t typeAt = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        putBigEndian(out, PngCrc32(out.data() + typeAt, out.size() - typeAt));
    };

    std::vector<std::uint8_t> header;
    putBigEndian(header, w);
    putBigEndian(header, h);
    // 8 bits a sample, colour type 6 (RGBA), deflate, adaptive filters,
    // not interlaced.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);

    // Every row with filter 0 (none) in front.
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t{h} * (1 + std::size_t{w} * 4));
    for (std::uint32_t row = 0; row < h; ++row) {
        raw.push_back(0);
        const auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * w * 4);
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(std::size_t{w} * 4));
    }

    // zlib header (deflate, 32 KiB window, no dictionary; 0x7801 is a
    // multiple of 31 as required), stored blocks of at most 65535 bytes,
    // then the Adler-32 of the raw data, big-endian.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        const auto len = static_cast<std::uint16_t>(size);
        const auto nlen = static_cast<std::uint16_t>(~len);
        z.insert(z.end(), {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                           static_cast<std::uint8_t>(nlen), static_cast<std::uint8_t>(nlen >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    putBigEndian(z, PngAdler32(raw.data(), raw.size()));
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// Writes EncodePngRgba's output to a file; false when it cannot be written.
inline bool WritePngRgba(const std::filesystem::path& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba) {
    const std::vector<std::uint8_t> bytes = EncodePngRgba(width, height, rgba);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
