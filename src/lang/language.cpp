/*
 * Holds the language in use and translates the game's texts into it. The built-in catalogs are
 * parsed on the first call that needs them and never change afterwards. ChooseLanguage picks a
 * code from the system's preferences, SetLanguage makes a code current, and Tr and TrIn then look
 * texts up in that language's catalog. Until SetLanguage succeeds with another code, texts come
 * back as written.
 */
#include "lang/language.h"

#include <cstdio>
#include <map>

#include "lang/built_in_catalogs.h"
#include "lang/catalog.h"

namespace {

constexpr const char* kSourceLanguage = "ja";
constexpr const char* kFallbackLanguage = "en";
// Each catalog translates the source language's own name into its own.
constexpr const char* kNameContext = "language name";
constexpr const char* kSourceName = "日本語";

// `codes` also lists the source language, which is added without a catalog. std::less<> lets the
// map be searched by string_view without building a string.
struct Languages {
    std::vector<std::string> codes;
    std::map<std::string, Catalog, std::less<>> catalogs;
};

// The built-in catalogs, read once; a problem in one is printed then, as
// the file and line a translator can mend.
const Languages& AllLanguages() {
    // Being static and const, the catalogs stay put, so `current.catalog` and the strings handed
    // out by Tr remain valid after later language changes.
    static const Languages languages = [] {
        Languages all;
        all.codes.emplace_back(kSourceLanguage);
        for (const BuiltInCatalog& built : BuiltInCatalogs()) {
            std::vector<std::string> problems;
            Catalog catalog = ParseCatalog(built.text, problems);
            for (const std::string& problem : problems) {
                std::fprintf(stderr, "shooting3d: po/%.*s.po, %s\n", static_cast<int>(built.code.size()),
                             built.code.data(), problem.c_str());
            }
            all.codes.emplace_back(built.code);
            all.catalogs.emplace(std::string(built.code), std::move(catalog));
        }
        return all;
    }();
    return languages;
}

// Both members are set together by SetLanguage; TrIn goes by the catalog, OriginalTexts by the
// code.
struct Current {
    std::string code = kSourceLanguage;
    // nullptr for the source language.
    const Catalog* catalog = nullptr;
};
Current current;

// "en" of "en_US.UTF-8", "pt-BR" or "en@latin".
std::string_view LanguagePart(std::string_view locale) {
    // Without a separator find_first_of gives npos, and substr then takes the whole locale.
    return locale.substr(0, locale.find_first_of("_-.@"));
}

bool Speaks(std::string_view code) {
    for (const std::string& known : GameLanguages()) {
        if (known == code) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& GameLanguages() { return AllLanguages().codes; }

std::string ChooseLanguage(const std::vector<std::string>& preferred) {
    for (const std::string& locale : preferred) {
        const std::string_view language = LanguagePart(locale);
        // The bare language is returned, not the locale: "ja_JP" gives "ja", a code SetLanguage
        // accepts.
        if (!language.empty() && Speaks(language)) return std::string(language);
    }
    return Speaks(kFallbackLanguage) ? kFallbackLanguage : kSourceLanguage;
}

bool SetLanguage(std::string_view code) {
    if (!Speaks(code)) return false;
    const auto& catalogs = AllLanguages().catalogs;
    const auto found = catalogs.find(code);
    // The copy is made before the assignment, so `code` may be a view of the current code itself.
    current.code = std::string(code);
    current.catalog = found == catalogs.end() ? nullptr : &found->second;
    return true;
}

const std::string& CurrentLanguage() { return current.code; }

bool OriginalTexts() { return current.code == kSourceLanguage; }

const char* LanguageName(std::string_view code) {
    if (code == kSourceLanguage) return kSourceName;
    const auto& catalogs = AllLanguages().catalogs;
    const auto found = catalogs.find(code);
    if (found == catalogs.end()) return "";
    // Looked up in that language's own catalog, not the current one, so the name is the same
    // whichever language is in use.
    const std::string* name = found->second.Find(kNameContext, kSourceName);
    return name != nullptr ? name->c_str() : "";
}

// The empty context matches the entries that have no msgctxt.
const char* Tr(const char* text) { return TrIn("", text); }

const char* TrIn(const char* context, const char* text) {
    if (current.catalog == nullptr) return text;
    const std::string* translated = current.catalog->Find(context, text);
    // Without a translation the caller's own pointer comes back, so it lasts only as long as
    // `text` does.
    return translated != nullptr ? translated->c_str() : text;
}
