#pragma once

// A catalog of one language's texts, read from the translators' gettext
// `.po` form: each of the game's texts (its Japanese original, with a
// context where one text needs two translations) and what to show instead.

#include <string>
#include <string_view>
#include <vector>

class Catalog {
public:
    // The translation of `original` in `context` ("" for none); nullptr when
    // the catalog has none (the original is shown).
    const std::string* Find(std::string_view context, std::string_view original) const;
    std::size_t size() const { return entries_.size(); }

    struct Entry {
        std::string context;
        std::string original;
        std::string translation;
    };

private:
    friend Catalog ParseCatalog(std::string_view text, std::vector<std::string>& problems);
    // Sorted by context, then original; one entry for each.
    std::vector<Entry> entries_;
};

// Reads a `.po` text. Entries that cannot be used are left out, each with a
// line in `problems` ("line L: what"): a syntax error ends the reading
// there; an entry marked fuzzy, with plural forms, untranslated, or, when
// its original is a printf format, whose conversions differ from the
// original's (a wrong one would read the wrong argument) is skipped. The header entry (empty original) is not
// a text.
Catalog ParseCatalog(std::string_view text, std::vector<std::string>& problems);

// True when the two formats take the same arguments: the same conversions
// in the same order, widths and flags aside ("%6d" and "%d" agree; "%d"
// and "%s" do not).
bool SameConversions(std::string_view a, std::string_view b);
