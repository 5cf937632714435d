#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl_api.h"

namespace {

// A driver as the loader sees it: the version it reports and the functions
// it lacks; every other name is found. Nothing found is ever called but
// glGetString.
const char* driverVersion = "";
std::vector<std::string> driverLacks;

const GLubyte* DriverGetString(GLenum) { return reinterpret_cast<const GLubyte*>(driverVersion); }

void DriverFunction() {}

void* DriverLookup(const char* name) {
    if (std::find(driverLacks.begin(), driverLacks.end(), name) != driverLacks.end()) {
        return nullptr;
    }
    if (std::strcmp(name, "glGetString") == 0) {
        return reinterpret_cast<void*>(&DriverGetString);
    }
    return reinterpret_cast<void*>(&DriverFunction);
}

// Start-up stops with one line naming what the driver cannot do, and the
// version comes first: an old context lacks functions because it is old.
TEST(LoadGlTest, FailsWithOneLineSayingWhatTheDriverLacks) {
    struct Case {
        const char* version;
        std::vector<std::string> lacks;
        bool loads;
        std::string line;
    };
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", {}, true, ""},
        {"3.3.0 NVIDIA 535.54.03", {}, true, ""},
        {"4.5 (Core Profile) Mesa 22.3.6", {"glVertexAttribDivisor", "glMapBufferRange"}, false,
         "shooting3d: the OpenGL driver lacks glVertexAttribDivisor, glMapBufferRange\n"},
        {"3.2.0", {}, false, "shooting3d: OpenGL 3.3 is needed; this driver offers 3.2\n"},
        {"2.1 Mesa 22.3.6", {"glBindSampler", "glBindVertexArray"}, false,
         "shooting3d: OpenGL 3.3 is needed; this driver offers 2.1\n"},
        // WebGL 2 as Emscripten reports it.
        {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", {}, false,
         "shooting3d: OpenGL 3.3 is needed; this driver offers 3.0\n"},
        {"4.5", {"glGetString"}, false, "shooting3d: the OpenGL driver lacks glGetString\n"},
    };
    for (const Case& c : cases) {
        driverVersion = c.version;
        driverLacks = c.lacks;
        testing::internal::CaptureStderr();
        EXPECT_EQ(kit::LoadGl(DriverLookup), c.loads) << c.version;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.version;
    }
}

}  // namespace
