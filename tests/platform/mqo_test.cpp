/*
 * Builds small Metasequoia documents as text, runs them through ParseMqo and checks the triangles,
 * normals and material factors that come back, or that nothing does. Document adds the header and
 * end mark, CubeObject and SphereObject supply bodies with known geometry, and the tests then
 * decorate, edit, cut short or enlarge that text. A mesh is read as a flat list of vertices, three
 * to a triangle and in face order, so triangle t starts at vertex t * 3. The tests share constants
 * and helpers but no changing state, so their order does not matter. The last test reads its
 * models from a folder on disk instead.
 */
#include "platform/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kit::Mesh;
using kit::MeshVertex;
using kit::ParseMqo;

using Vec3 = std::array<double, 3>;

// The body must end with a newline of its own; without one, "Eof" would join the body's last line
// and the document would lose its end mark.
std::string Document(std::string_view body) {
    return "Metasequoia Document\nFormat Text Ver 1.0\n\n" + std::string(body) + "Eof\n";
}

// A cube with corners at +-1; corner i has x, y, z from bits 0, 1, 2. Each
// quad winds so that cross(b - a, c - a) points out of the cube.
constexpr std::string_view kCubeVertices =
    "\tvertex 8 {\n"
    "\t\t-1 -1 -1\n\t\t1 -1 -1\n\t\t-1 1 -1\n\t\t1 1 -1\n"
    "\t\t-1 -1 1\n\t\t1 -1 1\n\t\t-1 1 1\n\t\t1 1 1\n"
    "\t}\n";
// Worked for the first quad, 0 4 6 2: a = (-1, -1, -1), b = (-1, -1, 1), c = (-1, 1, 1), so b - a
// = (0, 0, 2), c - a = (0, 2, 2) and the cross product is (-4, 0, 0), out through the -x side. The
// reject cases search for pieces of this text, such as "V(0 4 6 2)", so a change of spacing or
// index order here must be made there too.
constexpr std::string_view kCubeFaces =
    "\tface 6 {\n"
    "\t\t4 V(0 4 6 2) M(0)\n\t\t4 V(1 3 7 5) M(1)\n\t\t4 V(0 1 5 4) M(0)\n"
    "\t\t4 V(2 6 7 3) M(1)\n\t\t4 V(0 2 3 1) M(0)\n\t\t4 V(4 5 7 6) M(1)\n"
    "\t}\n";

// The attributes go in right after the object's opening line, ahead of the vertex list, and must
// bring their own newline.
std::string CubeObject(std::string_view attributes = "") {
    return "Object \"cube\" {\n" + std::string(attributes) + std::string(kCubeVertices) + std::string(kCubeFaces) +
           "}\n";
}

// A globe of radius 1: `rings` bands of latitude, triangles at the poles and
// quads between, all wound the same way.
std::string SphereObject(int segments, int rings, std::string_view attributes = "") {
    std::string text = "Object \"sphere\" {\n" + std::string(attributes);
    // Two poles and one ring of points at each latitude between bands: 16 segments and 8 rings
    // give 2 + 16 * 7 = 114.
    const int vertices = 2 + segments * (rings - 1);
    text += "vertex " + std::to_string(vertices) + " {\n0 1 0\n";
    for (int r = 1; r < rings; ++r) {
        // Measured down from the north pole: r runs from 1 to rings - 1, so the angle stays
        // strictly between 0 and pi and no ring collapses onto a pole.
        const double latitude = 3.14159265358979 * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double longitude = 2.0 * 3.14159265358979 * s / segments;
            // std::to_string writes six decimals, so points lie on the unit globe only to about
            // 1e-6. Tests on this shape need tolerances wider than that wherever they compare with
            // the ideal sphere.
            text += std::to_string(std::sin(latitude) * std::cos(longitude)) + " " + std::to_string(std::cos(latitude)) +
                    " " + std::to_string(std::sin(latitude) * std::sin(longitude)) + "\n";
        }
    }
    text += "0 -1 0\n}\n";
    const int south = vertices - 1;
    // Ring r starts at index 1 + (r - 1) * segments, since index 0 is the north pole. The
    // remainder closes the ring: with 16 segments ring(2, 16) is 17, the same point as ring(2, 0).
    auto ring = [&](int r, int s) { return std::to_string(1 + (r - 1) * segments + s % segments); };
    // Each segment gives two pole triangles and rings - 2 quads, which is `rings` faces: 16 * 8 =
    // 128. The count must match the lines written below, as a wrong count is rejected.
    text += "face " + std::to_string(segments * rings) + " {\n";
    for (int s = 0; s < segments; ++s) {
        // s + 1 comes before s so that the cross product points outwards. Around the north pole
        // the order pole, (0, 0, 1), (1, 0, 0) gives (1, 1, 1), away from the centre.
        text += "3 V(0 " + ring(1, s + 1) + " " + ring(1, s) + ")\n";
        for (int r = 1; r + 1 < rings; ++r) {
            text += "4 V(" + ring(r, s) + " " + ring(r, s + 1) + " " + ring(r + 1, s + 1) + " " + ring(r + 1, s) + ")\n";
        }
        text += "3 V(" + std::to_string(south) + " " + ring(rings - 1, s) + " " + ring(rings - 1, s + 1) + ")\n";
    }
    return text + "}\n}\n";
}

// Float to double loses nothing, so positions read this way can be compared with == against small
// whole numbers and used as map keys.
Vec3 Position(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec3 Normal(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The vector must not be zero, or the division gives NaN components. The callers pass cube corners
// and points of the globe, which lie well away from the origin.
Vec3 Normalised(const Vec3& v) {
    const double length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// The outward axis of the cube face a triangle lies on: the coordinate its
// three corners share.
Vec3 CubeFaceAxis(const MeshVertex* corner) {
    for (int axis = 0; axis < 3; ++axis) {
        // Exact comparison is sound here because cube coordinates are exactly 1 or -1. A triangle
        // with area on a cube face shares just one coordinate, so the first match is the only one.
        if (corner[0].position[axis] == corner[1].position[axis] &&
            corner[0].position[axis] == corner[2].position[axis]) {
            Vec3 n = {0, 0, 0};
            // The shared coordinate doubles as the sign: for corners 0, 4 and 6 x is -1
            // throughout, which gives (-1, 0, 0), already of unit length.
            n[axis] = corner[0].position[axis];
            return n;
        }
    }
    // No cube triangle should get here; if one does, the zero vector cannot match a unit normal
    // and the comparison in the caller fails.
    return {0, 0, 0};
}

void ExpectNear(const Vec3& actual, const Vec3& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(MqoParse, CubeOfQuadsMakesTwelveTrianglesWithSharpEdges) {
    const auto mesh = ParseMqo(Document(CubeObject()));
    ASSERT_TRUE(mesh);
    // Six quads, two triangles each, three vertices each. Vertices are repeated per triangle
    // rather than shared, which lets the same corner carry a different normal on each face.
    ASSERT_EQ(mesh->vertices.size(), 36u);

    // The first quad 0 4 6 2 splits into (0 4 6) and (0 6 2), winding kept.
    const std::vector<Vec3> firstQuad = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},
                                         {-1, -1, -1}, {-1, 1, 1},  {-1, 1, -1}};
    for (std::size_t i = 0; i < firstQuad.size(); ++i) EXPECT_EQ(Position(mesh->vertices[i]), firstQuad[i]) << i;

    // At the default 59.5 degree facet the cube's 90 degree edges stay sharp.
    for (std::size_t t = 0; t < 12; ++t) {
        const MeshVertex* corner = &mesh->vertices[t * 3];
        const Vec3 axis = CubeFaceAxis(corner);
        for (int k = 0; k < 3; ++k) ExpectNear(Normal(corner[k]), axis, 1e-6);
    }
}

TEST(MqoParse, MaterialsReachTheVerticesOfTheirFaces) {
    // The attributes come in a different order in each material, with unknown ones among them, and
    // the quoted texture name holds a space and parentheses, so a reader that stops at the first
    // closing bracket would lose the colour after it. The seven faces use the same three points,
    // so only the material can tell them apart.
    const std::string body =
        "Material 3 {\n"
        "\t\"hull\" shader(3) col(0.800 0.700 0.600 1.000) dif(0.500) amb(0.400) emi(0.300) spc(0.1) power(5.00)\n"
        "\t\"core\" emi(1.000) tex(\"glow (1).bmp\") col(0.2 0.5 1.0 0.5) vcol(1) amb(0.250) dif(0.125)\n"
        "\t\"\" col(2.0 -1.0 0.5 1.0)\n"
        "}\n"
        "Object \"tris\" {\n"
        "\tvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n\t}\n"
        "\tface 7 {\n"
        "\t\t3 V(0 1 2) M(0) UV(0 0 1 0 0 1)\n"
        "\t\t3 V(0 1 2) M(1)\n"
        "\t\t3 V(0 1 2) M(2)\n"
        "\t\t3 V(0 1 2)\n"
        "\t\t3 V(0 1 2) M(-1)\n"
        "\t\t3 V(0 1 2) M(3)\n"
        "\t\t3 V(0 1 2) M(99999999999999999999)\n"
        "\t}\n"
        "}\n";
    struct Expected {
        std::array<float, 4> colour;
        float diffuse, ambient, emission;
    };
    // What a face gets when its material index is absent or names no entry. Such an index is
    // tolerated, unlike a bad vertex index, which rejects the whole document.
    const Expected grey = {{0.8f, 0.8f, 0.8f, 1.0f}, 0.8f, 0.6f, 0.0f};
    const std::vector<Expected> expected = {
        {{0.8f, 0.7f, 0.6f, 1.0f}, 0.5f, 0.4f, 0.3f},
        {{0.2f, 0.5f, 1.0f, 0.5f}, 0.125f, 0.25f, 1.0f},
        // Unset factors take Metasequoia's defaults; colour clamps to 0..1.
        {{1.0f, 0.0f, 0.5f, 1.0f}, 0.8f, 0.6f, 0.0f},
        grey,  // no M()
        grey,  // M(-1)
        grey,  // past the list
        grey,  // past any integer
    };

    const auto mesh = ParseMqo(Document(body));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), expected.size() * 3);
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const MeshVertex& v = mesh->vertices[i];
        // Each face here is a triangle with three vertices, so vertex 7 belongs to face 7 / 3 = 2.
        const Expected& e = expected[i / 3];
        SCOPED_TRACE("face " + std::to_string(i / 3));
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(v.colour[c], e.colour[c]) << "channel " << c;
        EXPECT_FLOAT_EQ(v.diffuse, e.diffuse);
        EXPECT_FLOAT_EQ(v.ambient, e.ambient);
        EXPECT_FLOAT_EQ(v.emission, e.emission);
    }
}

TEST(MqoParse, HiddenObjectsAreLeftOut) {
    const std::string triangle =
        "Object \"shown\" {\n\tvisible 15\n\tvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n\t}\n\tface 1 {\n3 V(0 1 2)\n\t}\n}\n";
    // A hidden cube stands on either side of the visible triangle, so skipping an object must
    // neither end the parse nor leak its vertices into the next one.
    const auto mesh = ParseMqo(Document(CubeObject("\tvisible 0\n") + triangle + CubeObject("\tvisible 0\n")));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(Position(mesh->vertices[1]), (Vec3{1, 0, 0}));
}

TEST(MqoParse, CubeCornersSmoothOnlyPastTheirNinetyDegreeEdges) {
    // The facet angles sit half a degree either side of the cube's 90 degree edges to pin the
    // threshold down, with the two ends of the range as plain cases.
    const struct {
        const char* facet;
        bool smooth;
    } cases[] = {{"facet 0", false}, {"facet 89.5", false}, {"facet 90.5", true}, {"facet 180", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facet);
        const auto mesh = ParseMqo(Document(CubeObject("\t" + std::string(c.facet) + "\n")));
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->vertices.size(), 36u);
        for (std::size_t t = 0; t < 12; ++t) {
            const MeshVertex* corner = &mesh->vertices[t * 3];
            for (int k = 0; k < 3; ++k) {
                // Three faces meet at right angles at every corner: smoothed,
                // the normal is the exact diagonal however the quads split.
                const Vec3 expected = c.smooth ? Normalised(Position(corner[k])) : CubeFaceAxis(corner);
                // Smoothed, corner (1, 1, 1) expects about (0.577, 0.577, 0.577); kept sharp, the
                // same corner expects the axis of whichever face its triangle lies on.
                ExpectNear(Normal(corner[k]), expected, 1e-6);
            }
        }
    }
}

TEST(MqoParse, RoundPartsSmoothWithinTheFacetAngle) {
    // 16 segments: neighbouring faces meet at 22.5 degrees.
    const auto smooth = ParseMqo(Document(SphereObject(16, 8)));
    // The same globe with smoothing turned off. Both documents list the same faces in the same
    // order, so index i means the same corner in either mesh.
    const auto flat = ParseMqo(Document(SphereObject(16, 8, "\tfacet 0\n")));
    ASSERT_TRUE(smooth);
    ASSERT_TRUE(flat);
    ASSERT_EQ(smooth->vertices.size(), flat->vertices.size());
    // Per segment, two pole triangles and six quads of two triangles each: 16 * 14 * 3 = 672
    // vertices.
    ASSERT_EQ(smooth->vertices.size(), 16u * (2 + 2 * 6) * 3);

    // Keyed by exact position. That works because every use of a shared point comes from the same
    // vertex line, so its coordinates are equal to the last bit.
    std::map<Vec3, Vec3> normalAt;
    for (std::size_t i = 0; i < smooth->vertices.size(); ++i) {
        const Vec3 position = Position(smooth->vertices[i]);
        const Vec3 normal = Normal(smooth->vertices[i]);
        const Vec3 radial = Normalised(position);
        // For unit vectors the dot product is the cosine of the angle between them, so this keeps
        // each normal within 3 degrees of the radius (above about 0.9986). It also catches inward
        // winding, which would give about -1.
        EXPECT_GT(Dot(normal, radial), std::cos(3.0 * 3.14159265358979 / 180.0)) << "vertex " << i;
        // One normal per shared vertex: no seams between faces.
        const auto [it, inserted] = normalAt.emplace(position, normal);
        // emplace leaves an existing entry alone, so every later corner at a point is held against
        // the first normal seen there.
        if (!inserted) ExpectNear(normal, it->second, 1e-6);

        // At facet 0 every corner keeps its face's normal; the two halves of a
        // quad written to 6 decimals are coplanar only to about 1e-6.
        const std::size_t t = i / 3 * 3;
        // t is the first vertex of the triangle that holds i, by whole-number division: 7 / 3 * 3
        // = 6.
        for (int k = 1; k < 3; ++k) ExpectNear(Normal(flat->vertices[t + k]), Normal(flat->vertices[t]), 1e-4);
    }
}

TEST(MqoParse, DegenerateFacesAndOtherPolygonSizesAreLeftOut) {
    // The face count covers all nine lines, including those that yield no triangle. These faces
    // are dropped one by one without failing the document, so the last triangle must still arrive
    // after them.
    const std::string body =
        "Object \"odd\" {\n"
        "\tvertex 7 {\n0 0 0\n1 0 0\n2 0 0\n0 1 0\n0 0 0\n0.1 0.2 0.3\n0.3 0.6 0.9\n\t}\n"
        "\tface 9 {\n"
        "\t\t2 V(0 1)\n"
        "\t\t3 V(0 0 3)\n"        // repeated index
        "\t\t3 V(0 4 3)\n"        // two corners at one point
        "\t\t3 V(0 1 2)\n"        // in a line
        "\t\t3 V(0 5 6)\n"        // in a line but for float rounding
        "\t\t5 V(0 1 3 2 4)\n"
        "\t\t1 V(0)\n"
        "\t\t4 V(0 1 2 3)\n"      // half of it in a line
        "\t\t3 V(1 3 0)\n"
        "\t}\n"
        "}\n";
    const auto mesh = ParseMqo(Document(body));
    ASSERT_TRUE(mesh);
    // The quad 0 1 2 3 splits into (0 1 2), which lies in a line and is dropped, and (0 2 3),
    // which gives the first three points. The other three are the face 1 3 0, in its written
    // order.
    const std::vector<Vec3> expected = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    ASSERT_EQ(mesh->vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Position(mesh->vertices[i]), expected[i]) << i;
}

TEST(MqoParse, UnknownChunksLinesAndAttributesChangeNothing) {
    const auto plain = ParseMqo(Document(CubeObject()));
    // Carries the plain cube's geometry amid things the parser must step over: braces inside a
    // quoted name, nested chunks, an unfamiliar attribute ahead of V, and text after Eof. The face
    // count is 7 because the two-cornered face is counted, though it adds no triangle.
    std::string decorated =
        "Metasequoia Document\n"
        "Format Text Ver 1.1\n"
        "IncludeXml \"ship.mqx\"\n"
        "Scene {\n"
        "\tpos 0.0000 0.0000 1500.0000\n"
        "\tdirlights 1 {\n\t\tlight {\n\t\t\tdir 0.408 0.408 0.816\n\t\t}\n\t}\n"
        "\tname \"} {{\"\n"
        "}\n"
        "BackImage {\n\tpers \"\" 0 0 0 0\n}\n"
        "Thumbnail 128 128 24 rgb raw {\n\t00ff00ff\n}\n"
        "Material 2 {\n"
        "\t\"a\" col(1 1 1 1)\n"
        "\t\"b\" col(1 1 1 1)\n"
        "}\n"
        "Object \"cube\" {\n"
        "\tdepth 0\n\tfolding 0\n\tscale 1.000000 1.000000 1.000000\n\tcolor 0.898 0.498 0.698\n"
        "\tmirror 1\n\tvertexattr {\n\t\tuid {\n\t\t\t1\n\t\t}\n\t}\n" +
        std::string(kCubeVertices) +
        "\tface 7 {\n"
        "\t\t4 V(0 4 6 2) M(0) UV(0 0 1 0 1 1 0 1) COL(4294967295 4294967295 4294967295 4294967295)\n"
        "\t\t4 UID(7) V(1 3 7 5) M(1)\n\t\t4 V(0 1 5 4) M(0)\n"
        "\t\t2 V(0 7)\n"
        "\t\t4 V(2 6 7 3) M(1)\n\t\t4 V(0 2 3 1) M(0)\n\t\t4 V(4 5 7 6) M(1)\n"
        "\t}\n"
        "\tBVertex 0 {\n\t}\n"
        "}\n"
        "Eof\n"
        "anything after the end";
    // The same document with Windows line ends.
    std::string crlf;
    for (const char c : decorated) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(plain);
    for (const std::string& text : {decorated, crlf}) {
        const auto mesh = ParseMqo(text);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->vertices.size(), plain->vertices.size());
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            // Exact equality, not nearness: the same coordinates and faces must go through the
            // same arithmetic whatever surrounds them.
            EXPECT_EQ(Position(mesh->vertices[i]), Position(plain->vertices[i])) << i;
            EXPECT_EQ(Normal(mesh->vertices[i]), Normal(plain->vertices[i])) << i;
        }
    }
}

TEST(MqoParse, HugeFiniteCoordinatesStillGiveUnitNormals) {
    // The coordinates fit a float, whose largest value is about 3.4e38, but an edge of this square
    // is 6e38 long and does not. Normals worked out in float would turn infinite or NaN.
    const std::string body =
        "Object \"far\" {\n\tvertex 4 {\n"
        "-3e38 -3e38 0\n3e38 -3e38 0\n3e38 3e38 1e-30\n-3e38 3e38 0\n"
        "\t}\n\tface 1 {\n4 V(0 1 2 3)\n\t}\n}\n";
    const auto mesh = ParseMqo(Document(body));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 6u);
    for (const MeshVertex& v : mesh->vertices) ExpectNear(Normal(v), {0, 0, 1}, 1e-6);
}

// Changes only the first match, which may sit inside a longer number: "1 1 1\n" is first found in
// the cube's line "-1 1 1", so the edit lands on corner 6 and its minus sign stays. A pattern that
// is not found fails the test, since the unchanged document would otherwise be tried under the
// wrong name.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MqoParse, RejectsMalformedDocuments) {
    const std::string cube = Document(CubeObject());
    const std::string materials = "Material 1 {\n\t\"m\" col(1 1 1 1) dif(0.8)\n}\n";
    const std::string withMaterials = Document(materials + CubeObject());
    std::string junk;
    // A fixed seed makes the junk the same on every run. The 32-bit state wraps by design, and the
    // top byte is taken because the low bits of such a generator repeat after short periods.
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        junk += char(state >> 24);
    }
    const std::string triangle = "Object \"t\" {\n\tvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n\t}\n\tface 1 {\n3 V(0 1 2)\n\t}\n}\n";

    // Cases made with Replace alter one spot, so the name tells what the rejection should be
    // about. Counts are tried both too high and too low, since either leaves the closing brace
    // where the parser does not expect it.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary junk", junk},
        {"junk after the header", "Metasequoia Document\nFormat Text Ver 1.0\n" + junk},
        {"no header", Replace(cube, "Metasequoia Document\n", "")},
        {"other first line", Replace(cube, "Metasequoia Document", "Metasequoia Documents")},
        {"compressed", Replace(cube, "Format Text Ver 1.0", "Format Compress Ver 1.0")},
        {"version 2", Replace(cube, "Ver 1.0", "Ver 2.0")},
        {"no Eof", Replace(cube, "Eof\n", "")},
        {"vertex count past every limit", Replace(cube, "vertex 8 {", "vertex 4000000000 {")},
        {"face count past every limit", Replace(cube, "face 6 {", "face 4000000000 {")},
        {"material count past every limit", Replace(withMaterials, "Material 1 {", "Material 4000000000 {")},
        {"vertex count past the bytes left", Replace(cube, "vertex 8 {", "vertex 999999 {")},
        {"negative count", Replace(cube, "vertex 8 {", "vertex -8 {")},
        {"fewer vertex lines than counted", Replace(cube, "vertex 8 {", "vertex 9 {")},
        {"more vertex lines than counted", Replace(cube, "vertex 8 {", "vertex 7 {")},
        {"more face lines than counted", Replace(cube, "face 6 {", "face 5 {")},
        {"fewer face lines than counted", Replace(cube, "face 6 {", "face 7 {")},
        {"fewer material lines than counted", Replace(withMaterials, "Material 1 {", "Material 2 {")},
        {"more material lines than counted", Replace(withMaterials, "Material 1 {", "Material 0 {")},
        {"index past the vertices", Replace(cube, "V(0 4 6 2)", "V(0 4 6 8)")},
        {"negative index", Replace(cube, "V(0 4 6 2)", "V(0 -4 6 2)")},
        {"index past any integer", Replace(cube, "V(0 4 6 2)", "V(0 4 6 99999999999999999999)")},
        {"quad with three indices", Replace(cube, "V(0 4 6 2)", "V(0 4 6)")},
        {"quad with five indices", Replace(cube, "V(0 4 6 2)", "V(0 4 6 2 1)")},
        {"face without indices", Replace(cube, "4 V(0 4 6 2) M(0)", "4 M(0)")},
        {"two index lists", Replace(cube, "V(0 4 6 2)", "V(0 4 6 2) V(0 4 6 2)")},
        {"unclosed attribute", Replace(cube, "M(0)\n", "M(0\n")},
        {"face size not a number", Replace(cube, "4 V(0 4 6 2)", "four V(0 4 6 2)")},
        {"NaN coordinate", Replace(cube, "1 1 1\n", "1 nan 1\n")},
        {"infinite coordinate", Replace(cube, "1 1 1\n", "1 1 inf\n")},
        {"coordinate past float", Replace(cube, "1 1 1\n", "1 1 1e39\n")},
        {"two coordinates", Replace(cube, "1 1 1\n", "1 1\n")},
        {"four coordinates", Replace(cube, "1 1 1\n", "1 1 1 1\n")},
        {"coordinate with trailing text", Replace(cube, "1 1 1\n", "1 1 1.0f\n")},
        {"NaN colour", Replace(withMaterials, "col(1 1 1 1)", "col(1 nan 1 1)")},
        {"infinite factor", Replace(withMaterials, "dif(0.8)", "dif(inf)")},
        {"three-channel colour", Replace(withMaterials, "col(1 1 1 1)", "col(1 1 1)")},
        {"unnamed material", Replace(withMaterials, "\"m\" ", "")},
        {"two material lists", Document(materials + materials + CubeObject())},
        {"two vertex lists", Replace(cube, "\tface 6", std::string(kCubeVertices) + "\tface 6")},
        {"faces before their vertices", Document("Object \"t\" {\n\tface 1 {\n3 V(0 1 2)\n\t}\n"
                                                 "\tvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n\t}\n}\n")},
        {"object without a name", Replace(cube, "Object \"cube\" {", "Object {")},
        {"object not closed", Replace(cube, "\t}\n}\n", "\t}\n")},
        {"stray closing brace", Replace(cube, "Eof", "}\nEof")},
        {"unclosed chunk", Document("Scene {\n\tpos 0 0 1500\n" + CubeObject())},
        {"unclosed nested chunk", Document("Scene {\n\tdirlights 1 {\n}\n" + CubeObject())},
        {"chunk closed twice", Document("Scene {\n\tpos 0 0 1500\n}}\n" + CubeObject())},
        {"nothing but a header", Document("")},
        {"only hidden objects", Document(CubeObject("\tvisible 0\n"))},
        {"only degenerate faces", Replace(Document(triangle), "0 1 0\n", "2 0 0\n")},
        {"facet not a number", Replace(cube, "Object \"cube\" {\n", "Object \"cube\" {\n\tfacet wide\n")},
        {"very long line", Replace(cube, "1 1 1\n", "1 1 " + std::string(1 << 20, '9') + "\n")},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseMqo(c.text)) << c.name;
}

TEST(MqoParse, EveryTruncationIsRejected) {
    // Holds a skipped chunk, a material list and two objects, so the cuts fall within each kind of
    // content. The globe is kept tiny because the text is parsed again for every length.
    const std::string text = Document(
        "Scene {\n\tpos 0 0 1500\n}\n"
        "Material 2 {\n\t\"a\" col(1 0 0 1) dif(0.5)\n\t\"b\" col(0 0 1 1)\n}\n" +
        CubeObject() + SphereObject(4, 3));
    ASSERT_TRUE(ParseMqo(text));
    // One past the "f" of the last Eof. The loop stops short of this length, so the longest cut
    // ends in "Eo"; losing just the final newline is not tested.
    const std::size_t complete = text.rfind("Eof") + 3;
    for (std::size_t length = 0; length < complete; ++length) {
        EXPECT_FALSE(ParseMqo(std::string_view(text).substr(0, length))) << "cut at byte " << length;
    }
}

TEST(MqoParse, DeepNestingInSkippedChunksIsFine) {
    // Deep enough that a parser calling itself once per level would risk running out of stack.
    const std::size_t depth = 100000;
    std::string scene = "Scene {\n";
    for (std::size_t i = 0; i < depth; ++i) scene += "a {\n";
    for (std::size_t i = 0; i < depth; ++i) scene += "}\n";
    EXPECT_TRUE(ParseMqo(Document(scene + "}\n" + CubeObject())));
    // The loops balance each other, so `scene` lacks only its own closing brace. Left out here,
    // the cube falls inside the open chunk and the document must be refused.
    EXPECT_FALSE(ParseMqo(Document(scene + CubeObject())));
}

// Documents sized to the limits in mesh.h: counts up to them parse, one
// more anywhere in the document does not.
TEST(MqoParse, LimitsCoverTheWholeDocument) {
    // `vertices` must be at least 3, as the three real corners are always written; the rest are
    // padding at the origin that no face uses. The object has extraFaces + 1 faces, so
    // kMaxMqoFaces - 1 extra ones reach the limit exactly.
    auto object = [](std::size_t vertices, std::size_t extraFaces) {
        std::string text = "Object \"o\" {\nvertex " + std::to_string(vertices) + " {\n";
        text += "0 0 0\n1 0 0\n0 1 0\n";
        for (std::size_t i = 3; i < vertices; ++i) text += "0 0 0\n";
        text += "}\nface " + std::to_string(extraFaces + 1) + " {\n3 V(0 1 2)\n";
        // One-sided faces: skipped, but they count against the face limit.
        for (std::size_t i = 0; i < extraFaces; ++i) text += "1\n";
        return text + "}\n}\n";
    };
    auto materials = [](std::size_t count) {
        std::string text = "Material " + std::to_string(count) + " {\n";
        for (std::size_t i = 0; i < count; ++i) text += "\"\"\n";
        return text + "}\n";
    };
    // The two-object cases rely on even limits. With a limit of 10, 5 + 6 = 11 is one over; with
    // 11 the halves round down and 5 + 6 would only reach it. Neither object breaks the limit
    // alone, so the counts must add up across objects.
    const std::size_t halfVertices = kit::kMaxMqoVertices / 2;
    const std::size_t halfFaces = kit::kMaxMqoFaces / 2;
    const struct {
        const char* name;
        std::string body;
        bool parses;
    } cases[] = {
        {"vertices at the limit", object(kit::kMaxMqoVertices, 0), true},
        {"one vertex too many", object(kit::kMaxMqoVertices + 1, 0), false},
        {"vertices over the limit in two objects", object(halfVertices, 0) + object(halfVertices + 1, 0), false},
        {"faces at the limit", object(3, kit::kMaxMqoFaces - 1), true},
        {"one face too many", object(3, kit::kMaxMqoFaces), false},
        {"faces over the limit in two objects", object(3, halfFaces - 1) + object(3, halfFaces), false},
        {"materials at the limit", materials(kit::kMaxMqoMaterials) + object(3, 0), true},
        {"one material too many", materials(kit::kMaxMqoMaterials + 1) + object(3, 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseMqo(Document(c.body)).has_value(), c.parses) << c.name;
}

// The fuzzer's seeds must stay valid models, or it starts from nothing.
TEST(MqoCorpus, EverySeedIsAModel) {
    const std::filesystem::path corpus = std::filesystem::path(TEST_DATA_DIR) / "mqo_corpus";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Binary mode hands the parser the file's exact bytes, line ends included.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto mesh = ParseMqo(text);
        EXPECT_TRUE(mesh && !mesh->vertices.empty()) << entry.path();
        ++seeds;
    }
    // An empty folder would otherwise pass without a single model having been checked.
    EXPECT_GT(seeds, 0);
}

}  // namespace
