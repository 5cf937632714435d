#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// Everything the batches draw is premultiplied and blended with (ONE,
// ONE_MINUS_SRC_ALPHA): a vertex's alpha weight of 1 makes that alpha
// blending, 0 additive blending, so switching between the two never splits a
// batch. Multiply, (DST_COLOR, ZERO), has a program and a batch of its own.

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

// One model drawn in an instanced call. `blend` holds the alpha (amount /
// 255), the alpha weight and 1 for multiply.
struct ModelInstance {
    glm::mat4 world;
    glm::mat3 normalMatrix;
    glm::vec3 tint;
    glm::vec3 blend;
};
static_assert(sizeof(ModelInstance) == 31 * sizeof(float));

// Quads per draw call: 4 vertices each, so 16-bit indices reach them all.
constexpr int kMaxQuads = 2048;
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
constexpr int kMaxPoints = 4096;
constexpr int kMaxInstances = 1024;
// llvmpipe rasterises only what has been flushed, and only then frees what
// it kept for it: flushed every few thousand triangles or points, the
// rasteriser's threads work while the next ones are set up, and its memory
// stays small.
constexpr int kFlushPrimitives = 4096;
// Each stream buffer holds a few full batches before it is orphaned, so
// most flushes append without waiting for the GPU to finish the last one.
// Not more: orphaning hands the driver a fresh buffer whose pages fault in
// as they are written, and on llvmpipe a fresh 8 MB one every couple of
// hundred frames made those frames take 25-40 ms; at 1 MB the memory freed
// is used again.
constexpr GLsizeiptr kQuadStreamBytes = GLsizeiptr{4} * kMaxQuads * kVerticesPerQuad * sizeof(QuadVertex);
constexpr GLsizeiptr kPointStreamBytes = GLsizeiptr{4} * kMaxPoints * sizeof(PointVertex);
constexpr GLsizeiptr kInstanceStreamBytes = GLsizeiptr{8} * kMaxInstances * sizeof(ModelInstance);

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
// Slanted lines up to this long along either axis, and this thick, are one
// quad over a mask of their pixels in the atlas; longer ones take a quad
// per run of pixels. Both cover the same pixels.
constexpr int kMaxMaskLine = 64;
constexpr int kMaxMaskThickness = 8;
// Dilated glyphs, for outlines, are kept in the atlas under their glyph's
// id with this bit set; glyph ids never reach it.
constexpr std::uint32_t kDilatedGlyph = 0x80000000u;

// Images share one RGBA texture, each with a one-texel border repeating its
// edge, so that sampling near an edge, nearest or bilinear, reads what a
// texture of its own clamped to its edge would. Images that do not fit get
// a texture of their own.
constexpr int kImageAtlasSize = 512;

// Grey level of the ambient light, which the material's amb factor scales.
constexpr float kAmbientLight = 0.4f;

enum class BlendFunc { Alpha, Additive, Multiply };

// How a flush blends. Premultiplied serves alpha and additive draws alike;
// a batch of additive draws alone adds (dst + src, no multiply), one of
// opaque draws alone, whose alpha is 1 everywhere, replaces the target
// without reading it. All three give the same pixels for such batches.
enum class Blending { Premultiplied, Add, Replace, Multiply };
enum class Primitive { Quad, Point };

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

struct AtlasRect {
    glm::vec2 uv0;
    glm::vec2 uv1;
};

struct CircleMask {
    AtlasRect rect;
    // The square of pixels within this many of the centre, either way,
    // holds none of an outline's pixels: it need not be drawn.
    int hollow = -1;
};

// A slanted line's pixels as a mask, and a parallelogram that holds them
// all with sides along the line, far smaller than the mask's square for a
// thin line; pixel units from the line's start, y down.
struct LineMask {
    AtlasRect rect;
    glm::ivec2 origin;  // the mask's top-left texel
    // Top-left, top-right, bottom-left, bottom-right.
    std::array<glm::vec2, 4> corners;
};

// Texels, half-open: [left, right) x [top, bottom).
struct TexelBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct Image {
    GLuint texture = 0;
    AtlasRect rect;  // the image within its texture, border excluded
    int width = 0;
    int height = 0;
    // Every edge texel is black, so that sampling beyond the image reads
    // black: drawn additively or colour-keyed, such an image can be drawn
    // over any area around its non-black texels.
    bool blackBorder = false;
    bool anyInk = false;  // some texel is not black
    // Where nearest sampling reads a non-black texel; bilinear sampling
    // reaches half a texel further.
    TexelBox ink;
    // The smallest circle about the ink box's centre holding every non-black
    // texel, in texels: it bounds the ink however the image is turned.
    float inkRadius = 0.0f;
};

struct Model {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;
    bool opaqueMaterials = true;  // every material's alpha is 1
};

// A model draw waiting for the next flush: consecutive draws of one model
// in one state become one instanced call.
struct QueuedModel {
    int model = 0;
    bool depthTest = false;
    bool multiply = false;
    ModelInstance instance;
};

// Space for rectangles in a square texture, filled shelf by shelf.
class ShelfPacker {
public:
    ShelfPacker(int size, int padding) : size_(size), padding_(padding) {}

    void Reset(int firstX, int firstShelfHeight) {
        x_ = firstX;
        y_ = 0;
        shelfHeight_ = firstShelfHeight;
    }
    // The top-left corner of free space for a width x height rectangle, or
    // nothing when the texture is full.
    std::optional<glm::ivec2> Place(int width, int height) {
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

private:
    int size_;
    int padding_;
    int x_ = 0;
    int y_ = 0;
    int shelfHeight_ = 0;
};

// Appends data to a buffer object, orphaning its storage when it is full.
class StreamBuffer {
public:
    void Create(GLsizeiptr capacity) {
        capacity_ = capacity;
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
    }
    void Destroy() { glDeleteBuffers(1, &buffer_); }
    GLuint Buffer() const { return buffer_; }

    // The byte offset the data went to, a multiple of `bytes`' stride when
    // every append has that stride; -1 when the driver cannot map the buffer.
    GLsizeiptr Append(const void* data, GLsizeiptr bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        if (used_ + bytes > capacity_) {
            glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
            used_ = 0;
        }
        // Unsynchronised: this range has not been drawn from since the
        // buffer was last orphaned.
        void* target = glMapBufferRange(GL_ARRAY_BUFFER, used_, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (target == nullptr) {
            return -1;
        }
        std::memcpy(target, data, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        const GLsizeiptr offset = used_;
        used_ += bytes;
        return offset;
    }

private:
    GLuint buffer_ = 0;
    GLsizeiptr capacity_ = 0;
    GLsizeiptr used_ = 0;
};

const char* const kQuadVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aAlphaWeight;
out vec2 vUv;
out vec4 vColour;
flat out float vAlphaWeight;
void main() {
    gl_Position = aPosition;
    vUv = aUv;
    vColour = aColour;
    vAlphaWeight = aAlphaWeight;
}
)";

const char* const kPointVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUvOrigin;
layout(location = 2) in vec2 aUvPerS;
layout(location = 3) in vec2 aUvPerT;
layout(location = 4) in float aSide;
layout(location = 5) in vec4 aColour;
layout(location = 6) in vec4 aUvClamp;
layout(location = 7) in float aAlphaWeight;
flat out vec2 vUvOrigin;
flat out vec2 vUvPerS;
flat out vec2 vUvPerT;
flat out vec4 vUvClamp;
flat out vec4 vColour;
flat out float vAlphaWeight;
void main() {
    gl_Position = aPosition;
    gl_PointSize = aSide;
    vUvOrigin = aUvOrigin;
    vUvPerS = aUvPerS;
    vUvPerT = aUvPerT;
    vUvClamp = aUvClamp;
    vColour = aColour;
    vAlphaWeight = aAlphaWeight;
}
)";

// Where the two kinds of batch find their texel.
const char* const kQuadTexel = R"(
in vec2 vUv;
in vec4 vColour;
flat in float vAlphaWeight;
vec4 Texel() { return texture(uTexture, vUv); }
)";

const char* const kPointTexel = R"(
flat in vec2 vUvOrigin;
flat in vec2 vUvPerS;
flat in vec2 vUvPerT;
flat in vec4 vUvClamp;
flat in vec4 vColour;
flat in float vAlphaWeight;
vec4 Texel() {
    vec2 uv = vUvOrigin + gl_PointCoord.s * vUvPerS + gl_PointCoord.t * vUvPerT;
    return texture(uTexture, clamp(uv, vUvClamp.xy, vUvClamp.zw));
}
)";

// Built once for each combination of COLOUR_KEY and MULTIPLY: llvmpipe pays
// per pixel for a branch even on a uniform. Multiply blending is
// (DST_COLOR, ZERO), which ignores alpha, so coverage (glyph edges) is
// folded into the colour: no coverage multiplies by white.
const char* const kBatchFragmentShader = R"(
out vec4 fragColour;
void main() {
    vec4 texel = Texel();
#if COLOUR_KEY
    if (max(texel.r, max(texel.g, texel.b)) < 0.5 / 255.0) {
        discard;
    }
#endif
    vec4 colour = texel * vColour;
#if MULTIPLY
    fragColour = vec4(mix(vec3(1.0), colour.rgb, colour.a), 1.0);
#else
    fragColour = vec4(colour.rgb * colour.a, colour.a * vAlphaWeight);
#endif
}
)";

const char* const kModelVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec3 aMaterial;
layout(location = 4) in mat4 aWorld;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec3 aTint;
layout(location = 12) in vec3 aBlend;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
flat out vec4 vColour;
flat out vec3 vMaterial;
flat out vec3 vTint;
flat out vec3 vBlend;
void main() {
    vec4 world = aWorld * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vWorldPosition = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vColour = aColour;
    vMaterial = aMaterial;
    vTint = aTint;
    vBlend = aBlend;
}
)";

// Lit on both sides: the normal is turned to the side of the triangle the
// camera sees, judged from the triangle's own plane, so neither the winding
// of the faces nor the sign convention of the file's normals matters.
// Colour and material are flat: every corner of a triangle carries its
// face's material, and flat inputs cost the rasteriser less per triangle.
// vBlend: alpha, alpha weight, multiply.
const char* const kModelFragmentShader = R"(
uniform vec3 uEye;
uniform vec3 uToLight;
uniform float uAmbientLight;
in vec3 vWorldPosition;
in vec3 vNormal;
flat in vec4 vColour;
flat in vec3 vMaterial;
flat in vec3 vTint;
flat in vec3 vBlend;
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
    vec4 colour = vec4(lit * vTint, vColour.a * vBlend.x);
    fragColour = vBlend.z > 0.5 ? vec4(mix(vec3(1.0), colour.rgb, colour.a), 1.0)
                                : vec4(colour.rgb * colour.a, colour.a * vBlend.y);
}
)";

// `parts` are the #version line and any #defines, then the source.
GLuint CompileShader(GLenum type, std::initializer_list<const char*> parts, const char* name) {
    GLuint shader = glCreateShader(type);
    const std::vector<const char*> sources(parts);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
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

GLuint LinkProgram(GLuint vertex, GLuint fragment, const char* name) {
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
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

// Calls fill(x1, y1, x2, y2) for each run of a line's pixels, the pixel
// rectangles [x1, x2) x [y1, y2), disjoint. Walked along the major axis (u)
// with Bresenham's error term; pixels sharing one minor coordinate (v) form
// a run, widened across the line to `width` pixels. The end point is
// excluded; a zero-length line still draws its start. The runs depend only
// on the end points' difference.
template <typename Fill>
void ForEachLineRun(int x1, int y1, int x2, int y2, int width, Fill fill) {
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
            fill(uLow, v + across, uHigh, v + across + width);
        } else {
            fill(v + across, uLow, v + across + width, uHigh);
        }
    };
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

std::uint8_t Channel(KitColor colour, int shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFF); }

// Pixel coordinates of the 640x480 target (y down) to clip space, at the
// near plane: 2D drawing passes any depth test.
glm::vec4 PixelToClip(float x, float y) {
    return {x * (2.0f / kTargetWidth) - 1.0f, 1.0f - y * (2.0f / kTargetHeight), -1.0f, 1.0f};
}

// Where the image's texels are not black, and how they reach.
void MeasureInk(const ImageData& data, Image& image) {
    const auto black = [&](int x, int y) {
        const std::uint8_t* texel = &data.rgba[(static_cast<std::size_t>(y) * data.width + x) * 4];
        return texel[0] == 0 && texel[1] == 0 && texel[2] == 0;
    };
    image.blackBorder = true;
    int left = data.width;
    int top = data.height;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) {
            if (black(x, y)) {
                continue;
            }
            if (x == 0 || y == 0 || x == data.width - 1 || y == data.height - 1) {
                image.blackBorder = false;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    image.anyInk = right > left;
    if (!image.anyInk) {
        return;
    }
    image.ink = {float(left), float(top), float(right), float(bottom)};
    const float centreX = (left + right) / 2.0f;
    const float centreY = (top + bottom) / 2.0f;
    float farthest = 0.0f;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!black(x, y)) {
                // The texel's corner farthest from the centre.
                const float dx = std::max(std::abs(x - centreX), std::abs(x + 1 - centreX));
                const float dy = std::max(std::abs(y - centreY), std::abs(y + 1 - centreY));
                farthest = std::max(farthest, dx * dx + dy * dy);
            }
        }
    }
    image.inkRadius = std::sqrt(farthest);
}

// The coverage of a glyph's eight neighbours one pixel away, as its eight
// copies drawn under the text at full strength would leave it: one minus
// the product of what each lets through. One texel wider on every side.
void DilateCoverage(const Glyph& glyph, std::vector<std::uint8_t>& out) {
    const int width = glyph.width + 2;
    const int height = glyph.height + 2;
    out.assign(static_cast<std::size_t>(width) * height, 0);
    const auto coverage = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= glyph.width || y >= glyph.height) {
            return 0.0f;
        }
        return glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] / 255.0f;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float through = 1.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) {
                        // Texel (x, y) of the dilation is glyph pixel
                        // (x - 1, y - 1); the copy moved by (dx, dy) puts
                        // glyph pixel (x - 1 - dx, y - 1 - dy) there.
                        through *= 1.0f - coverage(x - 1 - dx, y - 1 - dy);
                    }
                }
            }
            out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(std::lround((1.0f - through) * 255.0f));
        }
    }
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
    using Colour = std::array<std::uint8_t, 4>;

    // Start a quad or a point in the batch under `state`, flushing first if
    // the pending draws need different GL state.
    // `solid`: the quad's texels are all white and fully covered, so that at
    // full strength it hides what is under it.
    QuadVertex* BeginQuad(const BatchState& state, bool depthTested, bool solid = false);
    PointVertex* BeginPoint(const BatchState& state, bool depthTested);
    void PrepareBatch(const BatchState& state, bool depthTested, bool solid, bool full);
    void Flush();
    void FlushBatch();
    void FlushModels();
    void CountDrawn(long primitives);

    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    void BindTexture(GLuint texture, GLuint sampler);
    void UseBlend(Blending blending);
    void UseDepth(bool test, bool write);

    BatchState PrimitiveState() const { return {atlas_, nearest_, Primitive::Quad, blend_ == BlendFunc::Multiply, false}; }
    BatchState ImageState(const Image& image, bool transparent, Primitive primitive) const {
        return {image.texture, bilinear_ ? linear_ : nearest_, primitive, blend_ == BlendFunc::Multiply, transparent};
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
    const Image* FindImage(int image) const;
    // Copies a coverage bitmap into free atlas space, emptying the atlas
    // first when it is full; nothing if the bitmap could never fit.
    std::optional<AtlasRect> UploadCoverage(int width, int height, const std::uint8_t* coverage);
    // Where the glyph (or its dilation, for outlines) sits in the atlas,
    // uploading it first if needed.
    const AtlasRect* PlaceGlyph(const Glyph& glyph, bool dilated);
    // The (2r+1)-texel square mask of a circle's pixels, centred on its
    // middle texel, uploading it first if needed; nullptr beyond
    // kMaxMaskRadius.
    const CircleMask* PlaceCircleMask(int radius, bool filled);
    // The mask of a line's pixels from (0, 0) to (dx, dy), uploading it
    // first if needed; nullptr beyond kMaxMaskLine and kMaxMaskThickness.
    const LineMask* PlaceLineMask(int dx, int dy, int thickness);
    void ResetAtlas();
    void DrawTextPass(int x, int baseline, std::string_view utf8, const Colour& colour, int pixelSize,
                      bool antiAliased, bool dilated);
    // A billboard as a point sprite; false when it must be a quad.
    bool BillboardPoint(const glm::vec4& centre, const Image& image, float cx, float cy, float size, float angle,
                        bool transparent, bool mirror, const Colour& colour, bool depthTested);

    SDL_Window* window_;

    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;

    // [primitive][colour key][multiply]
    GLuint batchPrograms_[2][2][2] = {};
    GLuint quadVao_ = 0;
    GLuint pointVao_ = 0;
    StreamBuffer quadStream_;
    StreamBuffer pointStream_;
    StreamBuffer instanceStream_;
    GLuint quadIndices_ = 0;
    std::vector<QuadVertex> quads_;
    std::vector<PointVertex> points_;
    BatchState batchState_;
    bool batchDepthTest_ = false;
    bool batchAddsOnly_ = true;
    bool batchReplacesOnly_ = true;
    std::vector<QueuedModel> queuedModels_;
    std::vector<ModelInstance> instances_;

    GLuint modelProgram_ = 0;
    GLint modelViewProjection_ = -1;
    GLint modelEye_ = -1;
    // The model program's view uniforms lag SetView until models are drawn.
    bool modelViewStale_ = true;

    // GL state as last set, so that nothing is set twice.
    GLuint currentProgram_ = 0;
    GLuint currentVao_ = 0;
    GLuint currentTexture_ = 0;
    GLuint currentSampler_ = 0;
    Blending blending_ = Blending::Premultiplied;
    bool depthTestOn_ = false;
    bool depthWriteOn_ = false;

    GLuint nearest_ = 0;
    GLuint linear_ = 0;
    GLuint atlas_ = 0;
    ShelfPacker atlasSpace_{kAtlasSize, kGlyphPadding};
    std::unordered_map<std::uint32_t, AtlasRect> atlasGlyphs_;
    // [filled][radius]; emptied with the atlas, like the glyphs.
    std::array<std::array<std::optional<CircleMask>, kMaxMaskRadius + 1>, 2> circleMasks_{};
    std::unordered_map<std::uint32_t, LineMask> lineMasks_;
    std::vector<std::uint8_t> maskPixels_;  // scratch for building one mask
    glm::vec2 whiteUv_{0.0f};

    GLuint imageAtlas_ = 0;
    ShelfPacker imageSpace_{kImageAtlasSize, 0};
    std::vector<std::uint8_t> imagePixels_;  // scratch: an image with its border
    std::vector<Image> images_;
    std::vector<Model> models_;
    GLint maxPointSide_ = 1;

    BlendFunc blend_ = BlendFunc::Alpha;
    std::uint8_t alpha_ = 255;
    int tint_[3] = {255, 255, 255};
    bool depthTest_ = false;
    bool bilinear_ = false;
    // Whether a model has written depth since the last clear: until one
    // has, the depth buffer is all far plane and testing against it passes.
    bool depthWritten_ = true;

    glm::mat4 viewProjection_{1.0f};
    glm::vec3 eye_{0.0f};
    // Projection*view applied to the camera's right and up axes (w = 0):
    // a billboard corner is its centre's clip position plus multiples of
    // these, so each billboard costs one matrix-vector product.
    glm::vec4 clipRight_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 clipUp_{0.0f, 1.0f, 0.0f, 0.0f};
    // Pixels per world unit across a billboard one unit of w away, when the
    // projection keeps billboards square and upright on the screen, as
    // point sprites are; 0 otherwise.
    float pixelsPerUnit_ = 0.0f;

    int frameDrawCalls_ = 0;
    int lastFrameDrawCalls_ = 0;
    // Triangles and points drawn since the last glFlush.
    long primitivesSinceFlush_ = 0;
};

GlRenderer::~GlRenderer() {
    for (const Image& image : images_) {
        if (image.texture != imageAtlas_) {
            glDeleteTextures(1, &image.texture);
        }
    }
    for (const Model& model : models_) {
        glDeleteBuffers(1, &model.vertices);
        glDeleteBuffers(1, &model.indices);
        glDeleteVertexArrays(1, &model.vao);
    }
    glDeleteTextures(1, &imageAtlas_);
    glDeleteTextures(1, &atlas_);
    glDeleteSamplers(1, &nearest_);
    glDeleteSamplers(1, &linear_);
    quadStream_.Destroy();
    pointStream_.Destroy();
    instanceStream_.Destroy();
    glDeleteBuffers(1, &quadIndices_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteVertexArrays(1, &pointVao_);
    for (const auto& byKey : batchPrograms_) {
        for (const auto& programs : byKey) {
            for (GLuint program : programs) {
                glDeleteProgram(program);
            }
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

    for (int primitive = 0; primitive < 2; ++primitive) {
        const bool points = primitive == static_cast<int>(Primitive::Point);
        for (int colourKey = 0; colourKey < 2; ++colourKey) {
            for (int multiply = 0; multiply < 2; ++multiply) {
                char header[128];
                std::snprintf(header, sizeof header,
                              "#version 330 core\n#define COLOUR_KEY %d\n#define MULTIPLY %d\n"
                              "uniform sampler2D uTexture;\n",
                              colourKey, multiply);
                const char* const name = points ? "point sprite" : "sprite";
                GLuint program = LinkProgram(
                    CompileShader(GL_VERTEX_SHADER, {header, points ? kPointVertexShader : kQuadVertexShader}, name),
                    CompileShader(GL_FRAGMENT_SHADER,
                                  {header, points ? kPointTexel : kQuadTexel, kBatchFragmentShader}, name),
                    name);
                if (program == 0) {
                    return false;
                }
                batchPrograms_[primitive][colourKey][multiply] = program;
                glUseProgram(program);
                glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
            }
        }
    }
    const char* const modelHeader = "#version 330 core\n";
    modelProgram_ = LinkProgram(CompileShader(GL_VERTEX_SHADER, {modelHeader, kModelVertexShader}, "model"),
                                CompileShader(GL_FRAGMENT_SHADER, {modelHeader, kModelFragmentShader}, "model"),
                                "model");
    if (modelProgram_ == 0) {
        return false;
    }
    glUseProgram(modelProgram_);
    modelViewProjection_ = glGetUniformLocation(modelProgram_, "uViewProjection");
    modelEye_ = glGetUniformLocation(modelProgram_, "uEye");
    // The light travels along (0.3, -0.8, 0.5): from above, a little from
    // the left and from behind a chase camera looking along +z.
    const glm::vec3 toLight = -glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
    glUniform3fv(glGetUniformLocation(modelProgram_, "uToLight"), 1, glm::value_ptr(toLight));
    glUniform1f(glGetUniformLocation(modelProgram_, "uAmbientLight"), kAmbientLight);
    currentProgram_ = modelProgram_;

    quadStream_.Create(kQuadStreamBytes);
    pointStream_.Create(kPointStreamBytes);
    instanceStream_.Create(kInstanceStreamBytes);

    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadStream_.Buffer());
    const auto quadAttribute = [](GLuint index, GLint components, GLenum type, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                              sizeof(QuadVertex), reinterpret_cast<const void*>(offset));
    };
    quadAttribute(0, 4, GL_FLOAT, offsetof(QuadVertex, position));
    quadAttribute(1, 2, GL_FLOAT, offsetof(QuadVertex, uv));
    quadAttribute(2, 4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, colour));
    quadAttribute(3, 1, GL_UNSIGNED_BYTE, offsetof(QuadVertex, alphaWeight));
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

    glGenVertexArrays(1, &pointVao_);
    glBindVertexArray(pointVao_);
    glBindBuffer(GL_ARRAY_BUFFER, pointStream_.Buffer());
    const auto pointAttribute = [](GLuint index, GLint components, GLenum type, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                              sizeof(PointVertex), reinterpret_cast<const void*>(offset));
    };
    pointAttribute(0, 4, GL_FLOAT, offsetof(PointVertex, position));
    pointAttribute(1, 2, GL_FLOAT, offsetof(PointVertex, uvOrigin));
    pointAttribute(2, 2, GL_FLOAT, offsetof(PointVertex, uvPerS));
    pointAttribute(3, 2, GL_FLOAT, offsetof(PointVertex, uvPerT));
    pointAttribute(4, 1, GL_FLOAT, offsetof(PointVertex, side));
    pointAttribute(5, 4, GL_UNSIGNED_BYTE, offsetof(PointVertex, colour));
    pointAttribute(6, 4, GL_FLOAT, offsetof(PointVertex, uvClamp));
    pointAttribute(7, 1, GL_UNSIGNED_BYTE, offsetof(PointVertex, alphaWeight));
    glBindVertexArray(0);
    currentVao_ = 0;
    quads_.reserve(static_cast<std::size_t>(kMaxQuads) * kVerticesPerQuad);
    points_.reserve(kMaxPoints);
    queuedModels_.reserve(kMaxInstances);
    instances_.reserve(kMaxInstances);

    GLfloat pointSides[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSides);
    maxPointSide_ = static_cast<GLint>(pointSides[1]);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);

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
    lineMasks_.reserve(256);
    maskPixels_.reserve(static_cast<std::size_t>(2 * kMaxMaskRadius + 1) * (2 * kMaxMaskRadius + 1));
    ResetAtlas();

    glGenTextures(1, &imageAtlas_);
    glBindTexture(GL_TEXTURE_2D, imageAtlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kImageAtlasSize, kImageAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    imageSpace_.Reset(0, 0);
    currentTexture_ = imageAtlas_;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kTargetWidth, kTargetHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blending_ = Blending::Premultiplied;
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    depthTestOn_ = false;
    glDepthMask(GL_FALSE);
    depthWriteOn_ = false;
    glDisable(GL_CULL_FACE);
    batchState_ = PrimitiveState();
    Clear();
    return true;
}

void GlRenderer::UseProgram(GLuint program) {
    if (program != currentProgram_) {
        glUseProgram(program);
        currentProgram_ = program;
    }
}

void GlRenderer::BindVertexArray(GLuint vao) {
    if (vao != currentVao_) {
        glBindVertexArray(vao);
        currentVao_ = vao;
    }
}

void GlRenderer::BindTexture(GLuint texture, GLuint sampler) {
    if (texture != currentTexture_) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        currentTexture_ = texture;
    }
    if (sampler != currentSampler_) {
        glBindSampler(0, sampler);
        currentSampler_ = sampler;
    }
}

void GlRenderer::UseBlend(Blending blending) {
    if (blending == blending_) {
        return;
    }
    if (blending == Blending::Replace) {
        glDisable(GL_BLEND);
    } else if (blending_ == Blending::Replace) {
        glEnable(GL_BLEND);
    }
    switch (blending) {
    case Blending::Premultiplied:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case Blending::Add:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case Blending::Multiply:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case Blending::Replace:
        break;
    }
    blending_ = blending;
}

void GlRenderer::UseDepth(bool test, bool write) {
    if (test != depthTestOn_) {
        if (test) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        depthTestOn_ = test;
    }
    if (write != depthWriteOn_) {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        depthWriteOn_ = write;
    }
}

void GlRenderer::ResetAtlas() {
    atlasGlyphs_.clear();
    lineMasks_.clear();
    for (auto& masks : circleMasks_) {
        masks.fill(std::nullopt);
    }
    atlasSpace_.Reset(kWhiteBlock + kGlyphPadding, kWhiteBlock);
}

std::optional<AtlasRect> GlRenderer::UploadCoverage(int width, int height, const std::uint8_t* coverage) {
    // Glyphs are at most about 100 pixels square and masks 129; the bound
    // guarantees that one fits beside the white block in an emptied atlas.
    if (width > kAtlasSize / 2 || height > kAtlasSize / 2) {
        return std::nullopt;
    }
    std::optional<glm::ivec2> at = atlasSpace_.Place(width, height);
    if (!at) {
        // Quads already batched point at glyphs and masks about to be
        // overwritten.
        Flush();
        ResetAtlas();
        at = atlasSpace_.Place(width, height);
        if (!at) {
            return std::nullopt;
        }
    }
    // Pending quads read other texels of the atlas, which this leaves as
    // they are.
    glBindTexture(GL_TEXTURE_2D, atlas_);
    currentTexture_ = atlas_;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, width, height, GL_RED, GL_UNSIGNED_BYTE, coverage);
    // Texel edges: a quad on whole pixels then samples texel centres, one
    // texel per pixel under nearest sampling.
    return AtlasRect{glm::vec2(*at) / float(kAtlasSize), glm::vec2(at->x + width, at->y + height) / float(kAtlasSize)};
}

const AtlasRect* GlRenderer::PlaceGlyph(const Glyph& glyph, bool dilated) {
    const std::uint32_t key = dilated ? glyph.id | kDilatedGlyph : glyph.id;
    if (auto found = atlasGlyphs_.find(key); found != atlasGlyphs_.end()) {
        return &found->second;
    }
    std::optional<AtlasRect> rect;
    if (dilated) {
        DilateCoverage(glyph, maskPixels_);
        rect = UploadCoverage(glyph.width + 2, glyph.height + 2, maskPixels_.data());
    } else {
        rect = UploadCoverage(glyph.width, glyph.height, glyph.coverage.data());
    }
    if (!rect) {
        return nullptr;
    }
    return &atlasGlyphs_.emplace(key, *rect).first->second;
}

const CircleMask* GlRenderer::PlaceCircleMask(int radius, bool filled) {
    if (radius > kMaxMaskRadius) {
        return nullptr;
    }
    std::optional<CircleMask>& mask = circleMasks_[filled ? 1 : 0][static_cast<std::size_t>(radius)];
    if (!mask) {
        const int side = 2 * radius + 1;
        maskPixels_.assign(static_cast<std::size_t>(side) * side, 0);
        const auto texel = [&](int dx, int dy) {
            return maskPixels_.begin() + (radius + dy) * side + (radius + dx);
        };
        int hollow = -1;
        if (filled) {
            ForEachFilledRow(radius, [&](int dy, int half) { std::fill(texel(-half, dy), texel(half, dy) + 1, 255); });
        } else {
            hollow = radius;
            ForEachOutlinePixel(radius, [&](int dx, int dy) {
                *texel(dx, dy) = 255;
                hollow = std::min(hollow, std::max(std::abs(dx), std::abs(dy)) - 1);
            });
        }
        // The upload may empty the atlas and with it every mask, this one
        // included: it is stored only after.
        if (const std::optional<AtlasRect> rect = UploadCoverage(side, side, maskPixels_.data())) {
            mask = CircleMask{*rect, hollow};
        }
    }
    return mask ? &*mask : nullptr;
}

const LineMask* GlRenderer::PlaceLineMask(int dx, int dy, int thickness) {
    if (std::abs(dx) > kMaxMaskLine || std::abs(dy) > kMaxMaskLine || thickness > kMaxMaskThickness) {
        return nullptr;
    }
    const std::uint32_t key = static_cast<std::uint32_t>(dx + kMaxMaskLine) << 16 |
                              static_cast<std::uint32_t>(dy + kMaxMaskLine) << 8 |
                              static_cast<std::uint32_t>(thickness);
    if (auto found = lineMasks_.find(key); found != lineMasks_.end()) {
        return &found->second;
    }
    // Along the major axis u, across it v (x and y for a line closer to
    // horizontal). Every run's rectangle lies between the lines
    // v = slope * u + low and v = slope * u + high, and between the first
    // and last run along u.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const float slope = xMajor ? float(dy) / float(dx) : float(dx) / float(dy);
    float uFirst = INFINITY;
    float uLast = -INFINITY;
    float low = INFINITY;
    float high = -INFINITY;
    ForEachLineRun(0, 0, dx, dy, thickness, [&](int x1, int y1, int x2, int y2) {
        const float u1 = float(xMajor ? x1 : y1);
        const float u2 = float(xMajor ? x2 : y2);
        const float v1 = float(xMajor ? y1 : x1);
        const float v2 = float(xMajor ? y2 : x2);
        uFirst = std::min(uFirst, u1);
        uLast = std::max(uLast, u2);
        low = std::min({low, v1 - slope * u1, v1 - slope * u2});
        high = std::max({high, v2 - slope * u1, v2 - slope * u2});
    });
    const auto at = [&](float u, float v) { return xMajor ? glm::vec2(u, v) : glm::vec2(v, u); };
    const glm::vec2 firstLow = at(uFirst, slope * uFirst + low);
    const glm::vec2 firstHigh = at(uFirst, slope * uFirst + high);
    const glm::vec2 lastLow = at(uLast, slope * uLast + low);
    const glm::vec2 lastHigh = at(uLast, slope * uLast + high);
    LineMask mask;
    if (xMajor) {
        mask.corners = {firstLow, lastLow, firstHigh, lastHigh};
    } else {
        mask.corners = {firstLow, firstHigh, lastLow, lastHigh};
    }
    // The mask covers the parallelogram, so that no part of it samples the
    // atlas's other entries.
    glm::vec2 cornerLow(INFINITY);
    glm::vec2 cornerHigh(-INFINITY);
    for (const glm::vec2& corner : mask.corners) {
        cornerLow = glm::min(cornerLow, corner);
        cornerHigh = glm::max(cornerHigh, corner);
    }
    mask.origin = glm::ivec2(glm::floor(cornerLow));
    const glm::ivec2 size = glm::ivec2(glm::ceil(cornerHigh)) - mask.origin;
    maskPixels_.assign(static_cast<std::size_t>(size.x) * size.y, 0);
    ForEachLineRun(0, 0, dx, dy, thickness, [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y < y2; ++y) {
            const auto row = maskPixels_.begin() + (y - mask.origin.y) * size.x;
            std::fill(row + (x1 - mask.origin.x), row + (x2 - mask.origin.x), 255);
        }
    });
    const std::optional<AtlasRect> rect = UploadCoverage(size.x, size.y, maskPixels_.data());
    if (!rect) {
        return nullptr;
    }
    mask.rect = *rect;
    return &lineMasks_.emplace(key, mask).first->second;
}

void GlRenderer::PrepareBatch(const BatchState& state, bool depthTested, bool solid, bool full) {
    if (!queuedModels_.empty()) {
        FlushModels();
    }
    const bool pending = !quads_.empty() || !points_.empty();
    if (pending && (state != batchState_ || full)) {
        FlushBatch();
    }
    batchState_ = state;
    batchDepthTest_ = batchDepthTest_ || depthTested;
    batchAddsOnly_ = batchAddsOnly_ && blend_ == BlendFunc::Additive;
    batchReplacesOnly_ = batchReplacesOnly_ && solid && blend_ == BlendFunc::Alpha && alpha_ == 255;
}

QuadVertex* GlRenderer::BeginQuad(const BatchState& state, bool depthTested, bool solid) {
    PrepareBatch(state, depthTested, solid, quads_.size() == std::size_t{kMaxQuads} * kVerticesPerQuad);
    const std::size_t first = quads_.size();
    quads_.resize(first + kVerticesPerQuad);
    return quads_.data() + first;
}

PointVertex* GlRenderer::BeginPoint(const BatchState& state, bool depthTested) {
    PrepareBatch(state, depthTested, false, points_.size() == std::size_t{kMaxPoints});
    points_.emplace_back();
    return &points_.back();
}

void GlRenderer::Flush() {
    FlushBatch();
    FlushModels();
}

void GlRenderer::CountDrawn(long primitives) {
    ++frameDrawCalls_;
    primitivesSinceFlush_ += primitives;
    if (primitivesSinceFlush_ >= kFlushPrimitives) {
        glFlush();
        primitivesSinceFlush_ = 0;
    }
}

void GlRenderer::FlushBatch() {
    if (quads_.empty() && points_.empty()) {
        return;
    }
    const bool points = batchState_.primitive == Primitive::Point;
    GLsizeiptr offset = -1;
    if (points) {
        offset = pointStream_.Append(points_.data(), static_cast<GLsizeiptr>(points_.size() * sizeof(PointVertex)));
    } else {
        offset = quadStream_.Append(quads_.data(), static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex)));
    }
    if (offset >= 0) {
        UseProgram(batchPrograms_[points ? 1 : 0][batchState_.colourKey][batchState_.multiply]);
        BindTexture(batchState_.texture, batchState_.sampler);
        if (batchState_.multiply) {
            UseBlend(Blending::Multiply);
        } else if (batchAddsOnly_) {
            UseBlend(Blending::Add);
        } else if (batchReplacesOnly_) {
            UseBlend(Blending::Replace);
        } else {
            UseBlend(Blending::Premultiplied);
        }
        UseDepth(batchDepthTest_, false);
        if (points) {
            BindVertexArray(pointVao_);
            glDrawArrays(GL_POINTS, static_cast<GLint>(offset / GLsizeiptr{sizeof(PointVertex)}),
                         static_cast<GLsizei>(points_.size()));
        } else {
            BindVertexArray(quadVao_);
            glDrawElementsBaseVertex(GL_TRIANGLES,
                                     static_cast<GLsizei>(quads_.size() / kVerticesPerQuad * kIndicesPerQuad),
                                     GL_UNSIGNED_SHORT, nullptr,
                                     static_cast<GLint>(offset / GLsizeiptr{sizeof(QuadVertex)}));
        }
        CountDrawn(points ? static_cast<long>(points_.size()) : static_cast<long>(quads_.size() / 2));
    }
    quads_.clear();
    points_.clear();
    batchDepthTest_ = false;
    batchAddsOnly_ = true;
    batchReplacesOnly_ = true;
}

void GlRenderer::FlushModels() {
    if (queuedModels_.empty()) {
        return;
    }
    UseProgram(modelProgram_);
    if (modelViewStale_) {
        glUniformMatrix4fv(modelViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection_));
        glUniform3fv(modelEye_, 1, glm::value_ptr(eye_));
        modelViewStale_ = false;
    }
    // Consecutive draws of one model in one state, in their order: one
    // instanced call draws its instances' triangles in the same order as
    // separate calls would.
    for (std::size_t first = 0; first < queuedModels_.size();) {
        const QueuedModel& run = queuedModels_[first];
        const Model& model = models_[static_cast<std::size_t>(run.model)];
        instances_.clear();
        bool addsOnly = true;
        bool replacesOnly = model.opaqueMaterials;
        std::size_t end = first;
        while (end < queuedModels_.size() && queuedModels_[end].model == run.model &&
               queuedModels_[end].depthTest == run.depthTest && queuedModels_[end].multiply == run.multiply) {
            const glm::vec3 blend = queuedModels_[end].instance.blend;
            addsOnly = addsOnly && blend.y == 0.0f;
            replacesOnly = replacesOnly && blend.x == 1.0f && blend.y == 1.0f;
            instances_.push_back(queuedModels_[end].instance);
            ++end;
        }
        const GLsizeiptr offset = instanceStream_.Append(
            instances_.data(), static_cast<GLsizeiptr>(instances_.size() * sizeof(ModelInstance)));
        if (offset >= 0) {
            BindVertexArray(model.vao);
            // The instance attributes of the model's vertex array point at
            // this run's instances.
            glBindBuffer(GL_ARRAY_BUFFER, instanceStream_.Buffer());
            const auto instanceAttribute = [&](GLuint index, std::size_t at) {
                glVertexAttribPointer(index, index >= 4 && index < 8 ? 4 : 3, GL_FLOAT, GL_FALSE,
                                      sizeof(ModelInstance), reinterpret_cast<const void*>(offset + at));
            };
            for (GLuint column = 0; column < 4; ++column) {
                instanceAttribute(4 + column, offsetof(ModelInstance, world) + column * sizeof(glm::vec4));
            }
            for (GLuint column = 0; column < 3; ++column) {
                instanceAttribute(8 + column, offsetof(ModelInstance, normalMatrix) + column * sizeof(glm::vec3));
            }
            instanceAttribute(11, offsetof(ModelInstance, tint));
            instanceAttribute(12, offsetof(ModelInstance, blend));
            if (run.multiply) {
                UseBlend(Blending::Multiply);
            } else if (addsOnly) {
                UseBlend(Blending::Add);
            } else if (replacesOnly) {
                UseBlend(Blending::Replace);
            } else {
                UseBlend(Blending::Premultiplied);
            }
            // Without the depth test GL writes no depth either.
            UseDepth(run.depthTest, true);
            glDrawElementsInstanced(GL_TRIANGLES, model.indexCount, model.indexType, nullptr,
                                    static_cast<GLsizei>(instances_.size()));
            CountDrawn(static_cast<long>(model.indexCount / 3) * static_cast<long>(instances_.size()));
        }
        first = end;
    }
    queuedModels_.clear();
}

void GlRenderer::Clear() {
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (depthWritten_) {
        UseDepth(depthTestOn_, true);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        depthWritten_ = false;
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlRenderer::SetBlend(int mode, int amount) {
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
    // Models already queued are drawn with the view they were given under.
    FlushModels();
    viewProjection_ = projection * view;
    eye_ = glm::vec3(glm::inverse(view)[3]);
    modelViewStale_ = true;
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
    ScreenQuad(PrimitiveState(), float(x1), float(y1), float(x2), float(y2), whiteUv_, whiteUv_, colour, true);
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
        if (const LineMask* mask = PlaceLineMask(x2 - x1, y2 - y1, width)) {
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
    if (const CircleMask* mask = PlaceCircleMask(radius, filled)) {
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

void GlRenderer::AddImage(int image, const ImageData& data) {
    if (image < 0 || data.width <= 0 || data.height <= 0) {
        return;
    }
    if (static_cast<std::size_t>(image) >= images_.size()) {
        images_.resize(static_cast<std::size_t>(image) + 1);
    }
    Image& slot = images_[static_cast<std::size_t>(image)];
    if (slot.texture != 0 && slot.texture != imageAtlas_) {
        // Pending quads may sample the texture being replaced.
        Flush();
        glDeleteTextures(1, &slot.texture);
    }
    slot = Image{};
    slot.width = data.width;
    slot.height = data.height;
    MeasureInk(data, slot);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Replaced in the atlas, an image takes new space: draws still pending
    // keep reading the old.
    if (const std::optional<glm::ivec2> at = imageSpace_.Place(data.width + 2, data.height + 2)) {
        const int width = data.width + 2;
        const int height = data.height + 2;
        imagePixels_.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const int from = std::clamp(y - 1, 0, data.height - 1);
            for (int x = 0; x < width; ++x) {
                const int column = std::clamp(x - 1, 0, data.width - 1);
                std::memcpy(&imagePixels_[(static_cast<std::size_t>(y) * width + x) * 4],
                            &data.rgba[(static_cast<std::size_t>(from) * data.width + column) * 4], 4);
            }
        }
        glBindTexture(GL_TEXTURE_2D, imageAtlas_);
        currentTexture_ = imageAtlas_;
        glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        imagePixels_.data());
        slot.texture = imageAtlas_;
        slot.rect = {glm::vec2(at->x + 1, at->y + 1) / float(kImageAtlasSize),
                     glm::vec2(at->x + 1 + data.width, at->y + 1 + data.height) / float(kImageAtlasSize)};
        return;
    }
    glGenTextures(1, &slot.texture);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    currentTexture_ = slot.texture;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    slot.rect = {glm::vec2(0.0f), glm::vec2(1.0f)};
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
            if (const AtlasRect* rect = PlaceGlyph(*glyph, dilated)) {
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
    if (pixelsPerUnit_ <= 0.0f || !image.blackBorder || !blackAddsNothing) {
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
    const double inkLeft = std::max(0.0, image.ink.left - reach);
    const double inkRight = std::min(double(image.width), image.ink.right + reach);
    const double inkTop = std::max(0.0, image.ink.top - reach);
    const double inkBottom = std::min(double(image.height), image.ink.bottom + reach);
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
    const double radius = (image.inkRadius + reach * std::sqrt(2.0)) * texel;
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
    if (side > maxPointSide_) {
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
    const Image* found = FindImage(image);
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
    if (!found->anyInk && (transparent || blend_ == BlendFunc::Additive)) {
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
    if (static_cast<std::size_t>(model) >= models_.size()) {
        models_.resize(static_cast<std::size_t>(model) + 1);
    }
    Model& slot = models_[static_cast<std::size_t>(model)];
    if (slot.vao == 0) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vertices);
        glGenBuffers(1, &slot.indices);
    }
    // Corners shared by several triangles are stored once and indexed, so
    // the vertex shader runs once for each.
    struct Key {
        const MeshVertex* vertex;
        bool operator==(const Key& other) const {
            return std::memcmp(vertex, other.vertex, sizeof(MeshVertex)) == 0;
        }
    };
    struct Hash {
        std::size_t operator()(const Key& key) const {
            const auto* bytes = reinterpret_cast<const unsigned char*>(key.vertex);
            std::size_t hash = 14695981039346656037ull;
            for (std::size_t i = 0; i < sizeof(MeshVertex); ++i) {
                hash = (hash ^ bytes[i]) * 1099511628211ull;
            }
            return hash;
        }
    };
    static_assert(sizeof(MeshVertex) == 13 * sizeof(float), "no padding for memcmp to read");
    std::unordered_map<Key, std::uint32_t, Hash> indexOf;
    indexOf.reserve(mesh.vertices.size());
    std::vector<MeshVertex> unique;
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.vertices.size());
    for (const MeshVertex& vertex : mesh.vertices) {
        const auto [found, added] = indexOf.emplace(Key{&vertex}, static_cast<std::uint32_t>(unique.size()));
        if (added) {
            unique.push_back(vertex);
        }
        indices.push_back(found->second);
    }
    slot.indexCount = static_cast<GLsizei>(indices.size());
    slot.opaqueMaterials = std::all_of(unique.begin(), unique.end(),
                                       [](const MeshVertex& vertex) { return vertex.colour[3] >= 1.0f; });
    BindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(MeshVertex)), unique.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indices);
    if (unique.size() <= 0x10000) {
        const std::vector<std::uint16_t> shortIndices(indices.begin(), indices.end());
        slot.indexType = GL_UNSIGNED_SHORT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                     shortIndices.data(), GL_STATIC_DRAW);
    } else {
        slot.indexType = GL_UNSIGNED_INT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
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
    // One per instance, from the instance stream at draw time: the world
    // matrix's four columns, the normal matrix's three, tint, blend.
    for (GLuint index = 4; index <= 12; ++index) {
        glEnableVertexAttribArray(index);
        glVertexAttribDivisor(index, 1);
    }
}

void GlRenderer::DrawModel(int model, const glm::mat4& world) {
    if (model < 0 || static_cast<std::size_t>(model) >= models_.size() ||
        models_[static_cast<std::size_t>(model)].indexCount == 0) {
        return;
    }
    // Batched quads drawn before the model must be under it in the picture.
    FlushBatch();
    if (queuedModels_.size() == std::size_t{kMaxInstances}) {
        FlushModels();
    }
    QueuedModel& queued = queuedModels_.emplace_back();
    queued.model = model;
    queued.depthTest = depthTest_;
    queued.multiply = blend_ == BlendFunc::Multiply;
    queued.instance.world = world;
    queued.instance.normalMatrix = glm::inverseTranspose(glm::mat3(world));
    queued.instance.tint = glm::vec3(tint_[0], tint_[1], tint_[2]) / 255.0f;
    queued.instance.blend = {alpha_ / 255.0f, AlphaWeight() / 255.0f, queued.multiply ? 1.0f : 0.0f};
    depthWritten_ = depthWritten_ || depthTest_;
}

void GlRenderer::Present() {
    Flush();
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    const PresentArea area = FitTarget(drawableWidth, drawableHeight, IntegerScaling());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // The bars around the picture; none when it fills the window.
    if (area.left > 0 || area.bottom > 0 || area.width < drawableWidth || area.height < drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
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
