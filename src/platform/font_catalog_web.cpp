#include "platform/font_catalog.h"

// A page in the browser sees no font files of the system's: the game's font
// is media/font.ttf, shipped with the page, and nothing stands in for it.

namespace kit {

void FontCatalogOpen() {}

void FontCatalogClose() {}

std::optional<FontFile> CatalogJapaneseFont() { return std::nullopt; }

std::optional<FontFile> CatalogFontCovering(char32_t) { return std::nullopt; }

}  // namespace kit
