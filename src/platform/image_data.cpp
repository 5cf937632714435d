#include "platform/image_data.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/kit_internal.h"

namespace kit {
namespace {

// BITMAPCOREHEADER, the oldest info header: 16-bit unsigned sides. Every
// later one (BITMAPINFOHEADER and its successors) is at least 40 bytes.
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint64_t kFileHeaderBytes = 14;
// Headers, bit masks and a 256-colour palette take under 2 KB; writers
// that align the pixels leave a little more. A file whose pixels start
// further in is not one this game wrote.
constexpr std::uint64_t kMaxPixelOffset = 65536;

constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::uint32_t kBitFields = 3;     // BI_BITFIELDS

std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count; i-- > 0;) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

bool DepthSupported(std::uint32_t bits, std::uint32_t compression, bool core) {
    if (core) {
        return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    }
    if (compression == kUncompressed) {
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }
    return compression == kBitFields && (bits == 16 || bits == 32);
}

BmpCheck Refuse(std::string error) { return BmpCheck{0, std::move(error)}; }

std::optional<ImageData> Fail(std::string* why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason);
    }
    return std::nullopt;
}

}  // namespace

BmpCheck CheckBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileBytes) {
    if (head.size() < kFileHeaderBytes + 4) {
        return Refuse("too short for a BMP header");
    }
    if (head[0] != 'B' || head[1] != 'M') {
        return Refuse("not a BMP file (no BM signature)");
    }
    const std::uint64_t pixelOffset = Le(head, 10, 4);
    const std::uint32_t infoBytes = Le(head, 14, 4);
    const bool core = infoBytes == kCoreHeaderBytes;
    if (!core && infoBytes < kInfoHeaderBytes) {
        return Refuse("a BMP info header of " + std::to_string(infoBytes) + " bytes is not one this game reads");
    }
    if (head.size() < (core ? kFileHeaderBytes + kCoreHeaderBytes : kBmpHeadBytes)) {
        return Refuse("too short for a BMP header");
    }
    // Sides as the header states them; a negative height means the rows
    // are stored top row first.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kUncompressed;
    std::uint64_t colours = 0;
    if (core) {
        width = Le(head, 18, 2);
        height = Le(head, 20, 2);
        planes = Le(head, 22, 2);
        bits = Le(head, 24, 2);
    } else {
        width = static_cast<std::int32_t>(Le(head, 18, 4));
        height = static_cast<std::int32_t>(Le(head, 22, 4));
        planes = Le(head, 26, 2);
        bits = Le(head, 28, 2);
        compression = Le(head, 30, 4);
        colours = Le(head, 46, 4);
    }
    const std::int64_t rows = height < 0 ? -height : height;
    if (width < 1 || width > kMaxImageSide || rows < 1 || rows > kMaxImageSide) {
        return Refuse("a BMP of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels: each side must be 1 to " + std::to_string(kMaxImageSide));
    }
    // SDL ignores the plane count, which the format fixes at 1: any other
    // value is a damaged header, however the picture decodes.
    if (planes != 1) {
        return Refuse("a BMP of " + std::to_string(planes) + " planes: the format has 1");
    }
    if (!DepthSupported(bits, compression, core)) {
        return Refuse("a BMP of " + std::to_string(bits) + " bits a pixel with compression " +
                      std::to_string(compression) + " is not one this game reads");
    }
    if (pixelOffset < kFileHeaderBytes + infoBytes || pixelOffset > kMaxPixelOffset) {
        return Refuse("BMP pixels said to start at byte " + std::to_string(pixelOffset) + ", inside the headers or " +
                      "past " + std::to_string(kMaxPixelOffset));
    }
    // Up to 8 bits a pixel index a palette between the headers and the
    // pixels: 3 bytes a colour after the oldest header, else 4. None given
    // means all that the depth can index.
    if (bits <= 8) {
        const std::uint64_t indexable = std::uint64_t{1} << bits;
        if (colours > indexable) {
            return Refuse("a BMP palette of " + std::to_string(colours) + " colours for " + std::to_string(bits) +
                          " bits a pixel");
        }
        if (colours == 0) {
            colours = indexable;
        }
        const std::uint64_t paletteEnd = kFileHeaderBytes + infoBytes + colours * (core ? 3 : 4);
        if (paletteEnd > pixelOffset) {
            return Refuse("a BMP palette of " + std::to_string(colours) + " colours runs past the pixels at byte " +
                          std::to_string(pixelOffset));
        }
    }
    // Each row is padded to a whole number of 4-byte words.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t bytesUsed = pixelOffset + rowBytes * static_cast<std::uint64_t>(rows);
    if (bytesUsed > fileBytes) {
        return Refuse("BMP pixels cut short: the header describes " + std::to_string(bytesUsed) +
                      " bytes, the file has " + std::to_string(fileBytes));
    }
    // SDL ignores the file header's size of the file too. One that ends
    // inside the pixels or past the file is a damaged header or a file cut
    // after its pixels; 0 is what some writers leave, and bytes past the
    // pixels are allowed for.
    const std::uint64_t statedBytes = Le(head, 2, 4);
    if (statedBytes != 0 && (statedBytes < bytesUsed || statedBytes > fileBytes)) {
        return Refuse("the BMP header gives the file size as " + std::to_string(statedBytes) +
                      " bytes, but its pixels end at byte " + std::to_string(bytesUsed) + " and the file has " +
                      std::to_string(fileBytes));
    }
    return BmpCheck{static_cast<std::size_t>(bytesUsed), {}};
}

std::optional<ImageData> DecodeBmp(std::span<const std::uint8_t> bytes, std::string* why) {
    const BmpCheck check = CheckBmpHeader(bytes.first(std::min(bytes.size(), kBmpHeadBytes)), bytes.size());
    if (!check.error.empty()) {
        return Fail(why, check.error);
    }
    // The check bounds bytesUsed by 64 KB plus 8192 rows of 32 KB, well
    // within an int.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(check.bytesUsed)), 1);
    if (loaded == nullptr) {
        return Fail(why, SDL_GetError());
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return Fail(why, SDL_GetError());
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

std::optional<ImageData> LoadBmp(const std::string& path, std::string* why) {
    std::ifstream in(FilePath(path), std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff fileBytes = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || fileBytes < 0) {
        return Fail(why, "cannot be read");
    }
    std::vector<std::uint8_t> bytes(std::min(static_cast<std::size_t>(fileBytes), kBmpHeadBytes));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return Fail(why, "cannot be read");
    }
    // Only what the header describes, and only once the file is known to
    // hold it, is read: a few bytes claiming a huge image cost nothing.
    const BmpCheck check = CheckBmpHeader(bytes, static_cast<std::uint64_t>(fileBytes));
    if (!check.error.empty()) {
        return Fail(why, check.error);
    }
    const std::size_t headBytes = bytes.size();
    bytes.resize(check.bytesUsed);
    if (check.bytesUsed > headBytes &&
        !in.read(reinterpret_cast<char*>(bytes.data() + headBytes),
                 static_cast<std::streamsize>(check.bytesUsed - headBytes))) {
        return Fail(why, "cannot be read");
    }
    return DecodeBmp(bytes, why);
}

}  // namespace kit
