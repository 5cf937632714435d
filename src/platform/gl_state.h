#pragma once

// The OpenGL state the renderer switches between draw calls, and the
// buffers it streams vertices through.

#include "platform/gl_api.h"

namespace kit {

// How a draw call blends. Everything the batches and models draw is
// premultiplied and blended with (ONE, ONE_MINUS_SRC_ALPHA), which serves
// alpha and additive draws alike: a vertex's alpha weight of 1 makes that
// alpha blending, 0 additive, so switching between the two never splits a
// batch. A call of additive draws alone adds (dst + src, no multiply), one
// of opaque draws alone, whose alpha is 1 everywhere, replaces the target
// without reading it: all three give the same pixels for such calls.
// Multiply, (DST_COLOR, ZERO), has programs and calls of its own.
enum class Blending { Premultiplied, Add, Replace, Multiply };

inline Blending BlendingFor(bool multiply, bool addsOnly, bool replacesOnly) {
    if (multiply) {
        return Blending::Multiply;
    }
    if (addsOnly) {
        return Blending::Add;
    }
    return replacesOnly ? Blending::Replace : Blending::Premultiplied;
}

// GL state as last set, so that nothing is set twice, and the draw calls
// issued. Textures are bound on unit 0 only.
class GlState {
public:
    // Sets GL to the state this starts from: blending premultiplied, the
    // depth test off (LEQUAL when on), depth writes off, no face culling.
    void Reset();

    void UseProgram(GLuint program) {
        if (program != program_) {
            glUseProgram(program);
            program_ = program;
        }
    }
    void BindVertexArray(GLuint vao) {
        if (vao != vao_) {
            glBindVertexArray(vao);
            vao_ = vao;
        }
    }
    void BindTexture(GLuint texture, GLuint sampler);
    // Binds a texture to fill it, whatever was bound.
    void BindTextureForUpload(GLuint texture);
    void UseBlend(Blending blending);
    void UseDepth(bool test, bool write);
    bool DepthTestOn() const { return depthTestOn_; }

    // One draw call of this many triangles or points.
    void CountDrawn(long primitives);
    // Draw calls since the last time this was asked.
    int TakeDrawCalls();

private:
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint texture_ = 0;
    GLuint sampler_ = 0;
    Blending blending_ = Blending::Premultiplied;
    bool depthTestOn_ = false;
    bool depthWriteOn_ = false;

    int drawCalls_ = 0;
    // Triangles and points drawn since the last glFlush.
    long primitivesSinceFlush_ = 0;
};

// Appends data to a buffer object, orphaning its storage when it is full.
class StreamBuffer {
public:
    StreamBuffer() = default;
    ~StreamBuffer() { glDeleteBuffers(1, &buffer_); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void Create(GLsizeiptr capacity);
    GLuint Buffer() const { return buffer_; }

    // The byte offset the data went to, a multiple of `bytes`' stride when
    // every append has that stride; -1 when the driver cannot map the buffer.
    GLsizeiptr Append(const void* data, GLsizeiptr bytes);

private:
    GLuint buffer_ = 0;
    GLsizeiptr capacity_ = 0;
    GLsizeiptr used_ = 0;
};

}  // namespace kit
