#pragma once

// The system's fonts, apart from the game's own media/font.ttf: one side a
// platform, chosen by the build (font_catalog_fontconfig.cpp where
// fontconfig knows the fonts, font_catalog_windows.cpp on Windows,
// font_catalog_web.cpp in the browser, which has none to offer).

#include <optional>
#include <string>

namespace kit {

struct FontFile {
    std::string path;  // UTF-8
    int faceIndex = 0;
};

// The catalogue is read at FontCatalogOpen and kept until FontCatalogClose;
// without one (fontconfig failing to start) every lookup finds nothing.
void FontCatalogOpen();
void FontCatalogClose();

// The system's fixed-pitch Japanese face: IPAGothic, else any fixed-pitch
// (mono or dual spacing) Japanese face, the first by path so the choice does
// not depend on the order the folders were scanned (fontconfig); MS Gothic
// (Windows).
std::optional<FontFile> CatalogJapaneseFont();

// A face that may draw the code point, to stand in for the game's font
// glyph by glyph (the caller checks that it really has it); with 0, a face
// for plain Latin text.
std::optional<FontFile> CatalogFontCovering(char32_t codepoint);

}  // namespace kit
