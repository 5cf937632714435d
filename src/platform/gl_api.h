#pragma once

// The OpenGL functions the kit calls, as pointers that LoadGl fills from the
// driver through SDL: GLX or EGL on Linux, WGL on Windows (whose opengl32.dll
// exports only OpenGL 1.1), WebGL in the browser. Nothing links libGL or
// opengl32.
//
// Types, enums and each function's signature come from the system's
// <GL/gl.h> and <GL/glext.h>, the pair that Debian (libgl-dev), MinGW-w64
// and Emscripten all ship; <GL/glcorearb.h>, which would hold the core
// profile alone, is missing from Emscripten. Under GL_GLEXT_PROTOTYPES the
// headers declare every function, and each pointer takes its type from that
// declaration (calling convention included), so a call through it is checked
// against the signature a direct call would be. The declarations are never
// called: the pointers carry the functions' own names in namespace kit and
// hide them from kit code there. A call from outside the namespace would
// name the library's export, which nothing links, and fails to link.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif

// Windows' gl.h and glext.h include <windows.h> unless these are defined,
// and its macros (min, max, near, far, DrawText) would break kit code. The
// declarations they decorate are only read for their types.
#if defined(_WIN32) && !defined(WINGDIAPI)
#define WINGDIAPI
#define WINAPI __stdcall
#define APIENTRY __stdcall
#define SHOOTING3D_GL_WINDOWS_MACROS
#endif

#include <GL/gl.h>
#include <GL/glext.h>

#if defined(SHOOTING3D_GL_WINDOWS_MACROS)
#undef WINGDIAPI
#undef WINAPI
#undef APIENTRY
#undef SHOOTING3D_GL_WINDOWS_MACROS
#endif

// Every GL function the kit calls, one a line.
#define KIT_GL_FUNCTIONS(X)       \
    X(glActiveTexture)            \
    X(glAttachShader)             \
    X(glBindBuffer)               \
    X(glBindFramebuffer)          \
    X(glBindRenderbuffer)         \
    X(glBindSampler)              \
    X(glBindTexture)              \
    X(glBindVertexArray)          \
    X(glBlendFunc)                \
    X(glBlitFramebuffer)          \
    X(glBufferData)               \
    X(glBufferSubData)            \
    X(glCheckFramebufferStatus)   \
    X(glClear)                    \
    X(glClearColor)               \
    X(glCompileShader)            \
    X(glCreateProgram)            \
    X(glCreateShader)             \
    X(glDeleteBuffers)            \
    X(glDeleteFramebuffers)       \
    X(glDeleteProgram)            \
    X(glDeleteRenderbuffers)      \
    X(glDeleteSamplers)           \
    X(glDeleteShader)             \
    X(glDeleteTextures)           \
    X(glDeleteVertexArrays)       \
    X(glDepthFunc)                \
    X(glDepthMask)                \
    X(glDisable)                  \
    X(glDrawArrays)               \
    X(glDrawElements)             \
    X(glDrawElementsInstanced)    \
    X(glEnable)                   \
    X(glEnableVertexAttribArray)  \
    X(glFlush)                    \
    X(glFramebufferRenderbuffer)  \
    X(glGenBuffers)               \
    X(glGenFramebuffers)          \
    X(glGenRenderbuffers)         \
    X(glGenSamplers)              \
    X(glGenTextures)              \
    X(glGenVertexArrays)          \
    X(glGetFloatv)                \
    X(glGetProgramiv)             \
    X(glGetShaderiv)              \
    X(glGetString)                \
    X(glGetUniformLocation)       \
    X(glLinkProgram)              \
    X(glPixelStorei)              \
    X(glReadPixels)               \
    X(glRenderbufferStorage)      \
    X(glSamplerParameteri)        \
    X(glShaderSource)             \
    X(glTexImage2D)               \
    X(glTexParameteri)            \
    X(glTexSubImage2D)            \
    X(glUniform1f)                \
    X(glUniform1i)                \
    X(glUniform3fv)               \
    X(glUniformMatrix4fv)         \
    X(glUseProgram)               \
    X(glVertexAttribDivisor)      \
    X(glVertexAttribPointer)      \
    X(glViewport)

// Only for the desktops' OpenGL: WebGL maps no buffers.
#define KIT_GL_DESKTOP_FUNCTIONS(X) \
    X(glMapBufferRange)             \
    X(glUnmapBuffer)

namespace kit {

// The browser's WebGL 2 is OpenGL ES 3.0 (shaders in GLSL ES 3.00); the
// desktops get OpenGL 3.3 core. The calls above are in both; the few places
// that differ test this.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kOpenGlEs = true;
#else
inline constexpr bool kOpenGlEs = false;
#endif

#define KIT_GL_POINTER(name) inline decltype(&::name) name = nullptr;
KIT_GL_FUNCTIONS(KIT_GL_POINTER)
KIT_GL_DESKTOP_FUNCTIONS(KIT_GL_POINTER)
#undef KIT_GL_POINTER

// Finds a GL function of the current context by name, or null:
// SDL_GL_GetProcAddress.
using GlLookup = void* (*)(const char* name);

// Fills every pointer for the context now current; run again for each new
// context, as a Windows driver may give each its own addresses. False,
// after one line on stderr, when the context offers less than OpenGL 3.3
// (OpenGL ES 3.0 in a browser), what the shaders are written for, or lacks
// functions (all of them named); no pointer may be called then.
bool LoadGl(GlLookup lookup);

}  // namespace kit
