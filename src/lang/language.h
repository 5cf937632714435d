#pragma once

// The language the game's texts are shown in. The texts are written in the
// code in Japanese, the game's own language; each other language is a
// catalog built in from po/<code>.po, so adding one is adding its file.

#include <string>
#include <string_view>
#include <vector>

// The languages the game speaks, by code: "ja" first, then the catalogs' in
// the order of their codes.
const std::vector<std::string>& GameLanguages();
// The first of the system's `preferred` languages ("en_US", "ja", "pt-BR",
// most wanted first) that the game speaks; English when it speaks none of
// them, or there are none.
std::string ChooseLanguage(const std::vector<std::string>& preferred);
// Texts in `code` from now on; false, and no change, for a language the
// game does not speak.
bool SetLanguage(std::string_view code);
const std::string& CurrentLanguage();
// True while the texts are the game's own Japanese, which alone has small
// readings above its kanji.
bool OriginalTexts();
// The language's name in itself ("日本語", "English"); "" for none the game
// speaks.
const char* LanguageName(std::string_view code);

// `text` in the current language: its translation, or `text` itself where
// there is none. The result lives as long as the program.
const char* Tr(const char* text);
// The same for a text that reads differently in `context` (a word that is
// a menu row in one place and a heading in another).
const char* TrIn(const char* context, const char* text);

// Marks a text kept in a table for the catalogs; it is translated with Tr
// where it is drawn.
constexpr const char* N_(const char* text) { return text; }
