#include "platform/gl_api.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kit {
namespace {

template <typename Function>
void Resolve(Function& pointer, const char* name, GlLookup lookup, std::string& missing) {
    pointer = reinterpret_cast<Function>(lookup(name));
    if (pointer == nullptr) {
        missing += missing.empty() ? "" : ", ";
        missing += name;
    }
}

// The version is the first "major.minor" of GL_VERSION: "4.5 (Core Profile)
// Mesa 22.3.6", or after OpenGL ES's prefix, "OpenGL ES 3.0 (WebGL 2.0)".
bool VersionSufficient() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* number = text != nullptr ? std::strpbrk(text, "0123456789") : nullptr;
    int major = 0;
    int minor = 0;
    if (number != nullptr) {
        std::sscanf(number, "%d.%d", &major, &minor);
    }
    const int neededMinor = kOpenGlEs ? 0 : 3;
    if (major < 3 || (major == 3 && minor < neededMinor)) {
        std::fprintf(stderr, "shooting3d: OpenGL%s 3.%d is needed; this driver offers %d.%d\n", kOpenGlEs ? " ES" : "",
                     neededMinor, major, minor);
        return false;
    }
    return true;
}

}  // namespace

bool LoadGl(GlLookup lookup) {
    std::string missing;
#define KIT_GL_RESOLVE(name) Resolve(name, #name, lookup, missing);
    KIT_GL_FUNCTIONS(KIT_GL_RESOLVE)
    if constexpr (!kOpenGlEs) {
        KIT_GL_DESKTOP_FUNCTIONS(KIT_GL_RESOLVE)
    }
#undef KIT_GL_RESOLVE
    // An older context lacks many of the functions, and its version says
    // why. GLX hands out an address for any name at all, so on Linux the
    // version is the check that counts.
    if (glGetString != nullptr && !VersionSufficient()) {
        return false;
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver lacks %s\n", missing.c_str());
        return false;
    }
    return true;
}

}  // namespace kit
