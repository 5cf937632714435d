/*
 * Turns the Kit drawing calls into calls on the active renderer, cleaning up their arguments on
 * the way. A draw or state call is recorded with the values the caller passed, then clamped or
 * checked, and forwarded only while the kit is started. Image and model handles are indexes into
 * two vectors shared by the load and draw functions; a model's pose is kept here and becomes a
 * matrix only when the model is drawn. Font size and style are also held here and go along with
 * each text draw.
 */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>

#include "platform/font.h"
#include "platform/kit_internal.h"

namespace kit {
namespace {

// Model files beyond this are taken as broken rather than read.
constexpr std::streamoff kMaxModelFileBytes = 64 << 20;

// The setters each replace one part, so their order doesn't matter; KitDrawModel combines the
// parts. The defaults leave a newly loaded model unscaled and unturned at the origin.
struct ModelPose {
    glm::vec3 scale{1.0f};
    glm::vec3 position{0.0f};
    glm::mat3 rotation{1.0f};
};

int fontSize = 16;
int fontStyle = 2;
std::vector<int> images;  // handles in use; the renderer keeps the pixels
std::vector<ModelPose> models;

int Clamp255(int value) { return std::clamp(value, 0, 255); }

// Handles run from 0 to size - 1, so -1 from a failed load is refused here, as is any handle once
// DrawStop has emptied the vector.
bool ValidImage(int image) { return image >= 0 && image < static_cast<int>(images.size()); }

bool ValidModel(int model) { return model >= 0 && model < static_cast<int>(models.size()); }

glm::vec3 ToGlm(Vec3 v) { return glm::vec3(v.x, v.y, v.z); }

// The model's +z along zAxis and its +y toward yAxis, made perpendicular;
// the identity when zAxis has no direction.
glm::mat3 BasisFrom(glm::vec3 zAxis, glm::vec3 yAxis) {
    const float zLength = glm::length(zAxis);
    // Written as a negated comparison so that a NaN length, for which every comparison is false,
    // also takes the identity.
    if (!(zLength > 0.0f) || !std::isfinite(zLength)) {
        return glm::mat3(1.0f);
    }
    const glm::vec3 z = zAxis / zLength;
    // Removes the part of yAxis that lies along z. With zAxis (0,0,2) and yAxis (0,1,1), z is
    // (0,0,1), the dot product is 1 and y becomes (0,1,0).
    glm::vec3 y = yAxis - z * glm::dot(yAxis, z);
    // The threshold is relative to yAxis, so its length doesn't matter, and a zero or NaN yAxis
    // fails it too. The replacement starts from world y unless z is nearly parallel to that, then
    // from world x: z = (0,1,0) gives y = (1,0,0).
    if (!(glm::length(y) > 1e-6f * glm::length(yAxis)) || !std::isfinite(glm::length(y))) {
        // Up along the axis: any perpendicular will do.
        y = std::abs(z.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) - z * z.y : glm::vec3(1.0f, 0.0f, 0.0f) - z * z.x;
    }
    y = glm::normalize(y);
    // The arguments are columns, the images of the model's x, y and z. Taking x as y cross z keeps
    // the basis right-handed, so the model is turned and not mirrored.
    return glm::mat3(glm::cross(y, z), y, z);
}

}  // namespace

void DrawStart() {
    fontSize = 16;
    fontStyle = 2;
    Renderer& renderer = ActiveRenderer();
    renderer.SetBlend(kKitBlendOpaque, 255);
    renderer.SetTint(255, 255, 255);
    renderer.SetDepthTest(false);
    renderer.SetSampling(0);
}

// Handles from before this call stop being valid, and numbering begins at 0 again with the next
// load.
void DrawStop() {
    images.clear();
    models.clear();
}

}  // namespace kit

using kit::Record;
using kit::RecordText;

void KitClearScreen() {
    Record("KitClearScreen");
    if (kit::Started()) {
        kit::ActiveRenderer().Clear();
    }
}

KitColor KitRGB(int r, int g, int b) {
    // Packs red in bits 16-23, green in 8-15 and blue in 0-7. Clamping first keeps one channel
    // from spilling into another: (300, 128, -5) gives 0xFF8000.
    return static_cast<KitColor>(kit::Clamp255(r)) << 16 | static_cast<KitColor>(kit::Clamp255(g)) << 8 |
           static_cast<KitColor>(kit::Clamp255(b));
}

void KitSetBlend(int mode, int amount) {
    Record("KitSetBlend", mode, amount);
    if (kit::Started()) {
        const bool known = mode == kKitBlendOpaque || mode == kKitBlendAlpha || mode == kKitBlendAdditive ||
                           mode == kKitBlendMultiply;
        kit::ActiveRenderer().SetBlend(known ? mode : kKitBlendOpaque, kit::Clamp255(amount));
    }
}

void KitSetTint(int r, int g, int b) {
    Record("KitSetTint", r, g, b);
    if (kit::Started()) {
        kit::ActiveRenderer().SetTint(kit::Clamp255(r), kit::Clamp255(g), kit::Clamp255(b));
    }
}

void KitDrawRect(int x1, int y1, int x2, int y2, KitColor colour, int filled) {
    Record("KitDrawRect", x1, y1, x2, y2, colour, filled);
    if (kit::Started()) {
        // The corners may come in any order; the renderer gets the smaller coordinates first.
        kit::ActiveRenderer().DrawRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                                       colour, filled != 0);
    }
}

void KitDrawLine(int x1, int y1, int x2, int y2, KitColor colour, int thickness) {
    Record("KitDrawLine", x1, y1, x2, y2, colour, thickness);
    if (kit::Started()) {
        kit::ActiveRenderer().DrawLine(x1, y1, x2, y2, colour, std::max(thickness, 1));
    }
}

void KitDrawCircle(int x, int y, int radius, KitColor colour, int filled) {
    Record("KitDrawCircle", x, y, radius, colour, filled);
    if (kit::Started() && radius >= 0) {
        kit::ActiveRenderer().DrawCircle(x, y, radius, colour, filled != 0);
    }
}

void KitDrawPixel(int x, int y, KitColor colour) {
    Record("KitDrawPixel", x, y, colour);
    if (kit::Started()) {
        kit::ActiveRenderer().DrawPixel(x, y, colour);
    }
}

int KitLoadImage(const char* path, int flags) {
    (void)flags;
    if (!kit::Started() || path == nullptr) {
        return -1;
    }
    const std::string file = kit::ResolveMediaPath(path);
    if (file.empty()) {
        return kit::ReportMediaFailure(path, kit::kMediaNotFound);
    }
    std::string why;
    const std::optional<kit::ImageData> image = kit::LoadBmp(file, &why);
    if (!image) {
        return kit::ReportMediaFailure(path, ("not a BMP image this game can read (" + why + ")").c_str());
    }
    // Taken only after decoding has succeeded, so a failed load uses up no number and the handle
    // equals the index of the entry pushed next.
    const int handle = static_cast<int>(kit::images.size());
    kit::images.push_back(handle);
    kit::ActiveRenderer().AddImage(handle, *image);
    return handle;
}

void KitDrawImage(int x, int y, int image, int transparent) {
    Record("KitDrawImage", x, y, image, transparent);
    if (kit::Started() && kit::ValidImage(image)) {
        kit::ActiveRenderer().DrawImage(x, y, image, transparent != 0);
    }
}

void KitSetFontSize(int pixels) {
    Record("KitSetFontSize", pixels);
    // The same range FontGlyph clamps to, so the size held here is the one measured and drawn.
    kit::fontSize = std::clamp(pixels, 12, 96);
}

void KitSetFontStyle(int style) {
    Record("KitSetFontStyle", style);
    kit::fontStyle = style;
}

int KitTextWidth(const char* utf8Text, int lengthInBytes, int flags) {
    (void)lengthInBytes;
    (void)flags;
    return utf8Text != nullptr ? kit::FontTextWidth(utf8Text, kit::fontSize) : 0;
}

KitInkRows KitTestInkRows(const char* utf8Text, int pixelSize) {
    const int size = std::clamp(pixelSize, 12, 96);
    const int baseline = kit::FontAscent(size);
    const std::string_view text = utf8Text != nullptr ? utf8Text : "";
    KitInkRows rows;
    for (std::size_t pos = 0; pos < text.size();) {
        // NextCodepoint moves pos forward, by at least one byte even on malformed text, so the
        // loop ends although its header has no increment.
        const kit::Glyph* glyph = kit::FontGlyph(kit::NextCodepoint(text, pos), size, true);
        if (glyph == nullptr) {
            break;
        }
        if (glyph->width == 0 || glyph->height == 0) {
            continue;
        }
        // Rows count down from the top of the line while glyph->top counts up from the baseline.
        // With a baseline of 14, a glyph with top 10 and height 12 covers rows 4 up to, but not
        // including, 16.
        const int top = baseline - glyph->top;
        const int bottom = top + glyph->height;
        // An empty range is replaced, not merged, so its position can't widen the result. After
        // that the ranges are joined: 4..16 and 2..10 give 2..16.
        rows = rows.bottom == rows.top ? KitInkRows{top, bottom}
                                       : KitInkRows{std::min(rows.top, top), std::max(rows.bottom, bottom)};
    }
    return rows;
}

void KitDrawText(int x, int y, const char* utf8Text, KitColor colour, KitColor edgeColour) {
    if (utf8Text == nullptr) {
        return;
    }
    RecordText("KitDrawText", utf8Text, x, y, colour, edgeColour, kit::fontSize);
    if (kit::Started()) {
        kit::ActiveRenderer().DrawText(x, y, utf8Text, colour, edgeColour, kit::fontSize, kit::fontStyle);
    }
}

void KitDrawTextF(int x, int y, KitColor colour, const char* format, ...) {
    // The longest line the screen can show, with room to spare.
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 511 bytes and still terminated. KitDrawText then does the recording.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    KitDrawText(x, y, text, colour, 0);
}

void KitSetDepthTest(int flag) {
    Record("KitSetDepthTest", flag);
    if (kit::Started()) {
        kit::ActiveRenderer().SetDepthTest(flag != 0);
    }
}

void KitSetSampling(int mode) {
    Record("KitSetSampling", mode);
    if (kit::Started()) {
        kit::ActiveRenderer().SetSampling(mode != 0 ? 1 : 0);
    }
}

void KitDrawBillboard(float x, float y, float z, float cx, float cy, float size, float angleRadians, int image,
                      int transparent, int mirror) {
    Record("KitDrawBillboard", x, y, z, cx, cy, size, angleRadians, image, transparent, mirror);
    // The comparison drops zero, negative and NaN sizes; infinity would pass it, hence the
    // separate finite check.
    if (kit::Started() && kit::ValidImage(image) && size > 0.0f && std::isfinite(size) && std::isfinite(x) &&
        std::isfinite(y) && std::isfinite(z) && std::isfinite(angleRadians)) {
        kit::ActiveRenderer().DrawBillboard(glm::vec3(x, y, z), cx, cy, size, angleRadians, image, transparent != 0,
                                            mirror != 0);
    }
}

int KitLoadModel(const char* path) {
    if (!kit::Started() || path == nullptr) {
        return -1;
    }
    const std::string file = kit::ResolveMediaPath(path);
    if (file.empty()) {
        return kit::ReportMediaFailure(path, kit::kMediaNotFound);
    }
    std::ifstream in(kit::FilePath(file), std::ios::binary);
    // Seeking to the end first gives the size, so the limit is checked before any memory is
    // allocated for the text.
    in.seekg(0, std::ios::end);
    const std::streamoff bytes = in.tellg();
    if (!in || bytes < 0) {
        return kit::ReportMediaFailure(path, "cannot be read");
    }
    if (bytes > kit::kMaxModelFileBytes) {
        return kit::ReportMediaFailure(path, "too large for a model");
    }
    in.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    // A read that delivers fewer bytes than were measured fails the stream, so a partial file
    // doesn't reach the parser.
    if (!in.read(text.data(), bytes)) {
        return kit::ReportMediaFailure(path, "cannot be read");
    }
    const std::optional<kit::Mesh> mesh = kit::ParseMqo(text);
    if (!mesh) {
        return kit::ReportMediaFailure(path, "not a Metasequoia model this game can read");
    }
    const int handle = static_cast<int>(kit::models.size());
    kit::models.emplace_back();
    kit::ActiveRenderer().AddModel(handle, *mesh);
    return handle;
}

void KitSetModelScale(int model, Vec3 scale) {
    Record("KitSetModelScale", model, scale.x, scale.y, scale.z);
    // No Started check is needed: models gains entries only through KitLoadModel, which has one.
    if (kit::ValidModel(model)) {
        kit::models[static_cast<std::size_t>(model)].scale = kit::ToGlm(scale);
    }
}

void KitSetModelPosition(int model, Vec3 position) {
    Record("KitSetModelPosition", model, position.x, position.y, position.z);
    if (kit::ValidModel(model)) {
        kit::models[static_cast<std::size_t>(model)].position = kit::ToGlm(position);
    }
}

void KitSetModelRotation(int model, Vec3 zAxis, Vec3 yAxis, float twistRadians) {
    Record("KitSetModelRotation", model, zAxis.x, zAxis.y, zAxis.z, yAxis.x, yAxis.y, yAxis.z, twistRadians);
    if (kit::ValidModel(model)) {
        // A turn about the model's own z. Being on the right of the product it applies before the
        // basis, so it rolls the model without changing where its +z points. A non-finite angle
        // counts as no twist.
        const glm::mat3 twist(glm::rotate(glm::mat4(1.0f), std::isfinite(twistRadians) ? twistRadians : 0.0f,
                                          glm::vec3(0.0f, 0.0f, 1.0f)));
        kit::models[static_cast<std::size_t>(model)].rotation =
            kit::BasisFrom(kit::ToGlm(zAxis), kit::ToGlm(yAxis)) * twist;
    }
}

void KitDrawModel(int model) {
    Record("KitDrawModel", model);
    if (kit::Started() && kit::ValidModel(model)) {
        const kit::ModelPose& pose = kit::models[static_cast<std::size_t>(model)];
        glm::mat4 world(pose.rotation);
        // Column 3 holds the translation; the conversion from mat3 left the rest of the added row
        // and column as in the identity.
        world[3] = glm::vec4(pose.position, 1.0f);
        // glm::scale multiplies on the right, so a vertex is scaled along the model's own axes,
        // then rotated, then moved. Unrotated, with scale 2 and position (5,0,0), the vertex
        // (1,0,0) lands at (7,0,0).
        kit::ActiveRenderer().DrawModel(model, glm::scale(world, pose.scale));
    }
}
