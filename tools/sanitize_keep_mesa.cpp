// Linked into every program of a SHOOTING3D_SANITIZE build.
//
// Mesa's llvmpipe driver does not free all it allocates when SDL unloads
// OpenGL at exit: libEGL_mesa and the DRI driver it opened are unloaded, and
// what they still held becomes unreachable. LeakSanitizer then reports it,
// and cannot even name the library that allocated it (the stack shows
// "<unknown module>"), so no suppression could match Mesa alone. Opening
// Mesa's EGL and GLX vendor libraries once more, never to be unloaded
// (RTLD_NODELETE), keeps them and their driver mapped: what they hold stays
// reachable from their data, so LeakSanitizer is quiet about Mesa and
// reports every other leak as before. Without Mesa the opens fail and
// nothing changes.

#include <dlfcn.h>
#include <initializer_list>

namespace {

[[gnu::constructor]] void KeepMesaLoaded() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    }
}

}  // namespace
