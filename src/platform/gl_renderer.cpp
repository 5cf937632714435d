#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/font.h"
#include "platform/kit_internal.h"
#include "platform/renderer.h"

namespace kit {
namespace {

// One corner of a batched quad, already in clip space so that billboards,
// 2D primitives, images and glyphs share one shader and one stream.
struct BatchVertex {
    glm::vec4 position;
    glm::vec2 uv;
    std::uint8_t colour[4];
};
static_assert(sizeof(BatchVertex) == 28);

// Quads per draw call: 4 vertices each, so 16-bit indices reach them all.
constexpr int kMaxQuads = 16384;
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// The stream buffer holds several batches before it is orphaned, so most
// flushes append without waiting for the GPU to finish the last one.
constexpr GLsizeiptr kStreamVertices = 4 * kMaxQuads * kVerticesPerQuad;

// The glyph atlas: one channel of coverage, read as (1, 1, 1, coverage).
// Its top-left corner holds a white block that untextured primitives
// sample, so rectangles and text go into the same batch.
constexpr int kAtlasSize = 1024;
constexpr int kWhiteBlock = 4;
constexpr int kGlyphPadding = 1;
// Circles up to this radius are drawn as one quad over a coverage mask kept
// in the atlas (at most 129 texels square); larger ones, which the game
// never draws, take a quad per pixel or per row. Both paths cover the same
// pixels.
constexpr int kMaxMaskRadius = 64;

// Grey level of the ambient light, which the material's amb factor scales.
constexpr float kAmbientLight = 0.4f;

enum class BlendFunc { Alpha, Additive, Multiply };

// Everything that forces a flush when it changes between two quads.
struct BatchState {
    GLuint texture = 0;
    GLuint sampler = 0;
    BlendFunc blend = BlendFunc::Alpha;
    bool depthTest = false;
    bool colourKey = false;

    bool operator==(const BatchState&) const = default;
};

struct Image {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

struct Model {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizei vertexCount = 0;
};

struct AtlasRect {
    glm::vec2 uv0;
    glm::vec2 uv1;
};

const char* const kBatchVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
out vec2 vUv;
out vec4 vColour;
void main() {
    gl_Position = aPosition;
    vUv = aUv;
    vColour = aColour;
}
)";

// Built once for each combination of COLOUR_KEY and MULTIPLY: llvmpipe pays
// per pixel for a branch even on a uniform. Multiply blending is
// (DST_COLOR, ZERO), which ignores alpha, so coverage (glyph edges) is
// folded into the colour: no coverage multiplies by white.
const char* const kBatchFragmentShader = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec4 texel = texture(uTexture, vUv);
#if COLOUR_KEY
    if (max(texel.r, max(texel.g, texel.b)) < 0.5 / 255.0) {
        discard;
    }
#endif
    vec4 colour = texel * vColour;
#if MULTIPLY
    fragColour = vec4(mix(vec3(1.0), colour.rgb, colour.a), 1.0);
#else
    fragColour = colour;
#endif
}
)";

const char* const kModelVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec3 aMaterial;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColour;
out vec3 vMaterial;
void main() {
    vec4 world = uWorld * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColour = aColour;
    vMaterial = aMaterial;
}
)";

// Lit on both sides: the normal is turned to the side of the triangle the
// camera sees, judged from the triangle's own plane, so neither the winding
// of the faces nor the sign convention of the file's normals matters.
const char* const kModelFragmentShader = R"(
uniform vec3 uEye;
uniform vec3 uToLight;
uniform float uAmbientLight;
uniform vec3 uTint;
uniform float uAlpha;
uniform bool uMultiply;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColour;
in vec3 vMaterial;
out vec4 fragColour;
void main() {
    vec3 face = cross(dFdx(vWorldPosition), dFdy(vWorldPosition));
    if (dot(face, uEye - vWorldPosition) < 0.0) {
        face = -face;
    }
    vec3 normal = dot(vNormal, vNormal) > 1e-12 ? normalize(vNormal) : normalize(face);
    if (dot(normal, face) < 0.0) {
        normal = -normal;
    }
    float diffuse = vMaterial.x * max(0.0, dot(normal, uToLight));
    vec3 lit = vColour.rgb * (diffuse + vMaterial.y * uAmbientLight + vMaterial.z);
    vec4 colour = vec4(lit * uTint, vColour.a * uAlpha);
    fragColour = uMultiply ? vec4(mix(vec3(1.0), colour.rgb, colour.a), 1.0) : colour;
}
)";

// `header` is the #version line and any #defines.
GLuint CompileShader(GLenum type, const char* header, const char* source, const char* name) {
    GLuint shader = glCreateShader(type);
    const char* const parts[] = {header, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot compile the %s shader (GLSL 3.30 needed)\n",
                     name);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* header, const char* vertexSource, const char* fragmentSource, const char* name) {
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, header, vertexSource, name);
    if (vertex == 0) {
        return 0;
    }
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, header, fragmentSource, name);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot link the %s shader (GLSL 3.30 needed)\n", name);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Calls plot(dx, dy) once for every pixel of the one-pixel outline of a
// circle of the given radius, offsets from its centre. Midpoint circle over
// the octant 0 <= b <= a, mirrored eight ways; points on the axes and on the
// diagonals are mirrored only four ways so that no pixel comes twice (it
// would show twice under additive or alpha blending).
template <typename Plot>
void ForEachOutlinePixel(int radius, Plot plot) {
    int a = radius;
    int b = 0;
    int error = 1 - radius;
    while (b <= a) {
        if (a == 0) {
            plot(0, 0);
        } else if (b == 0) {
            plot(a, 0);
            plot(-a, 0);
            plot(0, a);
            plot(0, -a);
        } else if (a == b) {
            plot(a, a);
            plot(-a, a);
            plot(a, -a);
            plot(-a, -a);
        } else {
            plot(a, b);
            plot(-a, b);
            plot(a, -b);
            plot(-a, -b);
            plot(b, a);
            plot(-b, a);
            plot(b, -a);
            plot(-b, -a);
        }
        ++b;
        if (error < 0) {
            error += 2 * b + 1;
        } else {
            --a;
            error += 2 * (b - a) + 1;
        }
    }
}

// Calls row(dy, half) once for every row of a filled circle: the pixels
// dx in [-half, half] at offset dy, those whose centre offset satisfies
// dx^2 + dy^2 <= r^2.
template <typename Row>
void ForEachFilledRow(int radius, Row row) {
    int half = radius;
    for (int dy = 0; dy <= radius; ++dy) {
        while (half * half + dy * dy > radius * radius) {
            --half;
        }
        row(dy, half);
        if (dy != 0) {
            row(-dy, half);
        }
    }
}

std::uint8_t Channel(KitColor colour, int shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFF); }

// Pixel coordinates of the 640x480 target (y down) to clip space.
glm::vec4 PixelToClip(float x, float y) {
    return {x * (2.0f / kTargetWidth) - 1.0f, 1.0f - y * (2.0f / kTargetHeight), 0.0f, 1.0f};
}

class GlRenderer final : public Renderer {
public:
    explicit GlRenderer(SDL_Window* window) : window_(window) {}
    ~GlRenderer() override;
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

    void AddImage(int image, const ImageData& data) override;
    void DrawImage(int x, int y, int image, bool transparent) override;
    void DrawText(int x, int y, std::string_view utf8, KitColor colour, KitColor edgeColour, int pixelSize,
                  int style) override;
    void DrawBillboard(glm::vec3 position, float cx, float cy, float size, float angle, int image, bool transparent,
                       bool mirror) override;

    void AddModel(int model, const Mesh& mesh) override;
    void DrawModel(int model, const glm::mat4& world) override;

    void Present() override;
    std::vector<std::uint8_t> ReadPixels() override;
    int DrawCalls() const override { return lastFrameDrawCalls_; }

private:
    // Starts a quad in the batch under `state`, flushing first if the
    // pending quads need different GL state.
    BatchVertex* BeginQuad(const BatchState& state);
    void Flush();
    void ApplyBlend(BlendFunc blend);

    BatchState PrimitiveState() const { return {atlas_, nearest_, blend_, false, false}; }
    // Vertex colour for a draw: colour times tint, alpha from the blend mode.
    std::array<std::uint8_t, 4> TintedColour(KitColor colour) const;
    // A solid quad covering pixels [x1, x2) x [y1, y2).
    void FillPixels(int x1, int y1, int x2, int y2, const std::array<std::uint8_t, 4>& colour);
    void ScreenQuad(const BatchState& state, float x1, float y1, float x2, float y2, glm::vec2 uv0, glm::vec2 uv1,
                    const std::array<std::uint8_t, 4>& colour);
    const Image* FindImage(int image) const;
    // Copies a coverage bitmap into free atlas space, emptying the atlas
    // first when it is full; nothing if the bitmap could never fit.
    std::optional<AtlasRect> UploadCoverage(int width, int height, const std::uint8_t* coverage);
    // Where the glyph sits in the atlas, uploading it first if needed.
    const AtlasRect* PlaceGlyph(const Glyph& glyph);
    // The (2r+1)-texel square mask of a circle's pixels, centred on its
    // middle texel, uploading it first if needed; nullptr beyond
    // kMaxMaskRadius.
    const AtlasRect* PlaceCircleMask(int radius, bool filled);
    void ResetAtlas();
    void DrawTextPass(int x, int baseline, std::string_view utf8, const std::array<std::uint8_t, 4>& colour,
                      int pixelSize, bool antiAliased);

    SDL_Window* window_;

    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;

    GLuint batchPrograms_[2][2] = {};  // [colour key][multiply]
    GLuint batchVao_ = 0;
    GLuint streamVbo_ = 0;
    GLuint quadIndices_ = 0;
    GLsizeiptr streamOffset_ = 0;  // vertices already used in the stream buffer since it was orphaned
    std::vector<BatchVertex> vertices_;
    BatchState batchState_;

    GLuint modelProgram_ = 0;
    GLint modelWorld_ = -1;
    GLint modelViewProjection_ = -1;
    GLint modelNormalMatrix_ = -1;
    GLint modelEye_ = -1;
    GLint modelTint_ = -1;
    GLint modelAlpha_ = -1;
    GLint modelMultiply_ = -1;

    GLuint nearest_ = 0;
    GLuint linear_ = 0;
    GLuint atlas_ = 0;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    std::unordered_map<std::uint32_t, AtlasRect> atlasGlyphs_;
    // [filled][radius]; emptied with the atlas, like the glyphs.
    std::array<std::array<std::optional<AtlasRect>, kMaxMaskRadius + 1>, 2> circleMasks_{};
    std::vector<std::uint8_t> maskPixels_;  // scratch for building one mask
    glm::vec2 whiteUv_{0.0f};

    std::vector<Image> images_;
    std::vector<Model> models_;

    BlendFunc blend_ = BlendFunc::Alpha;
    std::uint8_t alpha_ = 255;
    int tint_[3] = {255, 255, 255};
    bool depthTest_ = false;
    bool bilinear_ = false;

    glm::mat4 viewProjection_{1.0f};
    glm::vec3 eye_{0.0f};
    // Projection*view applied to the camera's right and up axes (w = 0):
    // a billboard corner is its centre's clip position plus multiples of
    // these, so each billboard costs one matrix-vector product.
    glm::vec4 clipRight_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 clipUp_{0.0f, 1.0f, 0.0f, 0.0f};

    int frameDrawCalls_ = 0;
    int lastFrameDrawCalls_ = 0;
};

GlRenderer::~GlRenderer() {
    for (const Image& image : images_) {
        glDeleteTextures(1, &image.texture);
    }
    for (const Model& model : models_) {
        glDeleteBuffers(1, &model.vbo);
        glDeleteVertexArrays(1, &model.vao);
    }
    glDeleteTextures(1, &atlas_);
    glDeleteSamplers(1, &nearest_);
    glDeleteSamplers(1, &linear_);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteBuffers(1, &quadIndices_);
    glDeleteVertexArrays(1, &batchVao_);
    for (const auto& programs : batchPrograms_) {
        for (GLuint program : programs) {
            glDeleteProgram(program);
        }
    }
    glDeleteProgram(modelProgram_);
    glDeleteRenderbuffers(1, &colourBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
}

bool GlRenderer::Create() {
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "shooting3d: OpenGL 3.3 is needed; this driver offers %d.%d\n",
                     epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }

    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kTargetWidth, kTargetHeight);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetWidth, kTargetHeight);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot render to a 640x480 RGB565 target with depth\n");
        return false;
    }

    for (int colourKey = 0; colourKey < 2; ++colourKey) {
        for (int multiply = 0; multiply < 2; ++multiply) {
            char header[96];
            std::snprintf(header, sizeof header, "#version 330 core\n#define COLOUR_KEY %d\n#define MULTIPLY %d\n",
                          colourKey, multiply);
            GLuint program = LinkProgram(header, kBatchVertexShader, kBatchFragmentShader, "sprite");
            if (program == 0) {
                return false;
            }
            batchPrograms_[colourKey][multiply] = program;
            glUseProgram(program);
            glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        }
    }
    modelProgram_ = LinkProgram("#version 330 core\n", kModelVertexShader, kModelFragmentShader, "model");
    if (modelProgram_ == 0) {
        return false;
    }
    glUseProgram(modelProgram_);
    modelWorld_ = glGetUniformLocation(modelProgram_, "uWorld");
    modelViewProjection_ = glGetUniformLocation(modelProgram_, "uViewProjection");
    modelNormalMatrix_ = glGetUniformLocation(modelProgram_, "uNormalMatrix");
    modelEye_ = glGetUniformLocation(modelProgram_, "uEye");
    modelTint_ = glGetUniformLocation(modelProgram_, "uTint");
    modelAlpha_ = glGetUniformLocation(modelProgram_, "uAlpha");
    modelMultiply_ = glGetUniformLocation(modelProgram_, "uMultiply");
    // The light travels along (0.3, -0.8, 0.5): from above, a little from
    // the left and from behind a chase camera looking along +z.
    const glm::vec3 toLight = -glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
    glUniform3fv(glGetUniformLocation(modelProgram_, "uToLight"), 1, glm::value_ptr(toLight));
    glUniform1f(glGetUniformLocation(modelProgram_, "uAmbientLight"), kAmbientLight);

    glGenVertexArrays(1, &batchVao_);
    glBindVertexArray(batchVao_);
    glGenBuffers(1, &streamVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, kStreamVertices * sizeof(BatchVertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex),
                          reinterpret_cast<const void*>(offsetof(BatchVertex, colour)));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(kMaxQuads) * kIndicesPerQuad);
    for (int quad = 0; quad < kMaxQuads; ++quad) {
        const auto first = static_cast<std::uint16_t>(quad * kVerticesPerQuad);
        const std::uint16_t corners[kIndicesPerQuad] = {first,
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 2),
                                                        static_cast<std::uint16_t>(first + 2),
                                                        static_cast<std::uint16_t>(first + 1),
                                                        static_cast<std::uint16_t>(first + 3)};
        std::copy(std::begin(corners), std::end(corners), indices.begin() + quad * kIndicesPerQuad);
    }
    glGenBuffers(1, &quadIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    vertices_.reserve(static_cast<std::size_t>(kMaxQuads) * kVerticesPerQuad);

    glGenSamplers(1, &nearest_);
    glGenSamplers(1, &linear_);
    for (GLuint sampler : {nearest_, linear_}) {
        const GLint filter = sampler == linear_ ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const std::vector<std::uint8_t> white(kWhiteBlock * kWhiteBlock, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, kWhiteBlock, GL_RED, GL_UNSIGNED_BYTE, white.data());
    // The middle of the block: white under any filter.
    whiteUv_ = glm::vec2(kWhiteBlock / 2.0f / kAtlasSize);
    atlasGlyphs_.reserve(1024);
    maskPixels_.reserve(static_cast<std::size_t>(2 * kMaxMaskRadius + 1) * (2 * kMaxMaskRadius + 1));
    ResetAtlas();

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kTargetWidth, kTargetHeight);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    batchState_ = PrimitiveState();
    Clear();
    return true;
}

void GlRenderer::ResetAtlas() {
    atlasGlyphs_.clear();
    for (auto& masks : circleMasks_) {
        masks.fill(std::nullopt);
    }
    shelfX_ = kWhiteBlock + kGlyphPadding;
    shelfY_ = 0;
    shelfHeight_ = kWhiteBlock;
}

std::optional<AtlasRect> GlRenderer::UploadCoverage(int width, int height, const std::uint8_t* coverage) {
    // Glyphs are at most about 100 pixels square and circle masks 129; the
    // bound guarantees that one fits beside the white block in an emptied
    // atlas.
    if (width > kAtlasSize / 2 || height > kAtlasSize / 2) {
        return std::nullopt;
    }
    if (shelfX_ + width > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + kGlyphPadding;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height > kAtlasSize) {
        // Quads already batched point at glyphs and masks about to be
        // overwritten.
        Flush();
        ResetAtlas();
    }
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, width, height, GL_RED, GL_UNSIGNED_BYTE, coverage);
    // Texel edges: a quad on whole pixels then samples texel centres, one
    // texel per pixel under nearest sampling.
    const AtlasRect rect{glm::vec2(shelfX_, shelfY_) / float(kAtlasSize),
                         glm::vec2(shelfX_ + width, shelfY_ + height) / float(kAtlasSize)};
    shelfX_ += width + kGlyphPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return rect;
}

const AtlasRect* GlRenderer::PlaceGlyph(const Glyph& glyph) {
    if (auto found = atlasGlyphs_.find(glyph.id); found != atlasGlyphs_.end()) {
        return &found->second;
    }
    const std::optional<AtlasRect> rect = UploadCoverage(glyph.width, glyph.height, glyph.coverage.data());
    if (!rect) {
        return nullptr;
    }
    return &atlasGlyphs_.emplace(glyph.id, *rect).first->second;
}

const AtlasRect* GlRenderer::PlaceCircleMask(int radius, bool filled) {
    if (radius > kMaxMaskRadius) {
        return nullptr;
    }
    std::optional<AtlasRect>& mask = circleMasks_[filled ? 1 : 0][static_cast<std::size_t>(radius)];
    if (!mask) {
        const int side = 2 * radius + 1;
        maskPixels_.assign(static_cast<std::size_t>(side) * side, 0);
        const auto texel = [&](int dx, int dy) {
            return maskPixels_.begin() + (radius + dy) * side + (radius + dx);
        };
        if (filled) {
            ForEachFilledRow(radius, [&](int dy, int half) { std::fill(texel(-half, dy), texel(half, dy) + 1, 255); });
        } else {
            ForEachOutlinePixel(radius, [&](int dx, int dy) { *texel(dx, dy) = 255; });
        }
        // The upload may empty the atlas and with it every mask, this one
        // included: it is stored only after.
        mask = UploadCoverage(side, side, maskPixels_.data());
    }
    return mask ? &*mask : nullptr;
}

BatchVertex* GlRenderer::BeginQuad(const BatchState& state) {
    constexpr std::size_t kMaxVertices = std::size_t{kMaxQuads} * kVerticesPerQuad;
    if (!vertices_.empty() && (state != batchState_ || vertices_.size() == kMaxVertices)) {
        Flush();
    }
    batchState_ = state;
    const std::size_t first = vertices_.size();
    vertices_.resize(first + kVerticesPerQuad);
    return vertices_.data() + first;
}

void GlRenderer::ApplyBlend(BlendFunc blend) {
    switch (blend) {
    case BlendFunc::Alpha:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendFunc::Additive:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BlendFunc::Multiply:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    }
}

void GlRenderer::Flush() {
    if (vertices_.empty()) {
        return;
    }
    const auto count = static_cast<GLsizeiptr>(vertices_.size());
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    if (streamOffset_ + count > kStreamVertices) {
        glBufferData(GL_ARRAY_BUFFER, kStreamVertices * sizeof(BatchVertex), nullptr, GL_STREAM_DRAW);
        streamOffset_ = 0;
    }
    // Unsynchronised: this range has not been drawn from since the buffer
    // was last orphaned.
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, streamOffset_ * sizeof(BatchVertex), count * sizeof(BatchVertex),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target != nullptr) {
        std::memcpy(target, vertices_.data(), count * sizeof(BatchVertex));
        glUnmapBuffer(GL_ARRAY_BUFFER);

        glUseProgram(batchPrograms_[batchState_.colourKey][batchState_.blend == BlendFunc::Multiply]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batchState_.texture);
        glBindSampler(0, batchState_.sampler);
        ApplyBlend(batchState_.blend);
        if (batchState_.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(GL_FALSE);
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count / kVerticesPerQuad * kIndicesPerQuad),
                                 GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(streamOffset_));
        ++frameDrawCalls_;
        streamOffset_ += count;
    }
    vertices_.clear();
}

void GlRenderer::Clear() {
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::SetBlend(int mode, int amount) {
    // Modes 0 and 1 share one blend function (0 is alpha 1), so switching
    // between them never splits a batch.
    switch (mode) {
    case 1:
        blend_ = BlendFunc::Alpha;
        alpha_ = static_cast<std::uint8_t>(amount);
        break;
    case 2:
        blend_ = BlendFunc::Additive;
        alpha_ = static_cast<std::uint8_t>(amount);
        break;
    case 11:
        blend_ = BlendFunc::Multiply;
        alpha_ = 255;
        break;
    default:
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
    eye_ = glm::vec3(glm::inverse(view)[3]);
    // The rows of the view matrix are the camera's axes in world space.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    clipRight_ = viewProjection_ * glm::vec4(right, 0.0f);
    clipUp_ = viewProjection_ * glm::vec4(up, 0.0f);
}

std::array<std::uint8_t, 4> GlRenderer::TintedColour(KitColor colour) const {
    const auto scaled = [](int channel, int tint) { return static_cast<std::uint8_t>((channel * tint + 127) / 255); };
    return {scaled(Channel(colour, 16), tint_[0]), scaled(Channel(colour, 8), tint_[1]),
            scaled(Channel(colour, 0), tint_[2]), alpha_};
}

void GlRenderer::ScreenQuad(const BatchState& state, float x1, float y1, float x2, float y2, glm::vec2 uv0,
                            glm::vec2 uv1, const std::array<std::uint8_t, 4>& colour) {
    BatchVertex* quad = BeginQuad(state);
    quad[0] = {PixelToClip(x1, y1), uv0, {colour[0], colour[1], colour[2], colour[3]}};
    quad[1] = {PixelToClip(x2, y1), {uv1.x, uv0.y}, {colour[0], colour[1], colour[2], colour[3]}};
    quad[2] = {PixelToClip(x1, y2), {uv0.x, uv1.y}, {colour[0], colour[1], colour[2], colour[3]}};
    quad[3] = {PixelToClip(x2, y2), uv1, {colour[0], colour[1], colour[2], colour[3]}};
}

void GlRenderer::FillPixels(int x1, int y1, int x2, int y2, const std::array<std::uint8_t, 4>& colour) {
    if (x1 >= x2 || y1 >= y2) {
        return;
    }
    ScreenQuad(PrimitiveState(), float(x1), float(y1), float(x2), float(y2), whiteUv_, whiteUv_, colour);
}

void GlRenderer::DrawRect(int x1, int y1, int x2, int y2, KitColor colour, bool filled) {
    const auto tinted = TintedColour(colour);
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
    const int width = std::max(thickness, 1);
    // Walked along the major axis (u) with Bresenham's error term; pixels
    // sharing one minor coordinate (v) form a run drawn as a single quad,
    // widened across the line to `width` pixels.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int du = std::abs(xMajor ? x2 - x1 : y2 - y1);
    const int dv = std::abs(xMajor ? y2 - y1 : x2 - x1);
    const int su = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
    const int sv = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const int across = -(width - 1) / 2;
    const auto emitRun = [&](int uFirst, int uLast, int v) {
        const int uLow = std::min(uFirst, uLast);
        const int uHigh = std::max(uFirst, uLast) + 1;
        if (xMajor) {
            FillPixels(uLow, v + across, uHigh, v + across + width, tinted);
        } else {
            FillPixels(v + across, uLow, v + across + width, uHigh, tinted);
        }
    };
    // The end point is excluded; a zero-length line still draws its start.
    const int pixels = std::max(du, 1);
    int u = xMajor ? x1 : y1;
    int v = xMajor ? y1 : x1;
    int runStart = u;
    int error = 2 * dv - du;
    for (int i = 1; i < pixels; ++i) {
        const int previousU = u;
        u += su;
        if (error > 0) {
            emitRun(runStart, previousU, v);
            v += sv;
            runStart = u;
            error -= 2 * du;
        }
        error += 2 * dv;
    }
    emitRun(runStart, u, v);
}

void GlRenderer::DrawCircle(int x, int y, int radius, KitColor colour, bool filled) {
    if (radius < 0) {
        return;
    }
    const auto tinted = TintedColour(colour);
    // Uncovered texels have alpha 0, which leaves the target as it was under
    // every blend mode (multiply folds them into white).
    if (const AtlasRect* mask = PlaceCircleMask(radius, filled)) {
        ScreenQuad(PrimitiveState(), float(x - radius), float(y - radius), float(x + radius + 1),
                   float(y + radius + 1), mask->uv0, mask->uv1, tinted);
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

void GlRenderer::DrawPixel(int x, int y, KitColor colour) { FillPixels(x, y, x + 1, y + 1, TintedColour(colour)); }

void GlRenderer::AddImage(int image, const ImageData& data) {
    if (image < 0 || data.width <= 0 || data.height <= 0) {
        return;
    }
    if (static_cast<std::size_t>(image) >= images_.size()) {
        images_.resize(static_cast<std::size_t>(image) + 1);
    }
    Image& slot = images_[static_cast<std::size_t>(image)];
    if (slot.texture == 0) {
        glGenTextures(1, &slot.texture);
    } else {
        // Pending quads may sample the texture being replaced.
        Flush();
    }
    slot.width = data.width;
    slot.height = data.height;
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

const Image* GlRenderer::FindImage(int image) const {
    if (image < 0 || static_cast<std::size_t>(image) >= images_.size() ||
        images_[static_cast<std::size_t>(image)].texture == 0) {
        return nullptr;
    }
    return &images_[static_cast<std::size_t>(image)];
}

void GlRenderer::DrawImage(int x, int y, int image, bool transparent) {
    const Image* found = FindImage(image);
    if (found == nullptr) {
        return;
    }
    const BatchState state{found->texture, bilinear_ ? linear_ : nearest_, blend_, false, transparent};
    ScreenQuad(state, float(x), float(y), float(x + found->width), float(y + found->height), {0.0f, 0.0f},
               {1.0f, 1.0f}, TintedColour(0xFFFFFF));
}

void GlRenderer::DrawTextPass(int x, int baseline, std::string_view utf8, const std::array<std::uint8_t, 4>& colour,
                              int pixelSize, bool antiAliased) {
    int pen = x;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Glyph* glyph = FontGlyph(NextCodepoint(utf8, pos), pixelSize, antiAliased);
        if (glyph == nullptr) {
            return;
        }
        if (glyph->width > 0 && glyph->height > 0) {
            if (const AtlasRect* rect = PlaceGlyph(*glyph)) {
                const int left = pen + glyph->left;
                const int top = baseline - glyph->top;
                ScreenQuad(PrimitiveState(), float(left), float(top), float(left + glyph->width),
                           float(top + glyph->height), rect->uv0, rect->uv1, colour);
            }
        }
        pen += glyph->advance;
    }
}

void GlRenderer::DrawText(int x, int y, std::string_view utf8, KitColor colour, KitColor edgeColour, int pixelSize,
                          int style) {
    const bool antiAliased = (style & 2) != 0;
    const int baseline = y + FontAscent(pixelSize);
    if ((style & 1) != 0) {
        const auto edge = TintedColour(edgeColour);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) {
                    DrawTextPass(x + dx, baseline + dy, utf8, edge, pixelSize, antiAliased);
                }
            }
        }
    }
    DrawTextPass(x, baseline, utf8, TintedColour(colour), pixelSize, antiAliased);
}

void GlRenderer::DrawBillboard(glm::vec3 position, float cx, float cy, float size, float angle, int image,
                               bool transparent, bool mirror) {
    const Image* found = FindImage(image);
    if (found == nullptr) {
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
    const glm::vec4 centre = viewProjection_ * glm::vec4(position, 1.0f);
    const auto corner = [&](float a, float b) {
        return centre + (a * c + b * s) * clipRight_ + (b * c - a * s) * clipUp_;
    };
    const float u0 = mirror ? 1.0f : 0.0f;
    const float u1 = 1.0f - u0;
    const auto colour = TintedColour(0xFFFFFF);
    const BatchState state{found->texture, bilinear_ ? linear_ : nearest_, blend_, depthTest_, transparent};
    BatchVertex* quad = BeginQuad(state);
    quad[0] = {corner(left, top), {u0, 0.0f}, {colour[0], colour[1], colour[2], colour[3]}};
    quad[1] = {corner(right, top), {u1, 0.0f}, {colour[0], colour[1], colour[2], colour[3]}};
    quad[2] = {corner(left, bottom), {u0, 1.0f}, {colour[0], colour[1], colour[2], colour[3]}};
    quad[3] = {corner(right, bottom), {u1, 1.0f}, {colour[0], colour[1], colour[2], colour[3]}};
}

void GlRenderer::AddModel(int model, const Mesh& mesh) {
    if (model < 0) {
        return;
    }
    if (static_cast<std::size_t>(model) >= models_.size()) {
        models_.resize(static_cast<std::size_t>(model) + 1);
    }
    Model& slot = models_[static_cast<std::size_t>(model)];
    if (slot.vao == 0) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vbo);
    }
    slot.vertexCount = static_cast<GLsizei>(mesh.vertices.size());
    glBindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const auto attribute = [](GLuint index, GLint components, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, colour));
    // diffuse, ambient and emission are adjacent floats, read as one vec3.
    static_assert(offsetof(MeshVertex, ambient) == offsetof(MeshVertex, diffuse) + sizeof(float));
    static_assert(offsetof(MeshVertex, emission) == offsetof(MeshVertex, ambient) + sizeof(float));
    attribute(3, 3, offsetof(MeshVertex, diffuse));
    glBindVertexArray(0);
}

void GlRenderer::DrawModel(int model, const glm::mat4& world) {
    if (model < 0 || static_cast<std::size_t>(model) >= models_.size() ||
        models_[static_cast<std::size_t>(model)].vertexCount == 0) {
        return;
    }
    const Model& found = models_[static_cast<std::size_t>(model)];
    // Batched quads drawn before the model must be under it in the picture.
    Flush();
    glUseProgram(modelProgram_);
    glUniformMatrix4fv(modelWorld_, 1, GL_FALSE, glm::value_ptr(world));
    glUniformMatrix4fv(modelViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(world));
    glUniformMatrix3fv(modelNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform3fv(modelEye_, 1, glm::value_ptr(eye_));
    glUniform3f(modelTint_, tint_[0] / 255.0f, tint_[1] / 255.0f, tint_[2] / 255.0f);
    glUniform1f(modelAlpha_, alpha_ / 255.0f);
    glUniform1i(modelMultiply_, blend_ == BlendFunc::Multiply);
    ApplyBlend(blend_);
    if (depthTest_) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(found.vao);
    glDrawArrays(GL_TRIANGLES, 0, found.vertexCount);
    ++frameDrawCalls_;
    glBindVertexArray(0);
}

void GlRenderer::Present() {
    Flush();
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    const PresentArea area = FitTarget(drawableWidth, drawableHeight, IntegerScaling());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (area.width > 0 && area.height > 0) {
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, area.left, area.bottom, area.left + area.width,
                          area.bottom + area.height, GL_COLOR_BUFFER_BIT, area.sharp ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    lastFrameDrawCalls_ = frameDrawCalls_;
    frameDrawCalls_ = 0;
}

std::vector<std::uint8_t> GlRenderer::ReadPixels() {
    Flush();
    constexpr std::size_t kRowBytes = kTargetWidth * 3;
    std::vector<std::uint8_t> pixels(kRowBytes * kTargetHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTargetWidth, kTargetHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads the bottom row first.
    for (int row = 0; row < kTargetHeight / 2; ++row) {
        const auto top = pixels.begin() + row * kRowBytes;
        std::swap_ranges(top, top + kRowBytes, pixels.begin() + (kTargetHeight - 1 - row) * kRowBytes);
    }
    return pixels;
}

}  // namespace

PresentArea FitTarget(int drawableWidth, int drawableHeight, bool integerScaling) {
    // The largest 4:3 area that fits, or its largest whole multiple.
    double scale = std::min(double(drawableWidth) / kTargetWidth, double(drawableHeight) / kTargetHeight);
    if (integerScaling && scale >= 1.0) {
        scale = std::floor(scale);
    }
    PresentArea area;
    area.width = static_cast<int>(std::lround(kTargetWidth * scale));
    area.height = static_cast<int>(std::lround(kTargetHeight * scale));
    area.left = (drawableWidth - area.width) / 2;
    area.bottom = (drawableHeight - area.height) / 2;
    area.sharp = area.width > 0 && area.width % kTargetWidth == 0 && area.height % kTargetHeight == 0 &&
                 area.width / kTargetWidth == area.height / kTargetHeight;
    return area;
}

std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window) {
    auto renderer = std::make_unique<GlRenderer>(window);
    if (!renderer->Create()) {
        return nullptr;
    }
    return renderer;
}

}  // namespace kit
