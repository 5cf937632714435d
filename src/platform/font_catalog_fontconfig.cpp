#include <fontconfig/fontconfig.h>

#include <optional>

#include "platform/font_catalog.h"

namespace kit {
namespace {

// fontconfig's configuration, with its list of fonts; null when it could not
// start.
FcConfig* catalog = nullptr;

std::optional<FontFile> FileOfPattern(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

bool HasFamily(FcPattern* pattern, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) {
            return true;
        }
    }
    return false;
}

// Fontconfig's best match for `pattern` after its substitutions, or null;
// `pattern` is destroyed either way.
FcPattern* BestMatch(FcConfig* config, FcPattern* pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// fontconfig always answers a match with its best substitute, so the
// family of the answer is checked: a Latin-only substitute would draw
// Japanese text as boxes.
std::optional<FontFile> FontconfigFamily(FcConfig* config, const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (pattern == nullptr) {
        return std::nullopt;
    }
    FcPattern* match = BestMatch(config, pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> found;
    if (HasFamily(match, family)) {
        found = FileOfPattern(match);
    }
    FcPatternDestroy(match);
    return found;
}

// Any Japanese face whose glyphs come in one or two fixed widths, the first
// by file path.
std::optional<FontFile> FontconfigFixedPitchJapanese(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SPACING, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> best;
    for (int i = 0; i < fonts->nfont; ++i) {
        int spacing = 0;
        if (FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing) != FcResultMatch || spacing < FC_DUAL) {
            continue;
        }
        std::optional<FontFile> file = FileOfPattern(fonts->fonts[i]);
        if (file && (!best || file->path < best->path)) {
            best = file;
        }
    }
    FcFontSetDestroy(fonts);
    return best;
}

}  // namespace

void FontCatalogOpen() { catalog = FcInitLoadConfigAndFonts(); }

void FontCatalogClose() {
    if (catalog != nullptr) {
        FcConfigDestroy(catalog);
    }
    catalog = nullptr;
}

std::optional<FontFile> CatalogJapaneseFont() {
    if (catalog == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> found = FontconfigFamily(catalog, "IPAGothic");
    if (!found) {
        found = FontconfigFixedPitchJapanese(catalog);
    }
    return found;
}

// The face fontconfig offers for a code point (or, with 0, for plain text),
// when it really has the glyph.
std::optional<FontFile> CatalogFontCovering(char32_t codepoint) {
    if (catalog == nullptr) {
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    const FcChar32 wanted = codepoint == 0 ? FcChar32{'A'} : static_cast<FcChar32>(codepoint);
    FcCharSetAddChar(chars, wanted);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    FcPattern* match = BestMatch(catalog, pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    std::optional<FontFile> found;
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, wanted)) {
        found = FileOfPattern(match);
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace kit
