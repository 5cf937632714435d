#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// An image in memory: RGBA, 4 bytes a pixel, top row first.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A BMP file of any depth SDL can read; nothing when missing or malformed.
std::optional<ImageData> LoadBmp(const std::string& path);

}  // namespace kit
