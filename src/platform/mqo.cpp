#include "platform/mesh.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "math/float_text.h"
#include "math/trig.h"

namespace kit {
namespace {

// The fewest bytes a line of each chunk can take, newline included: a vertex
// is "0 0 0", and a face line may be a bare vertex count that is skipped.
// A count that could not fit in the bytes left is malformed, so nothing is
// reserved for it.
constexpr std::size_t kMinVertexLineBytes = 6;
constexpr std::size_t kMinFaceLineBytes = 2;
constexpr std::size_t kMinMaterialLineBytes = 3;

// Smoothing compares every pair of triangles around a vertex. A vertex
// shared by more triangles than this is shaded flat, which bounds the work
// at this many comparisons a corner; a sphere pole of 256 segments still
// smooths.
constexpr std::size_t kMaxSmoothedFan = 256;

// Metasequoia's default smoothing angle, degrees.
constexpr double kDefaultFacetDegrees = 59.5;

// sin of the angle between a triangle's edges below which it has no area at
// float precision; its normal would be noise.
constexpr double kDegenerateSine = 1e-6;

// Lets faces exactly at the facet angle, such as exactly coplanar ones at
// facet 0, smooth despite rounding in their normals.
constexpr double kFacetCosineSlack = 1e-9;

// Defaults are Metasequoia's for the attributes a material line leaves out.
struct Material {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float diffuse = 0.8f;
    float ambient = 0.6f;
    float emission = 0.0f;
};

// Faces with no material, M(-1) or an index past the list.
constexpr Material kDefaultMaterial{{0.8f, 0.8f, 0.8f, 1.0f}, 0.8f, 0.6f, 0.0f};

// Marks a face that uses kDefaultMaterial.
constexpr std::int32_t kNoMaterial = -1;

using Vec3f = std::array<float, 3>;
using Vec3d = std::array<double, 3>;

Vec3d Sub(const Vec3f& a, const Vec3f& b) {
    return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}

double Dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The document as lines, trimmed of spaces, tabs and the CR of CRLF files.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = Trim(rest_);
            rest_ = {};
        } else {
            line = Trim(rest_.substr(0, end));
            rest_.remove_prefix(end + 1);
        }
        return true;
    }

    std::size_t BytesLeft() const { return rest_.size(); }

private:
    std::string_view rest_;
};

// Reads the fields of one line. Every read skips the spaces before it and
// fails, consuming nothing useful, when the field is not there.
class Fields {
public:
    explicit Fields(std::string_view line) : s_(line) {}

    bool AtEnd() {
        SkipSpace();
        return s_.empty();
    }

    // A run of characters up to the next space.
    std::string_view Word() {
        SkipSpace();
        std::size_t n = 0;
        while (n < s_.size() && !IsSpace(s_[n])) ++n;
        return Take(n);
    }

    std::string_view Identifier() {
        SkipSpace();
        std::size_t n = 0;
        while (n < s_.size() && IsIdentifierChar(s_[n])) ++n;
        return Take(n);
    }

    bool Literal(char c) {
        SkipSpace();
        if (s_.empty() || s_.front() != c) return false;
        s_.remove_prefix(1);
        return true;
    }

    // A double-quoted string; Shift-JIS names never contain the quote byte.
    bool Quoted() {
        if (!Literal('"')) return false;
        const std::size_t close = s_.find('"');
        if (close == std::string_view::npos) return false;
        s_.remove_prefix(close + 1);
        return true;
    }

    // A finite float ending at a space, ')' or the end of the line.
    bool Float(float& out) {
        SkipSpace();
        const auto [ptr, ec] = FloatFromChars(s_.data(), s_.data() + s_.size(), out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        return EndNumber(ptr);
    }

    bool Integer(std::int64_t& out) {
        SkipSpace();
        const auto [ptr, ec] = std::from_chars(s_.data(), s_.data() + s_.size(), out);
        if (ec != std::errc()) return false;
        return EndNumber(ptr);
    }

    // An integer that may lie outside int64; such a value reads as `tooLarge`.
    bool IntegerOr(std::int64_t& out, std::int64_t tooLarge) {
        SkipSpace();
        const auto [ptr, ec] = std::from_chars(s_.data(), s_.data() + s_.size(), out);
        if (ec == std::errc::result_out_of_range) {
            out = tooLarge;
        } else if (ec != std::errc()) {
            return false;
        }
        return EndNumber(ptr);
    }

    // The rest of a "name(" attribute through its ')'; quoted text such as a
    // texture path may hold parentheses.
    bool SkipToClose() {
        bool quoted = false;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            if (s_[i] == '"') {
                quoted = !quoted;
            } else if (s_[i] == ')' && !quoted) {
                s_.remove_prefix(i + 1);
                return true;
            }
        }
        return false;
    }

private:
    void SkipSpace() {
        while (!s_.empty() && IsSpace(s_.front())) s_.remove_prefix(1);
    }

    std::string_view Take(std::size_t n) {
        const std::string_view taken = s_.substr(0, n);
        s_.remove_prefix(n);
        return taken;
    }

    bool EndNumber(const char* ptr) {
        const std::size_t used = std::size_t(ptr - s_.data());
        if (used < s_.size() && !IsSpace(s_[used]) && s_[used] != ')') return false;
        s_.remove_prefix(used);
        return true;
    }

    std::string_view s_;
};

// The change in brace depth a line makes, ignoring braces in quoted names.
std::int64_t BraceBalance(std::string_view line) {
    std::int64_t balance = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '{') {
            ++balance;
        } else if (!quoted && c == '}') {
            --balance;
        }
    }
    return balance;
}

bool OpensChunk(std::string_view line) { return !line.empty() && line.back() == '{'; }

// "<count> {" after a chunk's keyword, the count within `limit` and within
// what the bytes left could hold.
bool ReadChunkCount(Fields& fields, std::size_t limit, std::size_t bytesLeft, std::size_t minLineBytes,
                    std::size_t& count) {
    std::int64_t n = 0;
    if (!fields.Integer(n) || n < 0 || !fields.Literal('{') || !fields.AtEnd()) return false;
    const auto unsignedCount = static_cast<std::uint64_t>(n);
    if (unsignedCount > limit || unsignedCount > bytesLeft / minLineBytes) return false;
    count = static_cast<std::size_t>(unsignedCount);
    return true;
}

struct Triangle {
    std::uint32_t corner[3];
    std::int32_t material;
};

// One object between its braces. Kept between objects so that their
// storage is reused.
struct ObjectData {
    bool visible = true;
    double facetDegrees = kDefaultFacetDegrees;
    bool haveVertices = false;
    bool haveFaces = false;
    std::vector<Vec3f> vertices;
    std::vector<Triangle> triangles;

    void Reset() {
        visible = true;
        facetDegrees = kDefaultFacetDegrees;
        haveVertices = false;
        haveFaces = false;
        vertices.clear();
        triangles.clear();
    }
};

// A triangle with area, ready for smoothing: its unit normal and the angle
// at each corner, radians.
struct LitTriangle {
    std::uint32_t corner[3];
    std::int32_t material;
    Vec3d normal;
    double angle[3];
};

class Parser {
public:
    explicit Parser(std::string_view text) : lines_(text) {}

    std::optional<Mesh> Run();

private:
    bool ReadHeader();
    bool ReadMaterials(Fields& fields);
    bool ReadMaterial(std::string_view line, Material& material);
    bool ReadObject();
    bool ReadVertices(Fields& fields);
    bool ReadFaces(Fields& fields);
    bool ReadFace(std::string_view line);
    bool SkipChunk(std::string_view openingLine);
    void EmitObject();
    void SmoothObject();

    LineReader lines_;
    std::vector<Material> materials_;
    bool haveMaterials_ = false;
    std::size_t totalVertices_ = 0;
    std::size_t totalFaces_ = 0;
    ObjectData object_;
    std::vector<LitTriangle> lit_;
    std::vector<std::uint32_t> fanStart_;
    std::vector<std::uint32_t> fan_;
    std::vector<std::uint32_t> fanFill_;
    Mesh mesh_;
    std::vector<std::int32_t> triangleMaterials_;
};

bool Parser::ReadHeader() {
    std::string_view line;
    if (!lines_.Next(line) || line != "Metasequoia Document") return false;
    if (!lines_.Next(line)) return false;
    Fields fields(line);
    if (fields.Word() != "Format" || fields.Word() != "Text" || fields.Word() != "Ver") return false;
    const std::string_view version = fields.Word();
    if (version.size() < 3 || !version.starts_with("1.") || !fields.AtEnd()) return false;
    for (const char c : version.substr(2)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An unknown chunk, nested braces and all. The opening line has been read.
bool Parser::SkipChunk(std::string_view openingLine) {
    std::int64_t depth = BraceBalance(openingLine);
    std::string_view line;
    while (depth > 0) {
        if (!lines_.Next(line)) return false;
        depth += BraceBalance(line);
    }
    return depth == 0;
}

bool Parser::ReadMaterial(std::string_view line, Material& material) {
    Fields fields(line);
    if (!fields.Quoted()) return false;
    while (!fields.AtEnd()) {
        const std::string_view name = fields.Identifier();
        if (name.empty() || !fields.Literal('(')) return false;
        if (name == "col") {
            for (float& channel : material.colour) {
                if (!fields.Float(channel)) return false;
                channel = std::fmin(std::fmax(channel, 0.0f), 1.0f);
            }
            if (!fields.Literal(')')) return false;
        } else if (name == "dif" || name == "amb" || name == "emi") {
            float& factor = name == "dif" ? material.diffuse : name == "amb" ? material.ambient : material.emission;
            if (!fields.Float(factor) || !fields.Literal(')')) return false;
            factor = std::fmin(std::fmax(factor, 0.0f), 1.0f);
        } else if (!fields.SkipToClose()) {
            return false;
        }
    }
    return true;
}

// One material list a document: a second would make M() ambiguous.
bool Parser::ReadMaterials(Fields& fields) {
    std::size_t count = 0;
    if (haveMaterials_ ||
        !ReadChunkCount(fields, kMaxMqoMaterials, lines_.BytesLeft(), kMinMaterialLineBytes, count)) {
        return false;
    }
    haveMaterials_ = true;
    materials_.reserve(count);
    std::string_view line;
    for (std::size_t i = 0; i < count; ++i) {
        Material material;
        if (!lines_.Next(line) || !ReadMaterial(line, material)) return false;
        materials_.push_back(material);
    }
    return lines_.Next(line) && line == "}";
}

bool Parser::ReadVertices(Fields& fields) {
    std::size_t count = 0;
    if (object_.haveVertices || !ReadChunkCount(fields, kMaxMqoVertices - totalVertices_, lines_.BytesLeft(),
                                                kMinVertexLineBytes, count)) {
        return false;
    }
    object_.haveVertices = true;
    totalVertices_ += count;
    object_.vertices.reserve(count);
    std::string_view line;
    for (std::size_t i = 0; i < count; ++i) {
        if (!lines_.Next(line)) return false;
        Fields coordinates(line);
        Vec3f v;
        if (!coordinates.Float(v[0]) || !coordinates.Float(v[1]) || !coordinates.Float(v[2]) ||
            !coordinates.AtEnd()) {
            return false;
        }
        object_.vertices.push_back(v);
    }
    return lines_.Next(line) && line == "}";
}

// "k V(...) M(m) UV(...) COL(...)": only triangles and quads make triangles;
// lines and other polygon sizes are left out.
bool Parser::ReadFace(std::string_view line) {
    Fields fields(line);
    std::int64_t sides = 0;
    if (!fields.Integer(sides)) return false;
    if (sides != 3 && sides != 4) return true;

    std::uint32_t v[4] = {};
    bool haveIndices = false;
    std::int32_t material = kNoMaterial;
    while (!fields.AtEnd()) {
        const std::string_view name = fields.Identifier();
        if (name.empty() || !fields.Literal('(')) return false;
        if (name == "V") {
            if (haveIndices) return false;
            haveIndices = true;
            for (std::int64_t i = 0; i < sides; ++i) {
                std::int64_t index = 0;
                if (!fields.Integer(index) || index < 0 ||
                    static_cast<std::uint64_t>(index) >= object_.vertices.size()) {
                    return false;
                }
                v[i] = static_cast<std::uint32_t>(index);
            }
            if (!fields.Literal(')')) return false;
        } else if (name == "M") {
            std::int64_t index = 0;
            if (!fields.IntegerOr(index, kNoMaterial) || !fields.Literal(')')) return false;
            material = index >= 0 && index < std::int64_t(kMaxMqoMaterials) ? std::int32_t(index) : kNoMaterial;
        } else if (!fields.SkipToClose()) {
            return false;
        }
    }
    if (!haveIndices) return false;
    object_.triangles.push_back({{v[0], v[1], v[2]}, material});
    if (sides == 4) object_.triangles.push_back({{v[0], v[2], v[3]}, material});
    return true;
}

// Faces index the vertices listed before them, so the vertex chunk comes first.
bool Parser::ReadFaces(Fields& fields) {
    std::size_t count = 0;
    if (object_.haveFaces ||
        !ReadChunkCount(fields, kMaxMqoFaces - totalFaces_, lines_.BytesLeft(), kMinFaceLineBytes, count)) {
        return false;
    }
    object_.haveFaces = true;
    totalFaces_ += count;
    object_.triangles.reserve(count);
    std::string_view line;
    for (std::size_t i = 0; i < count; ++i) {
        if (!lines_.Next(line) || !ReadFace(line)) return false;
    }
    return lines_.Next(line) && line == "}";
}

// Every object is read and checked whether or not it is visible: a hidden
// object with broken indices is as broken a file as a visible one.
bool Parser::ReadObject() {
    object_.Reset();
    std::string_view line;
    while (lines_.Next(line)) {
        if (line == "}") {
            if (object_.visible) EmitObject();
            return true;
        }
        Fields fields(line);
        const std::string_view keyword = fields.Word();
        if (keyword == "visible") {
            std::int64_t visible = 0;
            if (!fields.Integer(visible) || !fields.AtEnd()) return false;
            object_.visible = visible != 0;
        } else if (keyword == "facet") {
            float degrees = 0.0f;
            if (!fields.Float(degrees) || !fields.AtEnd()) return false;
            object_.facetDegrees = std::fmin(std::fmax(double(degrees), 0.0), 180.0);
        } else if (keyword == "vertex") {
            if (!ReadVertices(fields)) return false;
        } else if (keyword == "face") {
            if (!ReadFaces(fields)) return false;
        } else if (OpensChunk(line)) {
            if (!SkipChunk(line)) return false;
        } else if (BraceBalance(line) != 0) {
            return false;
        }
    }
    return false;
}

// Fills lit_ with the object's triangles that have area, and fan_ with the
// triangle corners around each vertex (fan_[fanStart_[v] .. fanStart_[v + 1])
// holds 3 * triangle + corner).
void Parser::SmoothObject() {
    lit_.clear();
    for (const Triangle& t : object_.triangles) {
        const Vec3f& a = object_.vertices[t.corner[0]];
        const Vec3f& b = object_.vertices[t.corner[1]];
        const Vec3f& c = object_.vertices[t.corner[2]];
        // Doubles: float coordinates up to 3.4e38 square to 1.2e77 at most.
        const Vec3d ab = Sub(b, a);
        const Vec3d ac = Sub(c, a);
        const Vec3d bc = Sub(c, b);
        const Vec3d n = Cross(ab, ac);
        const double twiceArea = std::sqrt(Dot(n, n));
        if (!(twiceArea > kDegenerateSine * std::sqrt(Dot(ab, ab)) * std::sqrt(Dot(ac, ac)))) continue;
        LitTriangle lit{{t.corner[0], t.corner[1], t.corner[2]},
                        t.material,
                        {n[0] / twiceArea, n[1] / twiceArea, n[2] / twiceArea},
                        {ArcTangent2(twiceArea, Dot(ab, ac)), ArcTangent2(twiceArea, -Dot(ab, bc)),
                         ArcTangent2(twiceArea, Dot(ac, bc))}};
        lit_.push_back(lit);
    }

    const std::size_t vertexCount = object_.vertices.size();
    fanStart_.assign(vertexCount + 1, 0);
    for (const LitTriangle& t : lit_) {
        for (const std::uint32_t v : t.corner) ++fanStart_[v + 1];
    }
    for (std::size_t v = 0; v < vertexCount; ++v) fanStart_[v + 1] += fanStart_[v];
    fan_.resize(lit_.size() * 3);
    fanFill_.assign(fanStart_.begin(), fanStart_.end() - 1);
    for (std::size_t i = 0; i < lit_.size(); ++i) {
        for (std::uint32_t k = 0; k < 3; ++k) fan_[fanFill_[lit_[i].corner[k]]++] = std::uint32_t(i * 3 + k);
    }
}

// Appends the object's triangles. A corner's normal averages, weighted by
// their angle at that vertex, the faces around it within the facet angle of
// its own face, so sharp edges stay sharp; angle weights make the result the
// same however a quad was split.
void Parser::EmitObject() {
    SmoothObject();
    const double cosFacet = Cosine(object_.facetDegrees * 3.14159265358979323846 / 180.0) - kFacetCosineSlack;

    mesh_.vertices.reserve(mesh_.vertices.size() + lit_.size() * 3);
    triangleMaterials_.reserve(triangleMaterials_.size() + lit_.size());
    for (const LitTriangle& t : lit_) {
        for (const std::uint32_t v : t.corner) {
            Vec3d normal = t.normal;
            const std::uint32_t begin = fanStart_[v];
            const std::uint32_t end = fanStart_[v + 1];
            if (end - begin <= kMaxSmoothedFan) {
                Vec3d sum = {0.0, 0.0, 0.0};
                for (std::uint32_t f = begin; f < end; ++f) {
                    const LitTriangle& other = lit_[fan_[f] / 3];
                    if (Dot(other.normal, t.normal) < cosFacet) continue;
                    const double weight = other.angle[fan_[f] % 3];
                    for (int i = 0; i < 3; ++i) sum[i] += weight * other.normal[i];
                }
                const double length = std::sqrt(Dot(sum, sum));
                // Opposite faces cancel when the facet angle is near 180.
                if (length > 1e-6) normal = {sum[0] / length, sum[1] / length, sum[2] / length};
            }
            const Vec3f& p = object_.vertices[v];
            MeshVertex out{};
            out.position[0] = p[0];
            out.position[1] = p[1];
            out.position[2] = p[2];
            for (int i = 0; i < 3; ++i) out.normal[i] = float(normal[i]);
            mesh_.vertices.push_back(out);
        }
        triangleMaterials_.push_back(t.material);
    }
}

std::optional<Mesh> Parser::Run() {
    if (!ReadHeader()) return std::nullopt;
    std::string_view line;
    bool ended = false;
    while (!ended && lines_.Next(line)) {
        Fields fields(line);
        const std::string_view keyword = fields.Word();
        if (keyword == "Eof") {
            ended = true;
        } else if (keyword == "Material") {
            if (!ReadMaterials(fields)) return std::nullopt;
        } else if (keyword == "Object") {
            if (!fields.Quoted() || !fields.Literal('{') || !fields.AtEnd() || !ReadObject()) return std::nullopt;
        } else if (OpensChunk(line)) {
            if (!SkipChunk(line)) return std::nullopt;
        } else if (BraceBalance(line) != 0) {
            return std::nullopt;
        }
    }
    // Metasequoia ends every document with Eof; without it the file was cut
    // short. A document that draws nothing is a broken asset too, not an
    // empty model.
    if (!ended || mesh_.vertices.empty()) return std::nullopt;

    for (std::size_t t = 0; t < triangleMaterials_.size(); ++t) {
        const std::int32_t index = triangleMaterials_[t];
        const Material& m = index != kNoMaterial && std::size_t(index) < materials_.size() ? materials_[std::size_t(index)]
                                                                                          : kDefaultMaterial;
        for (std::size_t k = 0; k < 3; ++k) {
            MeshVertex& v = mesh_.vertices[t * 3 + k];
            for (int i = 0; i < 4; ++i) v.colour[i] = m.colour[i];
            v.diffuse = m.diffuse;
            v.ambient = m.ambient;
            v.emission = m.emission;
        }
    }
    return std::move(mesh_);
}

}  // namespace

std::optional<Mesh> ParseMqo(std::string_view text) { return Parser(text).Run(); }

}  // namespace kit
