#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <SDL.h>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/frame_target.h"
#include "platform/gl_api.h"
#include "platform/gl_atlas.h"
#include "platform/gl_batch.h"
#include "platform/gl_models.h"
#include "platform/gl_state.h"
#include "platform/pixel_masks.h"
#include "platform/renderer.h"

namespace kit {
namespace {

// What the blend mode does to a draw; opaque is alpha at full strength.
enum class BlendFunc { Alpha, Additive, Multiply };

std::uint8_t Channel(KitColor colour, int shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFF); }

// Pixel coordinates of the 640x480 target (y down) to clip space, at the
// near plane: 2D drawing passes any depth test.
glm::vec4 PixelToClip(float x, float y) {
    return {x * (2.0f / kTargetWidth) - 1.0f, 1.0f - y * (2.0f / kTargetHeight), -1.0f, 1.0f};
}

// The kit's drawing on OpenGL 3.3: 2D primitives, images, text and
// billboards go through the batcher, models through their instance queue,
// all into the frame target.
class GlRenderer final : public Renderer {
public:
    explicit GlRenderer(SDL_Window* window) : window_(window) {}
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Create();

    void Clear() override;
    void SetBlend(int mode, int amount) override;
    void SetTint(int r, int g, int b) override;
    void SetDepthTest(bool on) override { depthTest_ = on; }
    void SetSampling(int mode) override { bilinear_ = mode == 1; }
    void SetView(const glm::mat4& view, const glm::mat4& projection) override;

    void DrawRect(int x1, int y1, int x2, int y2, KitColor colour, bool filled) override;
    void DrawLine(int x1, int y1, int x2, int y2, KitColor colour, int thickness) override;
    void DrawCircle(int x, int y, int radius, KitColor colour, bool filled) override;
    void DrawPixel(int x, int y, KitColor colour) override;

    void AddImage(int image, const ImageData& data) override { images_.Add(image, data); }
    void DrawImage(int x, int y, int image, bool transparent) override;
    void DrawText(int x, int y, std::string_view utf8, KitColor colour, KitColor edgeColour, int pixelSize,
                  int style) override;
    void DrawBillboard(glm::vec3 position, float cx, float cy, float size, float angle, int image, bool transparent,
                       bool mirror) override;

    void AddModel(int model, const Mesh& mesh) override;
    void DrawModel(int model, const glm::mat4& world) override;

    void Present() override;
    std::vector<std::uint8_t> ReadPixels() override;
    std::vector<std::uint8_t> ReadWindowPixels(int width, int height) override;
    int DrawCalls() const override { return lastFrameDrawCalls_; }

private:
    using Colour = std::array<std::uint8_t, 4>;

    // Models queued and quads batched each draw the other's waiting draws
    // before taking one (BeginQuad, DrawModel): at most one of the two has
    // any, and the order here does not matter.
    void Flush() {
        batch_.Flush();
        models_.Flush();
    }
    // Queued models are drawn first, to lie under what comes after them.
    // `solid`: the quad's texels are all white and fully covered, so that at
    // full strength it hides what is under it.
    QuadVertex* BeginQuad(const BatchState& state, bool depthTested, bool solid = false) {
        models_.Flush();
        return batch_.BeginQuad(state, depthTested, blend_ == BlendFunc::Additive,
                                solid && blend_ == BlendFunc::Alpha && alpha_ == 255);
    }
    PointVertex* BeginPoint(const BatchState& state, bool depthTested) {
        models_.Flush();
        return batch_.BeginPoint(state, depthTested, blend_ == BlendFunc::Additive);
    }

    BatchState PrimitiveState() const {
        return {atlas_.Texture(), batch_.Sampler(false), Primitive::Quad, blend_ == BlendFunc::Multiply, false};
    }
    BatchState ImageState(const Image& image, bool transparent, Primitive primitive) const {
        return {image.texture, batch_.Sampler(bilinear_), primitive, blend_ == BlendFunc::Multiply, transparent};
    }
    std::uint8_t AlphaWeight() const { return blend_ == BlendFunc::Additive ? 0 : 255; }
    // Vertex colour for a draw: colour times tint, alpha from the blend mode.
    Colour TintedColour(KitColor colour) const;
    // True when a draw in this colour cannot change a pixel: nothing added,
    // nothing blended in, or (for the atlas's white and coverage, which
    // multiply by white where uncovered) a multiply by white.
    bool LeavesTargetAlone(const Colour& colour, bool fromAtlas) const;
    // A solid quad covering pixels [x1, x2) x [y1, y2).
    void FillPixels(int x1, int y1, int x2, int y2, const Colour& colour);
    void ScreenQuad(const BatchState& state, float x1, float y1, float x2, float y2, glm::vec2 uv0, glm::vec2 uv1,
                    const Colour& colour, bool solid = false);
    void DrawTextPass(int x, int baseline, std::string_view utf8, const Colour& colour, int pixelSize,
                      bool antiAliased, bool dilated);
    // A billboard as a point sprite; false when it must be a quad.
    bool BillboardPoint(const glm::vec4& centre, const Image& image, float cx, float cy, float size, float angle,
                        bool transparent, bool mirror, const Colour& colour, bool depthTested);

    SDL_Window* window_;
    // Declared before the parts that use it, and so destroyed after them.
    GlState gl_;
    FrameTarget target_;
    Batcher batch_{gl_};
    GlModels models_{gl_};
    GlyphAtlas atlas_{gl_, [this] { Flush(); }};
    ImageStore images_{gl_, [this] { Flush(); }};

    BlendFunc blend_ = BlendFunc::Alpha;
    std::uint8_t alpha_ = 255;
    int tint_[3] = {255, 255, 255};
    bool depthTest_ = false;
    bool bilinear_ = false;
    // Whether a model has written depth since the last clear: until one
    // has, the depth buffer is all far plane and testing against it passes.
    bool depthWritten_ = true;

    glm::mat4 viewProjection_{1.0f};
    // Projection*view applied to the camera's right and up axes (w = 0):
    // a billboard corner is its centre's clip position plus multiples of
    // these, so each billboard costs one matrix-vector product.
    glm::vec4 clipRight_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 clipUp_{0.0f, 1.0f, 0.0f, 0.0f};
    // Pixels per world unit across a billboard one unit of w away, when the
    // projection keeps billboards square and upright on the screen, as
    // point sprites are; 0 otherwise.
    float pixelsPerUnit_ = 0.0f;

    int lastFrameDrawCalls_ = 0;
};

bool GlRenderer::Create() {
    if (!target_.Create() || !batch_.CreatePrograms() || !models_.CreateProgram()) {
        return false;
    }
    batch_.CreateBuffers();
    models_.CreateBuffers();
    atlas_.Create();
    images_.Create();
    gl_.Reset();
    Clear();
    return true;
}

void GlRenderer::Clear() {
    Flush();
    if (depthWritten_) {
        gl_.UseDepth(gl_.DepthTestOn(), true);
    }
    target_.Clear(depthWritten_);
    depthWritten_ = false;
}

void GlRenderer::SetBlend(int mode, int amount) {
    switch (static_cast<KitBlend>(mode)) {
    case kKitBlendAlpha:
        blend_ = BlendFunc::Alpha;
        alpha_ = static_cast<std::uint8_t>(amount);
        break;
    case kKitBlendAdditive:
        blend_ = BlendFunc::Additive;
        alpha_ = static_cast<std::uint8_t>(amount);
        break;
    case kKitBlendMultiply:
        blend_ = BlendFunc::Multiply;
        alpha_ = 255;
        break;
    case kKitBlendOpaque:
    default:
        // Opaque is alpha blending at full strength.
        blend_ = BlendFunc::Alpha;
        alpha_ = 255;
        break;
    }
}

void GlRenderer::SetTint(int r, int g, int b) {
    tint_[0] = r;
    tint_[1] = g;
    tint_[2] = b;
}

void GlRenderer::SetView(const glm::mat4& view, const glm::mat4& projection) {
    viewProjection_ = projection * view;
    models_.SetView(viewProjection_, glm::vec3(glm::inverse(view)[3]));
    // The rows of the view matrix are the camera's axes in world space.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    clipRight_ = viewProjection_ * glm::vec4(right, 0.0f);
    clipUp_ = viewProjection_ * glm::vec4(up, 0.0f);
    // A billboard is a square on the screen when the camera's right and up
    // axes reach the same number of pixels and move along x and y alone.
    const float acrossX = clipRight_.x * (kTargetWidth / 2.0f);
    const float acrossY = clipUp_.y * (kTargetHeight / 2.0f);
    const float slack = 1e-5f * std::abs(acrossX);
    const bool square = std::abs(acrossX - acrossY) <= slack && std::abs(clipRight_.y) * kTargetHeight <= slack &&
                        std::abs(clipUp_.x) * kTargetWidth <= slack && std::abs(clipRight_.w) <= 1e-6f &&
                        std::abs(clipUp_.w) <= 1e-6f;
    pixelsPerUnit_ = square && acrossX > 0.0f ? acrossX : 0.0f;
}

GlRenderer::Colour GlRenderer::TintedColour(KitColor colour) const {
    const auto scaled = [](int channel, int tint) { return static_cast<std::uint8_t>((channel * tint + 127) / 255); };
    return {scaled(Channel(colour, 16), tint_[0]), scaled(Channel(colour, 8), tint_[1]),
            scaled(Channel(colour, 0), tint_[2]), alpha_};
}

bool GlRenderer::LeavesTargetAlone(const Colour& colour, bool fromAtlas) const {
    switch (blend_) {
    case BlendFunc::Additive:
        return colour[3] == 0 || (colour[0] == 0 && colour[1] == 0 && colour[2] == 0);
    case BlendFunc::Multiply:
        return fromAtlas && colour[0] == 255 && colour[1] == 255 && colour[2] == 255;
    case BlendFunc::Alpha:
        return colour[3] == 0;
    }
    return false;
}

void GlRenderer::ScreenQuad(const BatchState& state, float x1, float y1, float x2, float y2, glm::vec2 uv0,
                            glm::vec2 uv1, const Colour& colour, bool solid) {
    QuadVertex* quad = BeginQuad(state, false, solid);
    const std::uint8_t weight = AlphaWeight();
    quad[0] = {PixelToClip(x1, y1), uv0, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[1] = {PixelToClip(x2, y1), {uv1.x, uv0.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[2] = {PixelToClip(x1, y2), {uv0.x, uv1.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[3] = {PixelToClip(x2, y2), uv1, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
}

void GlRenderer::FillPixels(int x1, int y1, int x2, int y2, const Colour& colour) {
    if (x1 >= x2 || y1 >= y2) {
        return;
    }
    const glm::vec2 white = atlas_.WhiteUv();
    ScreenQuad(PrimitiveState(), float(x1), float(y1), float(x2), float(y2), white, white, colour, true);
}

void GlRenderer::DrawRect(int x1, int y1, int x2, int y2, KitColor colour, bool filled) {
    const auto tinted = TintedColour(colour);
    if (LeavesTargetAlone(tinted, true)) {
        return;
    }
    if (filled || x2 - x1 <= 2 || y2 - y1 <= 2) {
        FillPixels(x1, y1, x2, y2, tinted);
        return;
    }
    // Four disjoint strips: a pixel drawn twice would show under additive
    // or alpha blending.
    FillPixels(x1, y1, x2, y1 + 1, tinted);
    FillPixels(x1, y2 - 1, x2, y2, tinted);
    FillPixels(x1, y1 + 1, x1 + 1, y2 - 1, tinted);
    FillPixels(x2 - 1, y1 + 1, x2, y2 - 1, tinted);
}

void GlRenderer::DrawLine(int x1, int y1, int x2, int y2, KitColor colour, int thickness) {
    const auto tinted = TintedColour(colour);
    if (LeavesTargetAlone(tinted, true)) {
        return;
    }
    const int width = std::max(thickness, 1);
    // A slanted line is many runs: one quad over a mask of them instead.
    // Uncovered mask texels leave the target as it was under every blend.
    if (x1 != x2 && y1 != y2) {
        if (const LineMask* mask = atlas_.PlaceLineMask(x2 - x1, y2 - y1, width)) {
            const glm::vec2 start(x1, y1);
            QuadVertex* quad = BeginQuad(PrimitiveState(), false);
            const std::uint8_t weight = AlphaWeight();
            for (int i = 0; i < kVerticesPerQuad; ++i) {
                // Texel for pixel: the mask's texels sit on the target's
                // pixels.
                const glm::vec2 corner = mask->corners[static_cast<std::size_t>(i)];
                const glm::vec2 uv = mask->rect.uv0 + (corner - glm::vec2(mask->origin)) / float(kAtlasSize);
                const glm::vec2 pixel = start + corner;
                quad[i] = {PixelToClip(pixel.x, pixel.y), uv, {tinted[0], tinted[1], tinted[2], tinted[3]}, {weight}};
            }
            return;
        }
    }
    ForEachLineRun(x1, y1, x2, y2, width, [&](int a1, int b1, int a2, int b2) { FillPixels(a1, b1, a2, b2, tinted); });
}

void GlRenderer::DrawCircle(int x, int y, int radius, KitColor colour, bool filled) {
    if (radius < 0) {
        return;
    }
    const auto tinted = TintedColour(colour);
    if (LeavesTargetAlone(tinted, true)) {
        return;
    }
    // Uncovered texels have alpha 0, which leaves the target as it was under
    // every blend mode (multiply folds them into white).
    if (const CircleMask* mask = atlas_.PlaceCircleMask(radius, filled)) {
        // Pixels [left, right) x [top, bottom) from the centre, and their
        // texels.
        const auto part = [&](int left, int top, int right, int bottom) {
            const glm::vec2 uv0 = mask->rect.uv0 + glm::vec2(left + radius, top + radius) / float(kAtlasSize);
            const glm::vec2 uv1 = mask->rect.uv0 + glm::vec2(right + radius, bottom + radius) / float(kAtlasSize);
            ScreenQuad(PrimitiveState(), float(x + left), float(y + top), float(x + right), float(y + bottom), uv0,
                       uv1, tinted);
        };
        const int k = mask->hollow;
        // An outline's empty middle, when it is more than a few pixels, is
        // left out: four bands round it.
        if (k >= 4) {
            part(-radius, -radius, radius + 1, -k);
            part(-radius, k + 1, radius + 1, radius + 1);
            part(-radius, -k, -k, k + 1);
            part(k + 1, -k, radius + 1, k + 1);
        } else {
            part(-radius, -radius, radius + 1, radius + 1);
        }
        return;
    }
    if (filled) {
        ForEachFilledRow(radius,
                         [&](int dy, int half) { FillPixels(x - half, y + dy, x + half + 1, y + dy + 1, tinted); });
    } else {
        ForEachOutlinePixel(radius,
                            [&](int dx, int dy) { FillPixels(x + dx, y + dy, x + dx + 1, y + dy + 1, tinted); });
    }
}

void GlRenderer::DrawPixel(int x, int y, KitColor colour) {
    const auto tinted = TintedColour(colour);
    if (!LeavesTargetAlone(tinted, true)) {
        FillPixels(x, y, x + 1, y + 1, tinted);
    }
}

void GlRenderer::DrawImage(int x, int y, int image, bool transparent) {
    const Image* found = images_.Find(image);
    const auto colour = TintedColour(0xFFFFFF);
    if (found == nullptr || LeavesTargetAlone(colour, false)) {
        return;
    }
    ScreenQuad(ImageState(*found, transparent, Primitive::Quad), float(x), float(y), float(x + found->width),
               float(y + found->height), found->rect.uv0, found->rect.uv1, colour);
}

void GlRenderer::DrawTextPass(int x, int baseline, std::string_view utf8, const Colour& colour, int pixelSize,
                              bool antiAliased, bool dilated) {
    // Wide enough for any text: a pen past the int range would wrap.
    long long pen = x;
    const int grow = dilated ? 1 : 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Glyph* glyph = FontGlyph(NextCodepoint(utf8, pos), pixelSize, antiAliased);
        if (glyph == nullptr) {
            return;
        }
        if (glyph->width > 0 && glyph->height > 0) {
            if (const AtlasRect* rect = atlas_.PlaceGlyph(*glyph, dilated)) {
                const float left = float(pen + glyph->left - grow);
                const float top = float(baseline - glyph->top - grow);
                ScreenQuad(PrimitiveState(), left, top, left + float(glyph->width + 2 * grow),
                           top + float(glyph->height + 2 * grow), rect->uv0, rect->uv1, colour);
            }
        }
        pen += glyph->advance;
    }
}

void GlRenderer::DrawText(int x, int y, std::string_view utf8, KitColor colour, KitColor edgeColour, int pixelSize,
                          int style) {
    const bool antiAliased = (style & 2) != 0;
    const int baseline = y + FontAscent(pixelSize);
    // The outline is the text's eight copies one pixel away in every
    // direction, under the text: one pass over each glyph's dilation.
    if ((style & 1) != 0) {
        const auto edge = TintedColour(edgeColour);
        if (!LeavesTargetAlone(edge, true)) {
            DrawTextPass(x, baseline, utf8, edge, pixelSize, antiAliased, true);
        }
    }
    const auto tinted = TintedColour(colour);
    if (!LeavesTargetAlone(tinted, true)) {
        DrawTextPass(x, baseline, utf8, tinted, pixelSize, antiAliased, false);
    }
}

bool GlRenderer::BillboardPoint(const glm::vec4& centre, const Image& image, float cx, float cy, float size,
                                float angle, bool transparent, bool mirror, const Colour& colour, bool depthTested) {
    // Only where the texels around the ink add nothing (black, added or
    // keyed out) may the point cover more than the quad would.
    const bool blackAddsNothing = transparent || blend_ == BlendFunc::Additive;
    if (pixelsPerUnit_ <= 0.0f || !image.ink.blackBorder || !blackAddsNothing) {
        return false;
    }
    // World units per texel, and the billboard's corners relative to the
    // anchor: a to the right, b up.
    const double texel = double(size) / image.width;
    const double left = -double(cx) * size;
    const double top = double(cy) * texel * image.height;
    // The quad's own single-precision turn, so that both cover alike.
    const double c = angle == 0.0f ? 1.0 : double(std::cos(angle));
    const double s = angle == 0.0f ? 0.0 : double(std::sin(angle));
    // The ink, reached half a texel further by bilinear sampling.
    const double reach = bilinear_ ? 0.5 : 0.0;
    const double inkLeft = std::max(0.0, image.ink.box.left - reach);
    const double inkRight = std::min(double(image.width), image.ink.box.right + reach);
    const double inkTop = std::max(0.0, image.ink.box.top - reach);
    const double inkBottom = std::min(double(image.height), image.ink.box.bottom + reach);
    const auto localA = [&](double u) { return left + (mirror ? image.width - u : u) * texel; };
    const auto localB = [&](double v) { return top - v * texel; };
    // The ink box turned with the billboard, and the ink's circle: both hold
    // the ink, so their overlap does; world units from the anchor, y up.
    const double boxA = (localA(inkLeft) + localA(inkRight)) / 2.0;
    const double boxB = (localB(inkTop) + localB(inkBottom)) / 2.0;
    const double halfA = (inkRight - inkLeft) * texel / 2.0;
    const double halfB = (inkBottom - inkTop) * texel / 2.0;
    const double middleX = boxA * c + boxB * s;
    const double middleY = boxB * c - boxA * s;
    const double radius = (image.ink.radius + reach * std::sqrt(2.0)) * texel;
    const double halfX = std::min(halfA * std::abs(c) + halfB * std::abs(s), radius);
    const double halfY = std::min(halfA * std::abs(s) + halfB * std::abs(c), radius);
    // To target pixels, y down, and cut to the target.
    const double scale = double(pixelsPerUnit_) / centre.w;
    const double anchorX = (double(centre.x) / centre.w + 1.0) * (kTargetWidth / 2.0);
    const double anchorY = (1.0 - double(centre.y) / centre.w) * (kTargetHeight / 2.0);
    double x0 = std::max(0.0, std::floor(anchorX + (middleX - halfX) * scale));
    double x1 = std::min(double(kTargetWidth), std::ceil(anchorX + (middleX + halfX) * scale));
    double y0 = std::max(0.0, std::floor(anchorY - (middleY + halfY) * scale));
    double y1 = std::min(double(kTargetHeight), std::ceil(anchorY - (middleY - halfY) * scale));
    if (x0 >= x1 || y0 >= y1) {
        // No ink on the target.
        return true;
    }
    // A square on whole pixels over that, its centre on the target: pixel
    // centres never lie on its edges.
    const double side = std::max(x1 - x0, y1 - y0);
    if (side > batch_.MaxPointSide()) {
        return false;
    }
    x0 -= std::floor((side - (x1 - x0)) / 2.0);
    y0 -= std::floor((side - (y1 - y0)) / 2.0);
    // Texture coordinates at a target pixel (x, y): back to the
    // billboard's own axes, then to the image, then to its texture.
    const auto uvAt = [&](double x, double y) {
        const double right = (x - anchorX) / scale;
        const double up = (anchorY - y) / scale;
        const double a = c * right - s * up;
        const double b = s * right + c * up;
        double u = (a - left) / texel;
        if (mirror) {
            u = image.width - u;
        }
        const double v = (top - b) / texel;
        return glm::dvec2(image.rect.uv0) +
               glm::dvec2(u / image.width, v / image.height) * glm::dvec2(image.rect.uv1 - image.rect.uv0);
    };
    const glm::dvec2 origin = uvAt(x0, y0);
    PointVertex* point = BeginPoint(ImageState(image, transparent, Primitive::Point), depthTested);
    point->position = {float((x0 + side / 2.0) / (kTargetWidth / 2.0) - 1.0),
                       float(1.0 - (y0 + side / 2.0) / (kTargetHeight / 2.0)),
                       depthTested ? centre.z / centre.w : -1.0f, 1.0f};
    point->uvOrigin = glm::vec2(origin);
    point->uvPerS = glm::vec2(uvAt(x0 + side, y0) - origin);
    point->uvPerT = glm::vec2(uvAt(x0, y0 + side) - origin);
    point->side = float(side);
    std::copy(colour.begin(), colour.end(), point->colour);
    point->uvClamp = {image.rect.uv0, image.rect.uv1};
    point->alphaWeight[0] = AlphaWeight();
    return true;
}

void GlRenderer::DrawBillboard(glm::vec3 position, float cx, float cy, float size, float angle, int image,
                               bool transparent, bool mirror) {
    const Image* found = images_.Find(image);
    const auto colour = TintedColour(0xFFFFFF);
    if (found == nullptr || LeavesTargetAlone(colour, false)) {
        return;
    }
    const glm::vec4 centre = viewProjection_ * glm::vec4(position, 1.0f);
    // Every corner shares the centre's z and w: the near and far planes
    // clip the whole billboard or none of it.
    if (!(centre.w > 0.0f) || centre.z < -centre.w || centre.z > centre.w) {
        return;
    }
    if (!found->ink.any && (transparent || blend_ == BlendFunc::Additive)) {
        return;
    }
    // Until a model writes depth, testing it passes everywhere.
    const bool depthTested = depthTest_ && depthWritten_;
    if (BillboardPoint(centre, *found, cx, cy, size, angle, transparent, mirror, colour, depthTested)) {
        return;
    }
    const float width = size;
    const float height = size * float(found->height) / float(found->width);
    // Corner offsets in the view plane, world units: right and up from the
    // anchor point; cy counts from the image's top edge.
    const float left = -cx * width;
    const float right = (1.0f - cx) * width;
    const float top = cy * height;
    const float bottom = -(1.0f - cy) * height;
    // Positive angles turn clockwise as seen on screen.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const auto corner = [&](float a, float b) {
        glm::vec4 at = centre + (a * c + b * s) * clipRight_ + (b * c - a * s) * clipUp_;
        if (!depthTested) {
            at.z = -at.w;
        }
        return at;
    };
    const glm::vec2 uv0 = found->rect.uv0;
    const glm::vec2 uv1 = found->rect.uv1;
    const float u0 = mirror ? uv1.x : uv0.x;
    const float u1 = mirror ? uv0.x : uv1.x;
    const std::uint8_t weight = AlphaWeight();
    QuadVertex* quad = BeginQuad(ImageState(*found, transparent, Primitive::Quad), depthTested);
    quad[0] = {corner(left, top), {u0, uv0.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[1] = {corner(right, top), {u1, uv0.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[2] = {corner(left, bottom), {u0, uv1.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
    quad[3] = {corner(right, bottom), {u1, uv1.y}, {colour[0], colour[1], colour[2], colour[3]}, {weight}};
}

void GlRenderer::AddModel(int model, const Mesh& mesh) {
    if (model < 0) {
        return;
    }
    Flush();
    models_.Add(model, mesh);
}

void GlRenderer::DrawModel(int model, const glm::mat4& world) {
    if (!models_.Has(model)) {
        return;
    }
    // Batched quads drawn before the model must be under it in the picture.
    batch_.Flush();
    const bool multiply = blend_ == BlendFunc::Multiply;
    models_.Queue(model, depthTest_, multiply,
                  {world, glm::inverseTranspose(glm::mat3(world)), glm::vec3(tint_[0], tint_[1], tint_[2]) / 255.0f,
                   {alpha_ / 255.0f, AlphaWeight() / 255.0f, multiply ? 1.0f : 0.0f}});
    depthWritten_ = depthWritten_ || depthTest_;
}

void GlRenderer::Present() {
    Flush();
    target_.Present(window_);
    lastFrameDrawCalls_ = gl_.TakeDrawCalls();
}

std::vector<std::uint8_t> GlRenderer::ReadPixels() {
    Flush();
    return target_.ReadPixels();
}

std::vector<std::uint8_t> GlRenderer::ReadWindowPixels(int width, int height) {
    Flush();
    return target_.ReadWindowPixels(width, height);
}

}  // namespace

std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window) {
    // Before any part of the renderer exists: each deletes its GL objects
    // through the pointers, even after failing to create them.
    if (!LoadGl(SDL_GL_GetProcAddress)) {
        return nullptr;
    }
    auto renderer = std::make_unique<GlRenderer>(window);
    if (!renderer->Create()) {
        return nullptr;
    }
    return renderer;
}

}  // namespace kit
