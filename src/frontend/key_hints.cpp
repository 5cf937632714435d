/*
 * Builds key hints from one of two translated texts: KeyHint asks KeysOnTheirOwnPlaces about the
 * whole list and, if a key has moved, fills the placeholders left to right through KeyName.
 */
#include "frontend/key_hints.h"

#include "lang/language.h"

std::string KeyName(KitKey key) {
    if (KitKeyOnItsOwnPlace(key) == 0) {
        return KitScancodeName(KitKeyScancode(key));
    }
    switch (key) {
    case KitKey::Up: return "↑";
    case KitKey::Down: return "↓";
    case KitKey::Left: return "←";
    case KitKey::Right: return "→";
    case KitKey::LeftShift: return "Shift";
    case KitKey::Z: return "Z";
    case KitKey::X: return "X";
    case KitKey::Space: return "Space";
    case KitKey::M: return "M";
    case KitKey::Escape: return "Esc";
    case KitKey::H: return "H";
    case KitKey::O: return "O";
    case KitKey::R: return "R";
    }
    // Reached by a key that is on its own place but has no case above; its hint then shows nothing
    // for it.
    return "";
}

bool KeysOnTheirOwnPlaces(std::initializer_list<KitKey> keys) {
    for (const KitKey key : keys) {
        if (KitKeyOnItsOwnPlace(key) == 0) {
            return false;
        }
    }
    return true;
}

std::string KeyHint(const char* asWritten, const char* withNames, std::initializer_list<KitKey> keys) {
    if (KeysOnTheirOwnPlaces(keys)) {
        return Tr(asWritten);
    }
    // The names are put in by hand, not by printf: a name is text, never a
    // format, and a catalog's "%s" count is checked against the original's.
    const std::string format = Tr(withNames);
    std::string hint;
    auto next = keys.begin();
    std::size_t from = 0;
    for (std::size_t at = format.find("%s"); at != std::string::npos; at = format.find("%s", from)) {
        hint += format.substr(from, at - from);
        // With more placeholders than keys, the extra ones vanish from the hint; surplus keys are
        // ignored.
        if (next != keys.end()) {
            hint += KeyName(*next++);
        }
        // Searching goes on in the format, past the two characters of "%s", so inserted names are
        // never scanned.
        from = at + 2;
    }
    return hint + format.substr(from);
}
