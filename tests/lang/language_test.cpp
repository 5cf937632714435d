#include "lang/language.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lang/built_in_catalogs.h"
#include "lang/catalog.h"

namespace {

class LanguageTest : public testing::Test {
protected:
    void TearDown() override { SetLanguage("ja"); }
};

TEST_F(LanguageTest, PicksTheFirstPreferredLanguageItSpeaks) {
    struct Case {
        std::vector<std::string> preferred;
        const char* chosen;
    };
    const std::vector<Case> cases = {
        {{"ja_JP"}, "ja"},
        {{"ja"}, "ja"},
        {{"en_US"}, "en"},
        {{"en-GB"}, "en"},
        {{"de_DE", "ja_JP", "en_US"}, "ja"},
        {{"fr_FR", "en"}, "en"},
        // A language it does not speak, or none at all: English.
        {{"fr_FR"}, "en"},
        {{"C"}, "en"},
        {{}, "en"},
        {{""}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseLanguage(c.preferred), c.chosen) << (c.preferred.empty() ? "(none)" : c.preferred[0]);
    }
}

TEST_F(LanguageTest, SwitchesTheTextsAndKeepsTheOriginalWhereThereIsNoTranslation) {
    EXPECT_EQ(GameLanguages(), (std::vector<std::string>{"ja", "en"}));
    EXPECT_STREQ(Tr("戻る"), "戻る");
    EXPECT_TRUE(OriginalTexts());

    ASSERT_TRUE(SetLanguage("en"));
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_FALSE(OriginalTexts());
    EXPECT_STREQ(Tr("戻る"), "Back");
    EXPECT_STREQ(TrIn("heading", "設定"), "Options");
    EXPECT_STREQ(Tr("Nomal( ふつう )"), "Normal");
    EXPECT_STREQ(Tr("no such text"), "no such text");
    EXPECT_STREQ(LanguageName("en"), "English");
    EXPECT_STREQ(LanguageName("ja"), "日本語");
    EXPECT_STREQ(LanguageName("xx"), "");

    EXPECT_FALSE(SetLanguage("xx"));
    EXPECT_FALSE(SetLanguage(""));
    EXPECT_EQ(CurrentLanguage(), "en");
    ASSERT_TRUE(SetLanguage("ja"));
    EXPECT_STREQ(Tr("戻る"), "戻る");
}

// A translator's slip in a built-in catalog shows here, not in a player's
// game: each one reads without a problem and names its language.
TEST_F(LanguageTest, EveryBuiltInCatalogReadsCleanly) {
    for (const BuiltInCatalog& built : BuiltInCatalogs()) {
        SCOPED_TRACE(std::string(built.code));
        std::vector<std::string> problems;
        ParseCatalog(built.text, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_STRNE(LanguageName(built.code), "");
    }
}

// Kana, kanji or full-width letters: a text a player reads. Arrows and
// spaces alone are not.
bool HasWords(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x7f >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
        }
        if ((code >= 0x3040 && code <= 0x30ff) || (code >= 0x4e00 && code <= 0x9fff) ||
            (code >= 0xff21 && code <= 0xff5a)) {
            return true;
        }
        i += static_cast<std::size_t>(length);
    }
    return false;
}

// The small readings above kanji belong to the Japanese texts alone.
bool ReadingAbove(const std::string& code, std::size_t literal) {
    const std::size_t lineStart = code.rfind('\n', literal);
    const std::size_t reading = code.rfind("Reading{", literal);
    return reading != std::string::npos && (lineStart == std::string::npos || reading > lineStart);
}

// The texts the code marks (Tr("..."), N_("..."), TrIn("context", "...")),
// as context and original; literals with words outside them go to
// `unmarked`. Comments, which quote texts too, are skipped.
std::set<std::pair<std::string, std::string>> MarkedTexts(std::vector<std::string>& unmarked) {
    std::set<std::pair<std::string, std::string>> marked;
    for (const auto& file : std::filesystem::recursive_directory_iterator(SOURCE_DIR "/src")) {
        const std::string path = file.path().string();
        if (!file.is_regular_file() || path.find("/src/lang/") != std::string::npos) continue;
        std::ifstream in(path);
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string context;
        for (std::size_t i = 0; i < code.size(); ++i) {
            const auto skipTo = [&](std::size_t from, std::string_view closing) {
                const std::size_t at = code.find(closing, from);
                return at == std::string::npos ? code.size() : at + closing.size() - 1;
            };
            if (code.compare(i, 2, "//") == 0) {
                i = skipTo(i, "\n");
                continue;
            }
            if (code.compare(i, 2, "/*") == 0) {
                i = skipTo(i + 2, "*/");
                continue;
            }
            if (code[i] == '\'') {
                i = skipTo(i + (code.compare(i, 2, "'\\") == 0 ? 3 : 2), "'");
                continue;
            }
            if (code.compare(i, 2, "R\"") == 0) {
                const std::size_t open = code.find('(', i);
                i = skipTo(open, ")" + code.substr(i + 2, open - i - 2) + "\"");
                continue;
            }
            if (code[i] != '"') continue;
            std::size_t end = i + 1;
            while (end < code.size() && code[end] != '"') end += code[end] == '\\' ? 2 : 1;
            const std::string text = code.substr(i + 1, end - i - 1);
            const auto after = [&](const char* opening) {
                const std::size_t n = std::char_traits<char>::length(opening);
                return i >= n && code.compare(i - n, n, opening) == 0 &&
                       (i == n || !(std::isalnum(static_cast<unsigned char>(code[i - n - 1])) || code[i - n - 1] == '_'));
            };
            if (after("TrIn(")) {
                context = text;
            } else if (!context.empty() && code.compare(i - 2, 2, ", ") == 0) {
                marked.emplace(std::exchange(context, {}), text);
            } else if (after("Tr(") || after("N_(")) {
                marked.emplace("", text);
            } else if (HasWords(text) && !ReadingAbove(code, i)) {
                unmarked.push_back(path + ": \"" + text + "\"");
            }
            i = end;
        }
    }
    return marked;
}

// Every text a player reads is marked for the catalogs, and every catalog
// has each marked text and no other: a text added to the code and not to a
// catalog, or left in a catalog after the code dropped it, fails here.
TEST_F(LanguageTest, EveryCatalogTranslatesExactlyTheTextsTheCodeMarks) {
    std::vector<std::string> unmarked;
    const auto marked = MarkedTexts(unmarked);
    for (const std::string& u : unmarked) ADD_FAILURE() << "not marked: " << u;
    ASSERT_GT(marked.size(), 100u);
    for (const BuiltInCatalog& built : BuiltInCatalogs()) {
        SCOPED_TRACE(std::string(built.code));
        std::vector<std::string> problems;
        const Catalog catalog = ParseCatalog(built.text, problems);
        for (const auto& [context, original] : marked) {
            EXPECT_NE(catalog.Find(context, original), nullptr) << "missing: " << context << " " << original;
        }
        // The catalog's own entry, its language's name, is not in the code.
        EXPECT_EQ(catalog.size(), marked.size() + 1);
    }
}

}  // namespace
