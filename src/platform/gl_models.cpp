/*
 * Uploads each model's mesh as an indexed vertex and index buffer under its own vertex array, and
 * turns queued draws into instanced calls. Add fills a slot of the model table once its repeated
 * corners are merged. Queue only records a draw; Draw later walks the queue in order, copies each
 * run of like entries into the instance stream and issues one call per run. The queue is emptied
 * when it is full, when the view changes or on Flush, so the view in force when a draw was queued
 * is the one it gets.
 */
#include "platform/gl_models.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

namespace kit {
namespace {

// Queue draws at this count, so a single run never exceeds an eighth of the instance stream.
constexpr std::size_t kMaxInstances = 1024;
// A few full queues before the stream is orphaned, as for the batch streams
// (gl_batch.cpp).
constexpr GLsizeiptr kInstanceStreamBytes = GLsizeiptr{8} * kMaxInstances * sizeof(ModelInstance);

// Corners shared by several triangles are stored once and indexed, so the
// vertex shader runs once for each.
struct VertexKey {
    // Points into the mesh given to Add, so a key is good only while that vertex array stays put;
    // the map holding the keys ends with Add.
    const MeshVertex* vertex;
    bool operator==(const VertexKey& other) const {
        // Compares bits, not values: corners that differ only as 0.0 and -0.0 stay separate, which
        // costs a vertex but keeps equality in step with the hash.
        return std::memcmp(vertex, other.vertex, sizeof(MeshVertex)) == 0;
    }
};
struct VertexHash {
    std::size_t operator()(const VertexKey& key) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.vertex);
        // 64-bit FNV-1a, folded to size_t, which is 32 bits in WebAssembly.
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < sizeof(MeshVertex); ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        // Mixes the upper half into the lower, so that a 32-bit size_t still depends on all 64
        // bits.
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
};
static_assert(sizeof(MeshVertex) == 13 * sizeof(float), "no padding for memcmp to read");

}  // namespace

// Slots that Add skipped over hold zero names, which the glDelete calls ignore.
GlModels::~GlModels() {
    for (const Model& model : models_) {
        glDeleteBuffers(1, &model.vertices);
        glDeleteBuffers(1, &model.indices);
        glDeleteVertexArrays(1, &model.vao);
    }
    glDeleteProgram(program_.program);
}

void GlModels::CreateBuffers() {
    instanceStream_.Create(kInstanceStreamBytes);
    queued_.reserve(kMaxInstances);
    instances_.reserve(kMaxInstances);
}

// The model number is the table index and must not be negative. Adding the same number again
// refills its existing GL objects.
void GlModels::Add(int model, const Mesh& mesh) {
    // May leave gaps: adding model 5 first creates slots 0 to 4 with an indexCount of 0, which Has
    // reports as absent.
    if (static_cast<std::size_t>(model) >= models_.size()) {
        models_.resize(static_cast<std::size_t>(model) + 1);
    }
    Model& slot = models_[static_cast<std::size_t>(model)];
    if (slot.vao == 0) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vertices);
        glGenBuffers(1, &slot.indices);
    }
    std::unordered_map<VertexKey, std::uint32_t, VertexHash> indexOf;
    indexOf.reserve(mesh.vertices.size());
    std::vector<MeshVertex> unique;
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.vertices.size());
    for (const MeshVertex& vertex : mesh.vertices) {
        // The next free index is offered and kept only if the corner is new; otherwise the earlier
        // one is found. Corners A B C C B D give indices 0 1 2 2 1 3 and four stored vertices.
        const auto [found, added] = indexOf.emplace(VertexKey{&vertex}, static_cast<std::uint32_t>(unique.size()));
        if (added) {
            unique.push_back(vertex);
        }
        indices.push_back(found->second);
    }
    slot.indexCount = static_cast<GLsizei>(indices.size());
    slot.opaqueMaterials = std::all_of(unique.begin(), unique.end(),
                                       [](const MeshVertex& vertex) { return vertex.colour[3] >= 1.0f; });
    // Must come before the element buffer is bound, because the vertex array records that binding
    // and Draw binds only the vertex array.
    gl_.BindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(MeshVertex)), unique.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indices);
    // 65536 vertices still fit, their highest index being 65535.
    if (unique.size() <= 0x10000) {
        const std::vector<std::uint16_t> shortIndices(indices.begin(), indices.end());
        slot.indexType = GL_UNSIGNED_SHORT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                     shortIndices.data(), GL_STATIC_DRAW);
    } else {
        slot.indexType = GL_UNSIGNED_INT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    const auto attribute = [](GLuint index, GLint components, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, colour));
    // diffuse, ambient and emission are adjacent floats, read as one vec3.
    static_assert(offsetof(MeshVertex, ambient) == offsetof(MeshVertex, diffuse) + sizeof(float));
    static_assert(offsetof(MeshVertex, emission) == offsetof(MeshVertex, ambient) + sizeof(float));
    attribute(3, 3, offsetof(MeshVertex, diffuse));
    // One per instance, from the instance stream at draw time: the world
    // matrix's four columns, the normal matrix's three, tint, blend.
    for (GLuint index = 4; index <= 12; ++index) {
        glEnableVertexAttribArray(index);
        glVertexAttribDivisor(index, 1);
    }
}

void GlModels::Queue(int model, bool depthTest, bool multiply, const ModelInstance& instance) {
    // Drawn before the push, so earlier entries keep their place ahead of this one.
    if (queued_.size() == kMaxInstances) {
        Draw();
    }
    queued_.push_back({model, depthTest, multiply, instance});
}

void GlModels::SetView(const glm::mat4& viewProjection, glm::vec3 eye) {
    // Has to precede the assignments, since Draw may upload these very members for the entries
    // still waiting.
    Flush();
    viewProjection_ = viewProjection;
    eye_ = eye;
    viewStale_ = true;
}

void GlModels::Draw() {
    gl_.UseProgram(program_.program);
    // Uniforms go to the program in use, hence after UseProgram. Several view changes with nothing
    // queued between them cost one upload.
    if (viewStale_) {
        glUniformMatrix4fv(program_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection_));
        glUniform3fv(program_.eye, 1, glm::value_ptr(eye_));
        viewStale_ = false;
    }
    // Consecutive draws of one model in one state, in their order: one
    // instanced call draws its instances' triangles in the same order as
    // separate calls would.
    for (std::size_t first = 0; first < queued_.size();) {
        const QueuedModel& run = queued_[first];
        const Model& model = models_[static_cast<std::size_t>(run.model)];
        instances_.clear();
        bool addsOnly = true;
        bool replacesOnly = model.opaqueMaterials;
        std::size_t end = first;
        // Entries are never sorted, as blending depends on order: models 3 3 5 3 in one state make
        // three calls, not two.
        while (end < queued_.size() && queued_[end].model == run.model && queued_[end].depthTest == run.depthTest &&
               queued_[end].multiply == run.multiply) {
            const glm::vec3 blend = queued_[end].instance.blend;
            // Blending is set once per call, so one instance with a nonzero alpha weight ends
            // addsOnly for its whole run.
            addsOnly = addsOnly && blend.y == 0.0f;
            // Hiding what lies beneath takes full alpha and full weight in every instance, besides
            // opaque materials.
            replacesOnly = replacesOnly && blend.x == 1.0f && blend.y == 1.0f;
            instances_.push_back(queued_[end].instance);
            ++end;
        }
        const GLsizeiptr offset = instanceStream_.Append(
            instances_.data(), static_cast<GLsizeiptr>(instances_.size() * sizeof(ModelInstance)));
        // A negative offset leaves this run undrawn, and the loop goes on to the next.
        if (offset >= 0) {
            gl_.BindVertexArray(model.vao);
            // The instance attributes of the model's vertex array point at
            // this run's instances.
            glBindBuffer(GL_ARRAY_BUFFER, instanceStream_.Buffer());
            const auto instanceAttribute = [&](GLuint index, std::size_t at) {
                // The pointers are set again for each run because its offset moves. With 124-byte
                // instances, a run at byte 1240 has location 5, the second world column, start at
                // 1240 + 16 = 1256.
                glVertexAttribPointer(index, index >= 4 && index < 8 ? 4 : 3, GL_FLOAT, GL_FALSE,
                                      sizeof(ModelInstance), reinterpret_cast<const void*>(offset + at));
            };
            for (GLuint column = 0; column < 4; ++column) {
                instanceAttribute(4 + column, offsetof(ModelInstance, world) + column * sizeof(glm::vec4));
            }
            for (GLuint column = 0; column < 3; ++column) {
                instanceAttribute(8 + column, offsetof(ModelInstance, normalMatrix) + column * sizeof(glm::vec3));
            }
            instanceAttribute(11, offsetof(ModelInstance, tint));
            instanceAttribute(12, offsetof(ModelInstance, blend));
            gl_.UseBlend(BlendingFor(run.multiply, addsOnly, replacesOnly));
            // Without the depth test GL writes no depth either.
            gl_.UseDepth(run.depthTest, true);
            glDrawElementsInstanced(GL_TRIANGLES, model.indexCount, model.indexType, nullptr,
                                    static_cast<GLsizei>(instances_.size()));
            gl_.CountDrawn(static_cast<long>(model.indexCount / 3) * static_cast<long>(instances_.size()));
        }
        // Always past first, since an entry matches itself, so the loop ends.
        first = end;
    }
    queued_.clear();
}

}  // namespace kit
