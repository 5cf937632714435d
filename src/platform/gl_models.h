#pragma once

// Models: their meshes in buffers, and their draws queued so that
// consecutive draws of one model become one instanced call.

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gl_api.h"
#include "platform/gl_programs.h"
#include "platform/gl_state.h"
#include "platform/mesh.h"

namespace kit {

// One model drawn in an instanced call. `blend` holds the alpha (amount /
// 255), the alpha weight and 1 for multiply.
struct ModelInstance {
    glm::mat4 world;
    glm::mat3 normalMatrix;
    glm::vec3 tint;
    glm::vec3 blend;
};
static_assert(sizeof(ModelInstance) == 31 * sizeof(float));

class GlModels {
public:
    explicit GlModels(GlState& gl) : gl_(gl) {}
    ~GlModels();
    GlModels(const GlModels&) = delete;
    GlModels& operator=(const GlModels&) = delete;

    bool CreateProgram() { return CreateModelProgram(program_, gl_); }
    void CreateBuffers();

    // Nothing may be queued.
    void Add(int model, const Mesh& mesh);
    bool Has(int model) const {
        return model >= 0 && static_cast<std::size_t>(model) < models_.size() &&
               models_[static_cast<std::size_t>(model)].indexCount != 0;
    }
    // Needs Has(model).
    void Queue(int model, bool depthTest, bool multiply, const ModelInstance& instance);
    // The view models are drawn under from here on: those already queued
    // are drawn first, under the view they were given under.
    void SetView(const glm::mat4& viewProjection, glm::vec3 eye);

    void Flush() {
        if (!queued_.empty()) {
            Draw();
        }
    }

private:
    struct Model {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        GLenum indexType = GL_UNSIGNED_INT;
        bool opaqueMaterials = true;  // every material's alpha is 1
    };
    struct QueuedModel {
        int model = 0;
        bool depthTest = false;
        bool multiply = false;
        ModelInstance instance;
    };

    void Draw();

    GlState& gl_;
    ModelProgram program_;
    StreamBuffer instanceStream_;
    std::vector<Model> models_;
    std::vector<QueuedModel> queued_;
    std::vector<ModelInstance> instances_;  // scratch: one call's instances

    glm::mat4 viewProjection_{1.0f};
    glm::vec3 eye_{0.0f};
    // The program's view uniforms lag SetView until models are drawn.
    bool viewStale_ = true;
};

}  // namespace kit
