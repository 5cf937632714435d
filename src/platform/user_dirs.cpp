/*
 * Answers questions about the player's system, such as the settings folder, preferred languages
 * and command line, as std::string values; buffers that SDL or Windows allocates are copied and
 * then freed here.
 */
#include <SDL.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_internal.h"

std::string KitUserPrefDir() {
    // SDL_GetPrefPath needs no SDL_Init. It creates the folder and ends the
    // path with a separator, which the callers do not expect.
    char* path = SDL_GetPrefPath("", "shooting3d");
    if (path == nullptr) return "";
    std::string dir(path);
    SDL_free(path);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

void KitFilesChanged() {
#if defined(__EMSCRIPTEN__)
    // The page keeps the folder in IndexedDB and writes it through.
    EM_ASM(if (Module['onFilesSaved']) Module['onFilesSaved']());
#endif
}

std::vector<std::string> KitPreferredLanguages() {
    std::vector<std::string> languages;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) return languages;
    // SDL ends the array with an entry whose language is null. The country may be missing: en with
    // US gives en_US, en alone stays en.
    for (const SDL_Locale* locale = locales; locale->language != nullptr; ++locale) {
        std::string name = locale->language;
        if (locale->country != nullptr) name += std::string("_") + locale->country;
        languages.push_back(std::move(name));
    }
    SDL_free(locales);
    return languages;
}

std::string KitMediaFile(const char* path) { return kit::ResolveMediaPath(path); }

std::vector<std::string> KitArguments(int argc, char** argv) {
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    // The narrow argv is in the ANSI code page and can lose characters, so the wide command line
    // is split instead.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    // Entry 0 is the program's name.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(kit::Utf8Path(wide[i]));
    }
    LocalFree(wide);
    return arguments;
#else
    // With argc 0 both ends are argv, which gives an empty list rather than a range starting past
    // its end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}
