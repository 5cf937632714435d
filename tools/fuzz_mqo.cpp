// libFuzzer entry for the model parser. Besides memory errors (the build adds
// AddressSanitizer and UBSan), it traps on any accepted model the renderer
// could not draw as given.

#include "platform/mesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool InUnitRange(float x) { return x >= 0.0f && x <= 1.0f; }

bool Drawable(const kit::Mesh& mesh) {
    if (mesh.vertices.empty() || mesh.vertices.size() % 3 != 0) return false;
    for (const kit::MeshVertex& v : mesh.vertices) {
        const float lengthSquared = v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2];
        // Normals are rounded to float from unit doubles.
        if (!(std::fabs(lengthSquared - 1.0f) < 1e-4f)) return false;
        for (const float p : v.position) {
            if (!std::isfinite(p)) return false;
        }
        for (const float c : v.colour) {
            if (!InUnitRange(c)) return false;
        }
        if (!InUnitRange(v.diffuse) || !InUnitRange(v.ambient) || !InUnitRange(v.emission)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto mesh = kit::ParseMqo(text); mesh && !Drawable(*mesh)) __builtin_trap();
    return 0;
}
