// Linked into every program of a SHOOTING3D_SANITIZE build.
//
// Mesa's llvmpipe driver does not free all it allocates when SDL unloads
// OpenGL at exit: libEGL_mesa and the DRI driver it opened are unloaded, and
// what they still held becomes unreachable. LeakSanitizer then reports it,
// and cannot even name the library that allocated it (the stack shows
// "<unknown module>" or an address past the program's end), so no
// suppression could match Mesa alone. Opening Mesa's EGL and GLX vendor
// libraries and its software DRI driver once more, never to be unloaded
// (RTLD_NODELETE), keeps them mapped: what they hold stays reachable from
// their data, so LeakSanitizer is quiet about Mesa and reports every other
// leak as before. Without Mesa the opens fail and nothing changes.

#include <dlfcn.h>
#include <link.h>

#include <initializer_list>
#include <string>

namespace {

[[gnu::constructor]] void KeepMesaLoaded() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NODELETE);
        link_map* map = nullptr;
        if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
            continue;
        }
        // Mesa looks for its DRI drivers in dri/ beside its own libraries.
        const std::string path = map->l_name;
        const std::string driver = path.substr(0, path.rfind('/') + 1) + "dri/swrast_dri.so";
        dlopen(driver.c_str(), RTLD_LAZY | RTLD_NODELETE);
    }
}

}  // namespace
