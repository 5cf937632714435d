#pragma once

// Hints that name the game's keys, as the player has bound them. A hint
// reads as it was written while its keys are on their own places; once one
// has moved, every key it names is named by what the keyboard prints on it.

#include <initializer_list>
#include <string>

#include "platform/kit.h"

// A key's name in a hint: its own sign while it is on its own place ("↑",
// "Shift", "Z"), else the bound key's printed name ("Left Ctrl").
std::string KeyName(KitKey key);
// True while every one of `keys` is on its own place.
bool KeysOnTheirOwnPlaces(std::initializer_list<KitKey> keys);
// `asWritten`, translated, while every one of `keys` is on its own place;
// else `withNames`, translated, each "%s" in turn replaced by the next key's
// name. Both are marked texts (N_).
std::string KeyHint(const char* asWritten, const char* withNames, std::initializer_list<KitKey> keys);
