#pragma once

// Quads and point sprites gathered into as few draw calls as the GL state
// they need allows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gl_api.h"
#include "platform/gl_programs.h"
#include "platform/gl_state.h"

namespace kit {

// One corner of a batched quad, already in clip space so that billboards,
// 2D primitives, images and glyphs share one shader and one stream. A quad
// that must not be depth-tested has z = -w, the near plane, which passes
// the LEQUAL test against anything in the depth buffer: such quads can share
// a batch with depth-tested ones.
struct QuadVertex {
    glm::vec4 position;
    glm::vec2 uv;
    std::uint8_t colour[4];  // tinted RGB, alpha = amount / 255
    std::uint8_t alphaWeight[4];  // [0]: 255 alpha blending, 0 additive
};
static_assert(sizeof(QuadVertex) == 32);

// A billboard drawn as one point sprite, which costs the rasteriser a third
// of a quad's two triangles. The point is a whole-pixel square over the
// visible part of the image's non-black texels; texture coordinates are an
// affine function of gl_PointCoord, clamped to the image so that the rest of
// the square samples its black border and adds nothing.
struct PointVertex {
    glm::vec4 position;  // clip space, w = 1
    glm::vec2 uvOrigin;  // at gl_PointCoord (0, 0), the top-left corner
    glm::vec2 uvPerS;    // per unit of gl_PointCoord.s, rightward
    glm::vec2 uvPerT;    // per unit of gl_PointCoord.t, downward
    float side;          // pixels
    std::uint8_t colour[4];
    glm::vec4 uvClamp;  // the image in its texture: min u, min v, max u, max v
    std::uint8_t alphaWeight[4];
};
static_assert(sizeof(PointVertex) == 68);

// Quads per draw call: 4 vertices each, so 16-bit indices reach them all.
constexpr int kMaxQuads = 2048;
constexpr int kVerticesPerQuad = 4;
constexpr int kMaxPoints = 4096;

// Everything that forces a flush when it changes between two draws of the
// batch. The depth test is not among them: a batch tests depth when any of
// its draws needs it, and the others pass at the near plane.
struct BatchState {
    GLuint texture = 0;
    GLuint sampler = 0;
    Primitive primitive = Primitive::Quad;
    bool multiply = false;
    bool colourKey = false;

    bool operator==(const BatchState&) const = default;
};

class Batcher {
public:
    explicit Batcher(GlState& gl) : gl_(gl) {}
    ~Batcher();
    Batcher(const Batcher&) = delete;
    Batcher& operator=(const Batcher&) = delete;

    bool CreatePrograms() { return CreateBatchPrograms(programs_, gl_); }
    // The streams, their vertex arrays, point sprites and samplers.
    void CreateBuffers();

    GLuint Sampler(bool bilinear) const { return bilinear ? linear_ : nearest_; }
    // Pixels, the largest point sprite the driver draws.
    GLint MaxPointSide() const { return maxPointSide_; }

    // Start a quad or a point under `state`, flushing first if the pending
    // draws need different GL state. `adds`: the draw only adds to the
    // target. `replaces`: it hides what is under it (solid texels at full
    // strength).
    QuadVertex* BeginQuad(const BatchState& state, bool depthTested, bool adds, bool replaces) {
        Prepare(state, depthTested, adds, replaces, quads_.size() == std::size_t{kMaxQuads} * kVerticesPerQuad);
        const std::size_t first = quads_.size();
        quads_.resize(first + kVerticesPerQuad);
        return quads_.data() + first;
    }
    PointVertex* BeginPoint(const BatchState& state, bool depthTested, bool adds) {
        Prepare(state, depthTested, adds, false, points_.size() == std::size_t{kMaxPoints});
        points_.emplace_back();
        return &points_.back();
    }

    void Flush() {
        if (!quads_.empty() || !points_.empty()) {
            Draw();
        }
    }

private:
    void Prepare(const BatchState& state, bool depthTested, bool adds, bool replaces, bool full) {
        const bool pending = !quads_.empty() || !points_.empty();
        if (pending && (state != state_ || full)) {
            Draw();
        }
        state_ = state;
        depthTest_ = depthTest_ || depthTested;
        addsOnly_ = addsOnly_ && adds;
        replacesOnly_ = replacesOnly_ && replaces;
    }
    void Draw();

    GlState& gl_;
    BatchPrograms programs_{};
    GLuint quadVao_ = 0;
    GLuint pointVao_ = 0;
    StreamBuffer quadStream_;
    StreamBuffer pointStream_;
    GLuint quadIndices_ = 0;
    GLuint nearest_ = 0;
    GLuint linear_ = 0;
    GLint maxPointSide_ = 1;

    std::vector<QuadVertex> quads_;
    std::vector<PointVertex> points_;
    BatchState state_;
    bool depthTest_ = false;
    bool addsOnly_ = true;
    bool replacesOnly_ = true;
};

}  // namespace kit
