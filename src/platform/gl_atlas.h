#pragma once

// Textures shared by many draws: the glyph atlas, which also holds the
// masks of circles and slanted lines, and the image atlas.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/font.h"
#include "platform/gl_api.h"
#include "platform/gl_state.h"
#include "platform/image_data.h"
#include "platform/pixel_masks.h"

namespace kit {

// The glyph atlas's side in texels: white texels whose alpha is the
// coverage, so that the sprites' shader reads it as it reads an image.
// (A one-channel texture swizzled to (1, 1, 1, coverage) would be a
// quarter the size, but WebGL has no swizzles.)
constexpr int kAtlasSize = 1024;
// Circles up to this radius are drawn as one quad over a coverage mask kept
// in the atlas (at most 129 texels square); larger ones, which the game
// never draws, take a quad per pixel or per row. Both paths cover the same
// pixels.
constexpr int kMaxMaskRadius = 64;
// Slanted lines up to this long along either axis, and this thick, are one
// quad over a mask of their pixels in the atlas; longer ones take a quad
// per run of pixels. Both cover the same pixels.
constexpr int kMaxMaskLine = 64;
constexpr int kMaxMaskThickness = 8;

struct AtlasRect {
    glm::vec2 uv0;
    glm::vec2 uv1;
};

// Space for rectangles in a square texture, filled shelf by shelf.
class ShelfPacker {
public:
    ShelfPacker(int size, int padding) : size_(size), padding_(padding) {}

    void Reset(int firstX, int firstShelfHeight);
    // The top-left corner of free space for a width x height rectangle, or
    // nothing when the texture is full.
    std::optional<glm::ivec2> Place(int width, int height);

private:
    int size_;
    int padding_;
    int x_ = 0;
    int y_ = 0;
    int shelfHeight_ = 0;
};

struct CircleMask {
    AtlasRect rect;
    // The square of pixels within this many of the centre, either way,
    // holds none of an outline's pixels: it need not be drawn.
    int hollow = -1;
};

// See LineMaskShape; the parallelogram's corners are pixel units from the
// line's start.
struct LineMask {
    AtlasRect rect;
    glm::ivec2 origin;  // the mask's top-left texel
    std::array<glm::vec2, 4> corners;
};

// The atlas is emptied when it is full, and everything in it placed anew:
// `beforeEmptying` must first draw whatever batched quads sample it.
// Untextured primitives sample a white block in its top-left corner, so
// rectangles and text go into the same batch.
class GlyphAtlas {
public:
    GlyphAtlas(GlState& gl, std::function<void()> beforeEmptying)
        : gl_(gl), beforeEmptying_(std::move(beforeEmptying)) {}
    ~GlyphAtlas() { glDeleteTextures(1, &texture_); }
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    void Create();
    GLuint Texture() const { return texture_; }
    // Where untextured primitives sample white under any filter.
    glm::vec2 WhiteUv() const { return whiteUv_; }

    // Where the glyph (or its dilation, for outlines) sits, uploading it
    // first if needed; nullptr if it could never fit.
    const AtlasRect* PlaceGlyph(const Glyph& glyph, bool dilated);
    // The (2r+1)-texel square mask of a circle's pixels, centred on its
    // middle texel; nullptr beyond kMaxMaskRadius.
    const CircleMask* PlaceCircleMask(int radius, bool filled);
    // The mask of a line's pixels from (0, 0) to (dx, dy), dx and dy not 0;
    // nullptr beyond kMaxMaskLine and kMaxMaskThickness.
    const LineMask* PlaceLineMask(int dx, int dy, int thickness);

private:
    // Copies a coverage bitmap into free space, emptying the atlas first
    // when it is full; nothing if the bitmap could never fit.
    std::optional<AtlasRect> Upload(int width, int height, const std::uint8_t* coverage);
    void Empty();

    static constexpr int kWhiteBlock = 4;
    static constexpr int kGlyphPadding = 1;

    GlState& gl_;
    std::function<void()> beforeEmptying_;
    GLuint texture_ = 0;
    glm::vec2 whiteUv_{0.0f};
    ShelfPacker space_{kAtlasSize, kGlyphPadding};
    std::unordered_map<std::uint32_t, AtlasRect> glyphs_;
    // [filled][radius]; emptied with the atlas, like the glyphs.
    std::array<std::array<std::optional<CircleMask>, kMaxMaskRadius + 1>, 2> circleMasks_{};
    std::unordered_map<std::uint32_t, LineMask> lineMasks_;
    std::vector<std::uint8_t> maskPixels_;  // scratch for building one mask
    std::vector<std::uint8_t> texels_;      // scratch: coverage as white texels
};

struct Image {
    GLuint texture = 0;
    AtlasRect rect;  // the image within its texture, border excluded
    int width = 0;
    int height = 0;
    Ink ink;
};

// Images share one RGBA texture, each with a one-texel border repeating its
// edge, so that sampling near an edge, nearest or bilinear, reads what a
// texture of its own clamped to its edge would. Images that do not fit get
// a texture of their own. An image replaced in the atlas takes new space:
// draws still pending keep reading the old; `beforeReplacing` must draw
// those that sample a texture of its own, which is deleted.
class ImageStore {
public:
    ImageStore(GlState& gl, std::function<void()> beforeReplacing)
        : gl_(gl), beforeReplacing_(std::move(beforeReplacing)) {}
    ~ImageStore();
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    void Create();
    void Add(int image, const ImageData& data);
    const Image* Find(int image) const {
        if (image < 0 || static_cast<std::size_t>(image) >= images_.size() ||
            images_[static_cast<std::size_t>(image)].texture == 0) {
            return nullptr;
        }
        return &images_[static_cast<std::size_t>(image)];
    }

private:
    static constexpr int kImageAtlasSize = 512;

    GlState& gl_;
    std::function<void()> beforeReplacing_;
    GLuint atlas_ = 0;
    ShelfPacker space_{kImageAtlasSize, 0};
    std::vector<std::uint8_t> pixels_;  // scratch: an image with its border
    std::vector<Image> images_;
};

}  // namespace kit
