#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kit {

// One rasterised glyph. `id` is unique across sizes and styles, for caches.
struct Glyph {
    std::uint32_t id = 0;
    int width = 0;    // bitmap size in pixels
    int height = 0;
    int left = 0;     // bitmap origin relative to the pen on the baseline
    int top = 0;      // pixels above the baseline (down is negative)
    int advance = 0;  // whole pixels to the next pen position
    std::vector<std::uint8_t> coverage;  // width*height, 0..255, top row first
};

// Finds the font: media/font.ttf if present, then the system's fixed-pitch
// Japanese face (font_catalog.h: IPAGothic or any fixed-pitch Japanese face
// through fontconfig; MS Gothic on Windows).
// A face counts only if FreeType can scale it to every line size, 12 to
// 96. Code points it lacks are drawn glyph by glyph from any installed face
// that has them. A media/font.ttf that cannot be used, or a folder in its
// place, costs one line on stderr naming it and the font used instead.
// Without a Japanese font it prints one line on stderr naming the package
// to install and draws with whatever font there is; with no font at all
// text measures 0 and draws nothing. Returns whether a font was found.
bool FontOpen();
void FontClose();

// Pixels from the top of a line of the given size down to its baseline.
int FontAscent(int pixelSize);
// The glyph of a code point at a pixel size (clamped to 12..96), cached for
// the life of the font; nullptr without a font.
const Glyph* FontGlyph(char32_t codepoint, int pixelSize, bool antiAliased);
// Sum of the advances of the UTF-8 text, at most INT_MAX.
int FontTextWidth(std::string_view utf8, int pixelSize);

// Decodes one code point at `pos` and advances it; malformed bytes give
// U+FFFD and advance by one.
char32_t NextCodepoint(std::string_view utf8, std::size_t& pos);

}  // namespace kit
