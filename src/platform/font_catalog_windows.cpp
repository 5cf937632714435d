#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/font_catalog.h"
#include "platform/kit_internal.h"

namespace kit {
namespace {

// The fonts folder, C:\Windows\Fonts on most systems; empty when unknown.
std::filesystem::path fontsFolder;

std::optional<FontFile> Installed(const wchar_t* name) {
    std::error_code error;
    const std::filesystem::path path = fontsFolder / name;
    if (fontsFolder.empty() || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return FontFile{Utf8Path(path), 0};
}

}  // namespace

void FontCatalogOpen() {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    fontsFolder = length > 0 && length < MAX_PATH ? std::filesystem::path(windows) / L"Fonts" : std::filesystem::path();
}

void FontCatalogClose() { fontsFolder.clear(); }

// MS Gothic: fixed-pitch, on every Windows that can show Japanese.
std::optional<FontFile> CatalogJapaneseFont() { return Installed(L"msgothic.ttc"); }

// MS Gothic covers Japanese and Latin text; Segoe UI, on every Windows,
// Latin text where it is absent.
std::optional<FontFile> CatalogFontCovering(char32_t) {
    std::optional<FontFile> found = Installed(L"msgothic.ttc");
    return found ? found : Installed(L"segoeui.ttf");
}

}  // namespace kit
