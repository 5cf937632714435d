#include "platform/font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "platform/font_catalog.h"
#include "platform/kit_internal.h"

namespace kit {
namespace {

constexpr int kMinPixelSize = 12;
constexpr int kMaxPixelSize = 96;
constexpr char32_t kReplacement = 0xFFFD;

// A font file that FreeType reads through the kit rather than opens by
// name: FreeType's Windows side reads a name in the ANSI code page, and a
// game unpacked under C:\Users\山田 must find its media/font.ttf all the
// same. Lives as long as its face.
struct FontSource {
    FT_StreamRec stream{};
    std::ifstream in;
};

// FreeType's read callback: `count` bytes at `offset`, returning how many
// were read; a `count` of 0 is a seek alone, returning 0 on success.
unsigned long ReadFontSource(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    std::ifstream& in = static_cast<FontSource*>(stream->descriptor.pointer)->in;
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (count == 0) {
        return in ? 0 : 1;
    }
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return static_cast<unsigned long>(in.gcount());
}

// The file at `path` (UTF-8) as a FreeType stream; null when it cannot be
// read or is empty.
std::unique_ptr<FontSource> OpenFontSource(const std::string& path) {
    auto source = std::make_unique<FontSource>();
    source->in.open(FilePath(path), std::ios::binary | std::ios::ate);
    const std::streamoff size = source->in.tellg();
    if (!source->in || size <= 0 || static_cast<unsigned long long>(size) > ULONG_MAX) {
        return nullptr;
    }
    source->stream.size = static_cast<unsigned long>(size);
    source->stream.descriptor.pointer = source.get();
    source->stream.read = ReadFontSource;
    return source;
}

struct Face {
    FT_Face face = nullptr;
    std::unique_ptr<FontSource> source;
    std::string path;
    // Design units from the top of a line to its bottom: ascender minus
    // descender. A line of pixel size s maps exactly this many units to s
    // pixels, so every glyph of a line stays inside its s-pixel box.
    int lineUnits = 1;
    int sizeSet = 0;
};

struct FontState {
    FT_Library library = nullptr;
    // faces[0] is the game's font; the others stand in for it glyph by
    // glyph, for code points it lacks.
    std::vector<Face> faces;
    // By code point: the index in faces that draws it.
    std::unordered_map<char32_t, std::size_t> faceOf;
    // Node-based, so the Glyph pointers handed out stay valid as it grows.
    std::unordered_map<std::uint32_t, Glyph> glyphs;
};

FontState gFont;
// Never reset, so ids stay unique across FontClose/FontOpen and a renderer's
// atlas cache can never confuse an old glyph with a new one.
std::uint32_t gNextGlyphId = 1;

int ClampSize(int pixelSize) { return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize); }

constexpr const char* kBundledFont = "media\\font.ttf";

std::optional<FontFile> BundledFont() {
    std::string path = ResolveMediaPath(kBundledFont);
    if (path.empty()) {
        return std::nullopt;
    }
    return FontFile{std::move(path), 0};
}

// The em, in 26.6 pixels, that makes one line exactly pixelSize tall.
long EmFor(const Face& face, int pixelSize) {
    return std::lround(64.0 * pixelSize * face.face->units_per_EM / face.lineUnits);
}

// Sets the face to the size of a line pixelSize tall; false when FreeType
// cannot scale it so, as for a face whose line is so much taller than its
// em that the em would come to less than a pixel.
bool SetLineSize(Face& face, int pixelSize) {
    if (face.sizeSet == pixelSize) {
        return true;
    }
    face.sizeSet = 0;
    if (FT_Set_Char_Size(face.face, 0, EmFor(face, pixelSize), 72, 72) != 0) {
        return false;
    }
    face.sizeSet = pixelSize;
    return true;
}

// Adds the face to faces, or finds it there; its index, or -1 when the file
// cannot be read, is not a scalable font or cannot be scaled to every line
// size the kit draws.
int OpenFace(const FontFile& file) {
    for (std::size_t i = 0; i < gFont.faces.size(); ++i) {
        if (gFont.faces[i].path == file.path) {
            return static_cast<int>(i);
        }
    }
    Face opened;
    opened.source = OpenFontSource(file.path);
    if (opened.source == nullptr) {
        return -1;
    }
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &opened.source->stream;
    if (FT_Open_Face(gFont.library, &args, file.faceIndex, &opened.face) != 0) {
        return -1;
    }
    opened.path = file.path;
    opened.lineUnits = std::max(1, opened.face->ascender - opened.face->descender);
    if (!FT_IS_SCALABLE(opened.face) || !SetLineSize(opened, kMaxPixelSize) || !SetLineSize(opened, kMinPixelSize)) {
        FT_Done_Face(opened.face);
        return -1;
    }
    gFont.faces.push_back(std::move(opened));
    return static_cast<int>(gFont.faces.size()) - 1;
}

// The face that draws the code point: the game's font, or the first
// stand-in that has it; the game's font (its .notdef box) when none does.
std::size_t FaceFor(char32_t codepoint) {
    if (FT_Get_Char_Index(gFont.faces[0].face, codepoint) != 0) {
        return 0;
    }
    const auto known = gFont.faceOf.find(codepoint);
    if (known != gFont.faceOf.end()) {
        return known->second;
    }
    std::size_t chosen = 0;
    if (const std::optional<FontFile> file = CatalogFontCovering(codepoint)) {
        const int index = OpenFace(*file);
        if (index > 0 && FT_Get_Char_Index(gFont.faces[static_cast<std::size_t>(index)].face, codepoint) != 0) {
            chosen = static_cast<std::size_t>(index);
        }
    }
    gFont.faceOf.emplace(codepoint, chosen);
    return chosen;
}

// From the design advance rather than the hinted one, so the width is the
// same for anti-aliased and monochrome glyphs and a fixed-pitch face keeps
// its half-width glyphs exactly half as wide as full-width ones.
int Advance(const Face& face, FT_UInt index, int pixelSize) {
    FT_Fixed units = 0;
    if (FT_Get_Advance(face.face, index, FT_LOAD_NO_SCALE, &units) != 0) {
        return 0;
    }
    return static_cast<int>(std::lround(static_cast<double>(units) * pixelSize / face.lineUnits));
}

Glyph Rasterise(char32_t codepoint, int pixelSize, bool antiAliased) {
    Face& face = gFont.faces[FaceFor(codepoint)];
    // Index 0 is the face's .notdef box, drawn for code points no face has.
    const FT_UInt index = FT_Get_Char_Index(face.face, codepoint);
    Glyph glyph;
    glyph.id = gNextGlyphId++;
    glyph.advance = Advance(face, index, pixelSize);
    // Every face took the smallest and largest sizes when it was opened; one
    // that still fails draws nothing rather than a glyph of whatever size it
    // had before.
    if (!SetLineSize(face, pixelSize)) {
        return glyph;
    }
    // Light hinting for anti-aliased text: IPAGothic's own hints, at the
    // sizes a line of 12 to 24 pixels gives its em, flatten the underscore
    // to no rows at all, so that "bad_file_name" read as "bad file name".
    const FT_Int32 flags = antiAliased ? FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT
                                       : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (FT_Load_Glyph(face.face, index, flags) != 0) {
        return glyph;
    }
    const FT_GlyphSlot slot = face.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int row = 0; row < glyph.height; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* target = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
        for (int column = 0; column < glyph.width; ++column) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                const bool set = (source[column >> 3] & (0x80 >> (column & 7))) != 0;
                target[column] = set ? 255 : 0;
            } else {
                target[column] = source[column];
            }
        }
    }
    return glyph;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool FontOpen() {
    if (!gFont.faces.empty()) {
        return true;
    }
    if (FT_Init_FreeType(&gFont.library) != 0) {
        std::fprintf(stderr, "shooting3d: FreeType cannot start; text will not be drawn\n");
        return false;
    }
    FontCatalogOpen();
    // The bundled font, when there is one, is the player's choice: if it
    // cannot be used, or a folder stands in its place, the line says so
    // rather than that no font was found.
    const std::optional<FontFile> bundled = BundledFont();
    if (bundled && OpenFace(*bundled) == 0) {
        return true;
    }
    std::string problem;
    if (bundled) {
        problem = bundled->path + " is unreadable or not a font this game can scale";
    } else if (const std::optional<UnusableMedia> inTheWay = FindUnusableMedia(kBundledFont)) {
        problem = inTheWay->path + " is " + inTheWay->reason;
    }
    const std::optional<FontFile> system = CatalogJapaneseFont();
    if (system && OpenFace(*system) == 0) {
        if (!problem.empty()) {
            std::fprintf(stderr, "shooting3d: %s; using %s instead\n", problem.c_str(), system->path.c_str());
        }
        return true;
    }
    // No Japanese font: whatever font there is still draws what it has,
    // glyph by glyph with any stand-ins.
    const std::optional<FontFile> any = CatalogFontCovering(0);
    const bool someFont = any && OpenFace(*any) == 0;
    const char* const outcome = someFont ? "Japanese text will show as boxes" : "text will not be drawn";
    if (problem.empty()) {
        std::fprintf(stderr,
                     "shooting3d: no Japanese font found, %s; install the package fonts-ipafont-gothic "
                     "(or put a font at media/font.ttf)\n",
                     outcome);
    } else {
        std::fprintf(stderr,
                     "shooting3d: %s, and no Japanese font was found, %s; install the package "
                     "fonts-ipafont-gothic\n",
                     problem.c_str(), outcome);
    }
    if (!someFont) {
        FontClose();
    }
    return someFont;
}

void FontClose() {
    gFont.glyphs.clear();
    for (Face& face : gFont.faces) {
        FT_Done_Face(face.face);
    }
    if (gFont.library != nullptr) {
        FT_Done_FreeType(gFont.library);
    }
    FontCatalogClose();
    gFont = FontState{};
}

int FontAscent(int pixelSize) {
    if (gFont.faces.empty()) {
        return 0;
    }
    const int size = ClampSize(pixelSize);
    const Face& face = gFont.faces[0];
    return static_cast<int>(std::lround(static_cast<double>(size) * face.face->ascender / face.lineUnits));
}

const Glyph* FontGlyph(char32_t codepoint, int pixelSize, bool antiAliased) {
    if (gFont.faces.empty()) {
        return nullptr;
    }
    const int size = ClampSize(pixelSize);
    if (codepoint > 0x10FFFF) {
        codepoint = kReplacement;
    }
    // 21 bits of code point, 7 of size (12..96), 1 of style.
    const std::uint32_t key = static_cast<std::uint32_t>(codepoint) |
                              static_cast<std::uint32_t>(size) << 21 | (antiAliased ? 1u << 28 : 0u);
    auto found = gFont.glyphs.find(key);
    if (found == gFont.glyphs.end()) {
        found = gFont.glyphs.emplace(key, Rasterise(codepoint, size, antiAliased)).first;
    }
    return &found->second;
}

int FontTextWidth(std::string_view utf8, int pixelSize) {
    // Summed wide and capped, so that no text, however long, wraps round
    // to a negative width.
    long long width = 0;
    for (std::size_t pos = 0; pos < utf8.size() && width < INT_MAX;) {
        const Glyph* glyph = FontGlyph(NextCodepoint(utf8, pos), pixelSize, true);
        if (glyph == nullptr) {
            return 0;
        }
        width += glyph->advance;
    }
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

char32_t NextCodepoint(std::string_view utf8, std::size_t& pos) {
    if (pos >= utf8.size()) {
        return kReplacement;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    // The allowed range of the second byte excludes overlong forms (E0, F0),
    // UTF-16 surrogates (ED) and code points past U+10FFFF (F4).
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        secondMin = lead == 0xE0 ? 0xA0 : 0x80;
        secondMax = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        secondMin = lead == 0xF0 ? 0x90 : 0x80;
        secondMax = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + length > utf8.size() || byte(1) < secondMin || byte(1) > secondMax) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) {
            ++pos;
            return kReplacement;
        }
        value = value << 6 | (byte(i) & 0x3F);
    }
    pos += length;
    return value;
}

}  // namespace kit
