#include "platform/gl_state.h"

#include <cstddef>
#include <cstring>

namespace kit {
namespace {

// llvmpipe rasterises only what has been flushed, and only then frees what
// it kept for it: flushed every few thousand triangles or points, the
// rasteriser's threads work while the next ones are set up, and its memory
// stays small.
constexpr long kFlushPrimitives = 4096;

}  // namespace

void GlState::Reset() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blending_ = Blending::Premultiplied;
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
    depthTestOn_ = false;
    glDepthMask(GL_FALSE);
    depthWriteOn_ = false;
    glDisable(GL_CULL_FACE);
}

void GlState::BindTexture(GLuint texture, GLuint sampler) {
    if (texture != texture_) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        texture_ = texture;
    }
    if (sampler != sampler_) {
        glBindSampler(0, sampler);
        sampler_ = sampler;
    }
}

void GlState::BindTextureForUpload(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_ = texture;
}

void GlState::UseBlend(Blending blending) {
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

void GlState::UseDepth(bool test, bool write) {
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

void GlState::CountDrawn(long primitives) {
    ++drawCalls_;
    primitivesSinceFlush_ += primitives;
    if (primitivesSinceFlush_ >= kFlushPrimitives) {
        glFlush();
        primitivesSinceFlush_ = 0;
    }
}

int GlState::TakeDrawCalls() {
    const int calls = drawCalls_;
    drawCalls_ = 0;
    return calls;
}

void StreamBuffer::Create(GLsizeiptr capacity) {
    capacity_ = capacity;
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
}

GLsizeiptr StreamBuffer::Append(const void* data, GLsizeiptr bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (used_ + bytes > capacity_) {
        glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
        used_ = 0;
    }
    if constexpr (kOpenGlEs) {
        // WebGL maps no buffers (Emscripten's mapping is a copy passed to
        // bufferSubData on unmap): the copy goes there directly.
        glBufferSubData(GL_ARRAY_BUFFER, used_, bytes, data);
    } else {
        // Unsynchronised: this range has not been drawn from since the
        // buffer was last orphaned.
        void* target = glMapBufferRange(GL_ARRAY_BUFFER, used_, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (target == nullptr) {
            return -1;
        }
        std::memcpy(target, data, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    const GLsizeiptr offset = used_;
    used_ += bytes;
    return offset;
}

}  // namespace kit
