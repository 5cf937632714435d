#include "platform/gl_programs.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace kit {
namespace {

// The shading language, chosen here alone: every shader starts with this
// line, and a driver that refuses a shader is said to lack this language.
// The sources below keep to what GLSL 3.30 and GLSL ES 3.00 both have; ES
// has no default precision for a fragment shader's floats, and a sprite's
// coordinates in the 1024-texel atlas need more than mediump's 11 bits.
constexpr const char* kShaderVersion =
    kOpenGlEs ? "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n" : "#version 330 core\n";
constexpr const char* kShaderLanguage = kOpenGlEs ? "GLSL ES 3.00" : "GLSL 3.30";

// Grey level of the ambient light, which the material's amb factor scales.
constexpr float kAmbientLight = 0.4f;

// Attribute locations follow QuadVertex and PointVertex field by field.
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

// Multiply blending is (DST_COLOR, ZERO), which ignores alpha, so coverage
// (glyph edges) is folded into the colour: no coverage multiplies by white.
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

// Locations 0-3 follow MeshVertex, 4-12 ModelInstance.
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

// `parts`, after the version line: any #defines and declarations, then the
// source.
GLuint CompileShader(GLenum type, std::initializer_list<const char*> parts, const char* name) {
    std::vector<const char*> sources{kShaderVersion};
    sources.insert(sources.end(), parts);
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot compile the %s shader (%s needed)\n", name,
                     kShaderLanguage);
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
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot link the %s shader (%s needed)\n", name,
                     kShaderLanguage);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

bool CreateBatchPrograms(BatchPrograms& programs, GlState& gl) {
    for (int primitive = 0; primitive < 2; ++primitive) {
        const bool points = primitive == static_cast<int>(Primitive::Point);
        for (int colourKey = 0; colourKey < 2; ++colourKey) {
            for (int multiply = 0; multiply < 2; ++multiply) {
                char header[96];
                std::snprintf(header, sizeof header,
                              "#define COLOUR_KEY %d\n#define MULTIPLY %d\nuniform sampler2D uTexture;\n",
                              colourKey, multiply);
                const char* const name = points ? "point sprite" : "sprite";
                const GLuint program = LinkProgram(
                    CompileShader(GL_VERTEX_SHADER, {header, points ? kPointVertexShader : kQuadVertexShader}, name),
                    CompileShader(GL_FRAGMENT_SHADER,
                                  {header, points ? kPointTexel : kQuadTexel, kBatchFragmentShader}, name),
                    name);
                if (program == 0) {
                    return false;
                }
                programs[primitive][colourKey][multiply] = program;
                gl.UseProgram(program);
                glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
            }
        }
    }
    return true;
}

bool CreateModelProgram(ModelProgram& model, GlState& gl) {
    model.program = LinkProgram(CompileShader(GL_VERTEX_SHADER, {kModelVertexShader}, "model"),
                                CompileShader(GL_FRAGMENT_SHADER, {kModelFragmentShader}, "model"), "model");
    if (model.program == 0) {
        return false;
    }
    gl.UseProgram(model.program);
    model.viewProjection = glGetUniformLocation(model.program, "uViewProjection");
    model.eye = glGetUniformLocation(model.program, "uEye");
    // The light travels along (0.3, -0.8, 0.5): from above, a little from
    // the left and from behind a chase camera looking along +z.
    const glm::vec3 toLight = -glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
    glUniform3fv(glGetUniformLocation(model.program, "uToLight"), 1, glm::value_ptr(toLight));
    glUniform1f(glGetUniformLocation(model.program, "uAmbientLight"), kAmbientLight);
    return true;
}

}  // namespace kit
