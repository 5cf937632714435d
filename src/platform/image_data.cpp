#include "platform/image_data.h"

#include <SDL.h>

#include <cstring>

namespace kit {
namespace {

// Larger than any glow or sprite the game uses; a header claiming more is
// taken as broken rather than allocated.
constexpr int kMaxImageSide = 8192;

}  // namespace

std::optional<ImageData> LoadBmp(const std::string& path) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) {
        return std::nullopt;
    }
    SDL_Surface* rgba = nullptr;
    if (loaded->w > 0 && loaded->h > 0 && loaded->w <= kMaxImageSide && loaded->h <= kMaxImageSide) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    }
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return std::nullopt;
    }
    ImageData image;
    image.width = rgba->w;
    image.height = rgba->h;
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    image.rgba.resize(rowBytes * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(image.rgba.data() + rowBytes * static_cast<std::size_t>(row),
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace kit
