#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {

// One corner of a lit triangle, in model units. The material's factors
// scale its colour for the directional light (diffuse), the ambient light
// and self-illumination (emission).
struct MeshVertex {
    float position[3];
    float normal[3];
    float colour[4];  // RGBA, 0..1
    float diffuse;
    float ambient;
    float emission;
};

// A model ready to draw: a list of triangles, three vertices each.
struct Mesh {
    std::vector<MeshVertex> vertices;
};

// Limits that keep a malformed or hostile file from exhausting memory.
inline constexpr std::size_t kMaxMqoVertices = 1'000'000;
inline constexpr std::size_t kMaxMqoFaces = 1'000'000;
inline constexpr std::size_t kMaxMqoMaterials = 1'024;

// Parses a Metasequoia text document (.mqo): materials (col, dif, amb, emi)
// and the visible objects' vertices, triangles and quads. Nothing when the
// text is malformed, truncated, out of range or beyond the limits above.
std::optional<Mesh> ParseMqo(std::string_view text);

}  // namespace kit
