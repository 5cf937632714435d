#include "platform/gl_batch.h"

#include <algorithm>
#include <iterator>

namespace kit {
namespace {

constexpr int kIndicesPerQuad = 6;
// Each stream buffer holds a few full batches before it is orphaned, so
// most flushes append without waiting for the GPU to finish the last one.
// Not more: orphaning hands the driver a fresh buffer whose pages fault in
// as they are written, and on llvmpipe a fresh 8 MB one every couple of
// hundred frames made those frames take 25-40 ms; at 1 MB the memory freed
// is used again.
constexpr GLsizeiptr kQuadStreamBytes = GLsizeiptr{4} * kMaxQuads * kVerticesPerQuad * sizeof(QuadVertex);
constexpr GLsizeiptr kPointStreamBytes = GLsizeiptr{4} * kMaxPoints * sizeof(PointVertex);
// The index buffer names every quad the stream can hold, so a batch draws
// from its own first quad's indices (OpenGL ES has no base vertex).
constexpr int kStreamQuads = 4 * kMaxQuads;
static_assert(kStreamQuads * kVerticesPerQuad <= 65536, "quad indices are 16-bit");

// Vertex attribute `index` of a vertex array, from `Vertex` at `offset`:
// bytes are normalised to 0..1.
template <typename Vertex>
void Attribute(GLuint index, GLint components, GLenum type, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

Batcher::~Batcher() {
    glDeleteSamplers(1, &nearest_);
    glDeleteSamplers(1, &linear_);
    glDeleteBuffers(1, &quadIndices_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteVertexArrays(1, &pointVao_);
    for (const auto& byKey : programs_) {
        for (const auto& programs : byKey) {
            for (GLuint program : programs) {
                glDeleteProgram(program);
            }
        }
    }
}

void Batcher::CreateBuffers() {
    quadStream_.Create(kQuadStreamBytes);
    pointStream_.Create(kPointStreamBytes);

    glGenVertexArrays(1, &quadVao_);
    gl_.BindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadStream_.Buffer());
    Attribute<QuadVertex>(0, 4, GL_FLOAT, offsetof(QuadVertex, position));
    Attribute<QuadVertex>(1, 2, GL_FLOAT, offsetof(QuadVertex, uv));
    Attribute<QuadVertex>(2, 4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, colour));
    Attribute<QuadVertex>(3, 1, GL_UNSIGNED_BYTE, offsetof(QuadVertex, alphaWeight));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kStreamQuads) * kIndicesPerQuad);
    for (int quad = 0; quad < kStreamQuads; ++quad) {
        const auto first = static_cast<std::uint16_t>(quad * kVerticesPerQuad);
        const std::uint16_t corners[kIndicesPerQuad] = {first,
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 2),
                                                        static_cast<std::uint16_t>(first + 2),
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 3)};
        std::copy(std::begin(corners), std::end(corners), indices.begin() + quad * kIndicesPerQuad);
    }
    // Bound while the quad vertex array is, which then keeps it.
    glGenBuffers(1, &quadIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &pointVao_);
    gl_.BindVertexArray(pointVao_);
    glBindBuffer(GL_ARRAY_BUFFER, pointStream_.Buffer());
    Attribute<PointVertex>(0, 4, GL_FLOAT, offsetof(PointVertex, position));
    Attribute<PointVertex>(1, 2, GL_FLOAT, offsetof(PointVertex, uvOrigin));
    Attribute<PointVertex>(2, 2, GL_FLOAT, offsetof(PointVertex, uvPerS));
    Attribute<PointVertex>(3, 2, GL_FLOAT, offsetof(PointVertex, uvPerT));
    Attribute<PointVertex>(4, 1, GL_FLOAT, offsetof(PointVertex, side));
    Attribute<PointVertex>(5, 4, GL_UNSIGNED_BYTE, offsetof(PointVertex, colour));
    Attribute<PointVertex>(6, 4, GL_FLOAT, offsetof(PointVertex, uvClamp));
    Attribute<PointVertex>(7, 1, GL_UNSIGNED_BYTE, offsetof(PointVertex, alphaWeight));
    gl_.BindVertexArray(0);
    quads_.reserve(static_cast<std::size_t>(kMaxQuads) * kVerticesPerQuad);
    points_.reserve(kMaxPoints);

    GLfloat pointSides[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSides);
    maxPointSide_ = static_cast<GLint>(pointSides[1]);
    // gl_PointSize sizes the sprites; OpenGL ES always takes it, and has no
    // such switch. gl_PointCoord's origin is the upper left in both (the
    // default of GL_POINT_SPRITE_COORD_ORIGIN).
    if constexpr (!kOpenGlEs) {
        glEnable(GL_PROGRAM_POINT_SIZE);
    }

    glGenSamplers(1, &nearest_);
    glGenSamplers(1, &linear_);
    for (GLuint sampler : {nearest_, linear_}) {
        const GLint filter = sampler == linear_ ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void Batcher::Draw() {
    const bool points = state_.primitive == Primitive::Point;
    GLsizeiptr offset = -1;
    if (points) {
        offset = pointStream_.Append(points_.data(), static_cast<GLsizeiptr>(points_.size() * sizeof(PointVertex)));
    } else {
        offset = quadStream_.Append(quads_.data(), static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex)));
    }
    if (offset >= 0) {
        gl_.UseProgram(programs_[points ? 1 : 0][state_.colourKey][state_.multiply]);
        gl_.BindTexture(state_.texture, state_.sampler);
        gl_.UseBlend(BlendingFor(state_.multiply, addsOnly_, replacesOnly_));
        gl_.UseDepth(depthTest_, false);
        if (points) {
            gl_.BindVertexArray(pointVao_);
            glDrawArrays(GL_POINTS, static_cast<GLint>(offset / GLsizeiptr{sizeof(PointVertex)}),
                         static_cast<GLsizei>(points_.size()));
        } else {
            gl_.BindVertexArray(quadVao_);
            // Appends are whole quads, so the offset is one too.
            const GLsizeiptr firstQuad = offset / GLsizeiptr{sizeof(QuadVertex) * kVerticesPerQuad};
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads_.size() / kVerticesPerQuad * kIndicesPerQuad),
                           GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(firstQuad * kIndicesPerQuad * GLsizeiptr{sizeof(std::uint16_t)}));
        }
        gl_.CountDrawn(points ? static_cast<long>(points_.size()) : static_cast<long>(quads_.size() / 2));
    }
    quads_.clear();
    points_.clear();
    depthTest_ = false;
    addsOnly_ = true;
    replacesOnly_ = true;
}

}  // namespace kit
