#include "platform/gl_atlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {

// Dilated glyphs, for outlines, are kept under their glyph's id with this
// bit set; glyph ids never reach it.
constexpr std::uint32_t kDilatedGlyph = 0x80000000u;

}  // namespace

void ShelfPacker::Reset(int firstX, int firstShelfHeight) {
    x_ = firstX;
    y_ = 0;
    shelfHeight_ = firstShelfHeight;
}

std::optional<glm::ivec2> ShelfPacker::Place(int width, int height) {
    if (width > size_ || height > size_) {
        return std::nullopt;
    }
    if (x_ + width > size_) {
        x_ = 0;
        y_ += shelfHeight_ + padding_;
        shelfHeight_ = 0;
    }
    if (y_ + height > size_) {
        return std::nullopt;
    }
    const glm::ivec2 at(x_, y_);
    x_ += width + padding_;
    shelfHeight_ = std::max(shelfHeight_, height);
    return at;
}

void GlyphAtlas::Create() {
    glGenTextures(1, &texture_);
    gl_.BindTextureForUpload(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const std::vector<std::uint8_t> white(std::size_t{4} * kWhiteBlock * kWhiteBlock, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, kWhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // The middle of the block.
    whiteUv_ = glm::vec2(kWhiteBlock / 2.0f / kAtlasSize);
    glyphs_.reserve(1024);
    lineMasks_.reserve(256);
    maskPixels_.reserve(static_cast<std::size_t>(2 * kMaxMaskRadius + 1) * (2 * kMaxMaskRadius + 1));
    Empty();
}

void GlyphAtlas::Empty() {
    glyphs_.clear();
    lineMasks_.clear();
    for (auto& masks : circleMasks_) {
        masks.fill(std::nullopt);
    }
    space_.Reset(kWhiteBlock + kGlyphPadding, kWhiteBlock);
}

std::optional<AtlasRect> GlyphAtlas::Upload(int width, int height, const std::uint8_t* coverage) {
    // Glyphs are at most about 100 pixels square and masks 129; the bound
    // guarantees that one fits beside the white block in an emptied atlas.
    if (width > kAtlasSize / 2 || height > kAtlasSize / 2) {
        return std::nullopt;
    }
    std::optional<glm::ivec2> at = space_.Place(width, height);
    if (!at) {
        // Quads already batched point at glyphs and masks about to be
        // overwritten.
        beforeEmptying_();
        Empty();
        at = space_.Place(width, height);
        if (!at) {
            return std::nullopt;
        }
    }
    // Pending quads read other texels of the atlas, which this leaves as
    // they are.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    texels_.assign(4 * count, 255);
    for (std::size_t i = 0; i < count; ++i) {
        texels_[4 * i + 3] = coverage[i];
    }
    gl_.BindTextureForUpload(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
    // Texel edges: a quad on whole pixels then samples texel centres, one
    // texel per pixel under nearest sampling.
    return AtlasRect{glm::vec2(*at) / float(kAtlasSize), glm::vec2(at->x + width, at->y + height) / float(kAtlasSize)};
}

const AtlasRect* GlyphAtlas::PlaceGlyph(const Glyph& glyph, bool dilated) {
    const std::uint32_t key = dilated ? glyph.id | kDilatedGlyph : glyph.id;
    if (auto found = glyphs_.find(key); found != glyphs_.end()) {
        return &found->second;
    }
    std::optional<AtlasRect> rect;
    if (dilated) {
        DilateCoverage(glyph, maskPixels_);
        rect = Upload(glyph.width + 2, glyph.height + 2, maskPixels_.data());
    } else {
        rect = Upload(glyph.width, glyph.height, glyph.coverage.data());
    }
    if (!rect) {
        return nullptr;
    }
    return &glyphs_.emplace(key, *rect).first->second;
}

const CircleMask* GlyphAtlas::PlaceCircleMask(int radius, bool filled) {
    if (radius > kMaxMaskRadius) {
        return nullptr;
    }
    std::optional<CircleMask>& mask = circleMasks_[filled ? 1 : 0][static_cast<std::size_t>(radius)];
    if (!mask) {
        const int hollow = BuildCircleMask(radius, filled, maskPixels_);
        const int side = 2 * radius + 1;
        // The upload may empty the atlas and with it every mask, this one
        // included: it is stored only after.
        if (const std::optional<AtlasRect> rect = Upload(side, side, maskPixels_.data())) {
            mask = CircleMask{*rect, hollow};
        }
    }
    return mask ? &*mask : nullptr;
}

const LineMask* GlyphAtlas::PlaceLineMask(int dx, int dy, int thickness) {
    if (std::abs(dx) > kMaxMaskLine || std::abs(dy) > kMaxMaskLine || thickness > kMaxMaskThickness) {
        return nullptr;
    }
    const std::uint32_t key = static_cast<std::uint32_t>(dx + kMaxMaskLine) << 16 |
                              static_cast<std::uint32_t>(dy + kMaxMaskLine) << 8 |
                              static_cast<std::uint32_t>(thickness);
    if (auto found = lineMasks_.find(key); found != lineMasks_.end()) {
        return &found->second;
    }
    const LineMaskShape shape = BuildLineMask(dx, dy, thickness, maskPixels_);
    const std::optional<AtlasRect> rect = Upload(shape.size.x, shape.size.y, maskPixels_.data());
    if (!rect) {
        return nullptr;
    }
    return &lineMasks_.emplace(key, LineMask{*rect, shape.origin, shape.corners}).first->second;
}

ImageStore::~ImageStore() {
    for (const Image& image : images_) {
        if (image.texture != atlas_) {
            glDeleteTextures(1, &image.texture);
        }
    }
    glDeleteTextures(1, &atlas_);
}

void ImageStore::Create() {
    glGenTextures(1, &atlas_);
    gl_.BindTextureForUpload(atlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kImageAtlasSize, kImageAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    space_.Reset(0, 0);
}

void ImageStore::Add(int image, const ImageData& data) {
    if (image < 0 || data.width <= 0 || data.height <= 0) {
        return;
    }
    if (static_cast<std::size_t>(image) >= images_.size()) {
        images_.resize(static_cast<std::size_t>(image) + 1);
    }
    Image& slot = images_[static_cast<std::size_t>(image)];
    if (slot.texture != 0 && slot.texture != atlas_) {
        beforeReplacing_();
        glDeleteTextures(1, &slot.texture);
    }
    slot = Image{};
    slot.width = data.width;
    slot.height = data.height;
    slot.ink = MeasureInk(data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (const std::optional<glm::ivec2> at = space_.Place(data.width + 2, data.height + 2)) {
        const int width = data.width + 2;
        const int height = data.height + 2;
        pixels_.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const int from = std::clamp(y - 1, 0, data.height - 1);
            for (int x = 0; x < width; ++x) {
                const int column = std::clamp(x - 1, 0, data.width - 1);
                std::memcpy(&pixels_[(static_cast<std::size_t>(y) * width + x) * 4],
                            &data.rgba[(static_cast<std::size_t>(from) * data.width + column) * 4], 4);
            }
        }
        gl_.BindTextureForUpload(atlas_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        slot.texture = atlas_;
        slot.rect = {glm::vec2(at->x + 1, at->y + 1) / float(kImageAtlasSize),
                     glm::vec2(at->x + 1 + data.width, at->y + 1 + data.height) / float(kImageAtlasSize)};
        return;
    }
    glGenTextures(1, &slot.texture);
    gl_.BindTextureForUpload(slot.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    slot.rect = {glm::vec2(0.0f), glm::vec2(1.0f)};
}

}  // namespace kit
