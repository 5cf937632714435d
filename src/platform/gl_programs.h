#pragma once

// The shader programs: every shader's source, and the one place that says
// which shading language they are compiled as.

#include <array>

#include "platform/gl_api.h"
#include "platform/gl_state.h"

namespace kit {

// What a batch draws; also the first index of BatchPrograms.
enum class Primitive { Quad, Point };

// [primitive][colour key][multiply]: built once for each combination, as
// llvmpipe pays per pixel for a branch even on a uniform.
using BatchPrograms = std::array<std::array<std::array<GLuint, 2>, 2>, 2>;

struct ModelProgram {
    GLuint program = 0;
    GLint viewProjection = -1;  // uniform locations
    GLint eye = -1;
};

// Each false, after one line on stderr, when the driver cannot build a
// program; what was built is left for the caller to delete. They leave
// their programs' uniforms set and the last one in use.
bool CreateBatchPrograms(BatchPrograms& programs, GlState& gl);
bool CreateModelProgram(ModelProgram& program, GlState& gl);

}  // namespace kit
