/*
 * Feeds small gettext texts to ParseCatalog and checks two results together: the entries Find
 * returns by context and original, and the messages left in the caller's problems vector. One bad
 * entry costs only itself, while a syntax error stops the reading but keeps what came before it.
 * SameConversions is tested on its own, with pairs of printf formats. Each parse gets a fresh
 * vector, so messages from one case can't satisfy another.
 */
#include "lang/catalog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Matches a fragment anywhere in any message, so the cases don't depend on the full wording; an
// empty list gives false.
bool Mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems) {
        if (p.find(what) != std::string::npos) return true;
    }
    return false;
}

TEST(CatalogTest, ReadsEntriesAsGettextWritesThem) {
    // Mixes CRLF and LF line ends, and splits strings over several lines, to show that neither
    // changes the entries.
    const std::string po =
        "# a comment\r\n"
        "msgid \"\"\n"
        "msgstr \"Language: en\\n\"\n"
        "\n"
        "#. where it shows\n"
        "#: src/x.cpp:12\n"
        "msgid \"設定\"\n"
        "msgstr \"Settings\"\r\n"
        "\n"
        "msgctxt \"heading\"\n"
        "msgid \"設定\"\n"
        "msgstr \"Options\"\n"
        "\n"
        "msgid \"\"\n"
        "\"長い\"\n"
        "\"文\"\n"
        "msgstr \"\"\n"
        "\"a \\\"long\\\" \"\n"
        "\"one\\\\two\\n\"\n";
    std::vector<std::string> problems;
    const Catalog catalog = ParseCatalog(po, problems);
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // 設定 counts twice, once without a context and once under "heading"; 長い文 is the third.
    EXPECT_EQ(catalog.size(), 3u);
    // ASSERT rather than EXPECT: it ends the test before the next line could dereference null.
    ASSERT_NE(catalog.Find("", "設定"), nullptr);
    EXPECT_EQ(*catalog.Find("", "設定"), "Settings");
    ASSERT_NE(catalog.Find("heading", "設定"), nullptr);
    EXPECT_EQ(*catalog.Find("heading", "設定"), "Options");
    ASSERT_NE(catalog.Find("", "長い文"), nullptr);
    // The pieces join with nothing between them, so the space before "one" comes from the end of
    // the first piece.
    EXPECT_EQ(*catalog.Find("", "長い文"), "a \"long\" one\\two\n");
    // The header is not a text; unknown texts and contexts have no entry.
    EXPECT_EQ(catalog.Find("", ""), nullptr);
    EXPECT_EQ(catalog.Find("", "戻る"), nullptr);
    EXPECT_EQ(catalog.Find("menu", "設定"), nullptr);
}

// Entries a translator's tools leave unfinished, or that would make the game
// read the wrong argument, are left out with a line saying why; the rest of
// the file still counts.
TEST(CatalogTest, LeavesOutEntriesThatCannotBeUsed) {
    struct Case {
        const char* name;
        // A std::string, so that the loop can append a literal to it with +.
        std::string po;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"fuzzy", "#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "fuzzy"},
        {"untranslated", "msgid \"a\"\nmsgstr \"\"\n", "not translated"},
        {"plural", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"A\"\nmsgstr[1] \"As\"\n", "plural"},
        {"conversion changed", "msgid \"%6d点\"\nmsgstr \"%s points\"\n", "conversions"},
        {"conversion dropped", "msgid \"残り%d\"\nmsgstr \"left\"\n", "conversions"},
        {"conversion added", "msgid \"%d/%d\"\nmsgstr \"%d/%d/%d\"\n", "conversions"},
        {"translated twice", "msgid \"a\"\nmsgstr \"A\"\nmsgid \"a\"\nmsgstr \"B\"\n", "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        // The sound entry comes last, so finding "ok" proves the reading went on past the bad one.
        const Catalog catalog = ParseCatalog(c.po + "msgid \"ok\"\nmsgstr \"OK\"\n", problems);
        EXPECT_TRUE(Mentions(problems, c.problem)) << (problems.empty() ? "(none)" : problems.front());
        ASSERT_NE(catalog.Find("", "ok"), nullptr);
        const std::string* a = catalog.Find("", "a");
        // For "translated twice" the first translation may stay but "B" must not replace it; null
        // passes too, as in cases whose msgid isn't "a".
        EXPECT_TRUE(a == nullptr || *a == "A");
    }
}

TEST(CatalogTest, ASyntaxErrorEndsTheReadingThereAndSaysWhere) {
    const std::vector<std::string> broken = {
        "msgid \"b\"\nmsgstr \"B\n",           // no closing quote
        "msgid \"b\"\nmsgstr B\n",             // not a string
        "msgid \"b\"\nmsgstr \"B\" x\n",       // more after the string
        "msgid \"b\"\nmsgstr \"\\q\"\n",       // an unknown escape
        "msgid \"b\"\nmsgtext \"B\"\n",        // an unknown keyword
    };
    for (const std::string& tail : broken) {
        SCOPED_TRACE(tail);
        std::vector<std::string> problems;
        const Catalog catalog = ParseCatalog("msgid \"a\"\nmsgstr \"A\"\n\n" + tail, problems);
        ASSERT_EQ(problems.size(), 1u);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(problems[0].rfind("line ", 0), 0u) << problems[0];
        EXPECT_NE(catalog.Find("", "a"), nullptr);
        EXPECT_EQ(catalog.Find("", "b"), nullptr);
    }
    std::vector<std::string> problems;
    // The stray string comes before any keyword, so even the well-formed entry after it is lost
    // and the size is 0.
    EXPECT_EQ(ParseCatalog("\"B\"\nmsgid \"b\"\nmsgstr \"B\"\n", problems).size(), 0u);
    EXPECT_EQ(problems, std::vector<std::string>{"line 1: a string continues nothing; the rest of the file is not read"});
}

TEST(CatalogTest, FormatsAgreeOnTheirArgumentsNotTheirWidths) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Flags, width and precision may differ, and %% takes no argument. Type, length and order must
    // agree, since printf reads its arguments by position; "%*d" differs from "%d" because the
    // star takes an extra int.
    const Case cases[] = {
        {"Score:%6d", "Punkte:%d", true},
        {"%3.1f/100 : Rank %c", "%-5.2f/100 : Rang %c", true},
        {"%+6d", "% d", true},
        {"100%% %d", "%d (100%%)", true},
        {"%d", "%s", false},
        {"%d", "%ld", false},
        {"%d %s", "%s %d", false},
        {"%d", "%*d", false},
        {"%d", "%d%", false},
        {"%d", "%y", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameConversions(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

}  // namespace
