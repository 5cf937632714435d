#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>

#include "platform/kit_internal.h"

namespace kit {
namespace {

constexpr float kAspect = static_cast<float>(kTargetWidth) / static_cast<float>(kTargetHeight);

float fov = 1.0471966f;
float nearPlane = 300.0f;
float farPlane = 30000.0f;
glm::mat4 view(1.0f);
glm::mat4 projection(1.0f);
glm::mat4 viewProjection(1.0f);

glm::vec3 ToGlm(Vec3 v) { return glm::vec3(v.x, v.y, v.z); }

void Update() {
    projection = glm::perspectiveLH_NO(fov, kAspect, nearPlane, farPlane);
    viewProjection = projection * view;
    if (Started()) {
        ActiveRenderer().SetView(view, projection);
    }
}

}  // namespace

void ViewStart() {
    fov = 1.0471966f;
    nearPlane = 300.0f;
    farPlane = 30000.0f;
    view = glm::lookAtLH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    Update();
}

}  // namespace kit

void KitSetPerspective(float fovRadians) {
    kit::Record("KitSetPerspective", fovRadians);
    // A view angle of 0 or 180 degrees or more has no projection.
    if (fovRadians > 0.0f && fovRadians < 3.1f) {
        kit::fov = fovRadians;
        kit::Update();
    }
}

void KitSetClipRange(float nearZ, float farZ) {
    kit::Record("KitSetClipRange", nearZ, farZ);
    if (nearZ > 0.0f && farZ > nearZ) {
        kit::nearPlane = nearZ;
        kit::farPlane = farZ;
        kit::Update();
    }
}

void KitSetCamera(Vec3 eye, Vec3 target, Vec3 up) {
    kit::Record("KitSetCamera", eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    const glm::vec3 from = kit::ToGlm(eye);
    const glm::vec3 direction = kit::ToGlm(target) - from;
    const glm::vec3 side = glm::cross(direction, kit::ToGlm(up));
    // No view direction, or an up vector along it: no view can be made, and
    // the previous one stays (the first frame of a game sets such a camera).
    const float sideLength = glm::length(side);
    if (!(sideLength > 1e-6f * glm::length(direction) * glm::length(kit::ToGlm(up))) || !std::isfinite(sideLength)) {
        return;
    }
    kit::view = glm::lookAtLH(from, kit::ToGlm(target), kit::ToGlm(up));
    kit::Update();
}

void KitDrawPoints(const Vec3* points, int count, KitColor colour) {
    // Where nothing would be seen or recorded, nothing is projected.
    if (!kit::Drawing() && !kit::Recording()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Vec3 s = KitWorldToScreen(points[i]);
        if (s.z > 0.0f && s.z < 1.0f) {
            KitDrawPixel(static_cast<int>(s.x), static_cast<int>(s.y), colour);
        }
    }
}

Vec3 KitWorldToScreen(Vec3 p) {
    const glm::vec4 clip = kit::viewProjection * glm::vec4(p.x, p.y, p.z, 1.0f);
    if (clip.w == 0.0f) {
        // In the camera's own plane: no screen point, and a depth outside (0, 1).
        return Vec3{0.0f, 0.0f, -1.0f};
    }
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return Vec3{(ndc.x + 1.0f) * 0.5f * static_cast<float>(kit::kTargetWidth),
                (1.0f - ndc.y) * 0.5f * static_cast<float>(kit::kTargetHeight), ndc.z * 0.5f + 0.5f};
}
