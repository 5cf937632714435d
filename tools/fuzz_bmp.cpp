// libFuzzer entry for the BMP loader: the header check, then SDL's decoder
// on the bytes it let through. Besides memory errors (the build adds
// AddressSanitizer and UBSan; SDL itself is not instrumented, but its reads
// stay inside the buffer handed to it), it traps when a refusal gives no
// reason, when the check lets decoding read past the input, or when an
// accepted image is not the size its header allows. Run it with
// -malloc_limit_mb=300: the largest image allowed, 8192 x 8192 in RGBA, is
// 256 MB.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/image_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const kit::BmpCheck check = kit::CheckBmpHeader(bytes.first(std::min(size, kit::kBmpHeadBytes)), size);
    if (check.error.empty() == (check.bytesUsed == 0) || check.bytesUsed > size) __builtin_trap();
    std::string why;
    const auto image = kit::DecodeBmp(bytes, &why);
    if (!image) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (!check.error.empty()) __builtin_trap();
    if (image->width < 1 || image->width > kit::kMaxImageSide || image->height < 1 ||
        image->height > kit::kMaxImageSide ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) {
        __builtin_trap();
    }
    return 0;
}
