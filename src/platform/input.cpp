#include <SDL.h>

#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

bool scripted = false;
std::vector<KitKeySet> script;
int scriptTick = 0;
// Like the real keyboard's state, which changes only when messages are
// pumped, scripted keys are taken up at KitPumpMessages: a pass sees one
// set of keys from its start to its end.
KitKeySet scriptedKeys = 0;

KitKeySet ScriptKeysAtTick() {
    return scriptTick < static_cast<int>(script.size()) ? script[static_cast<std::size_t>(scriptTick)] : 0;
}

SDL_Scancode ScancodeOf(KitKey key) {
    switch (key) {
    case KitKey::Up: return SDL_SCANCODE_UP;
    case KitKey::Down: return SDL_SCANCODE_DOWN;
    case KitKey::Left: return SDL_SCANCODE_LEFT;
    case KitKey::Right: return SDL_SCANCODE_RIGHT;
    case KitKey::LeftShift: return SDL_SCANCODE_LSHIFT;
    case KitKey::Z: return SDL_SCANCODE_Z;
    case KitKey::X: return SDL_SCANCODE_X;
    case KitKey::Space: return SDL_SCANCODE_SPACE;
    case KitKey::M: return SDL_GetScancodeFromKey(SDLK_m);
    }
    return SDL_SCANCODE_UNKNOWN;
}

// The real keyboard exists only with a window.
bool KeyboardAvailable() { return !scripted && !Modes().nullDisplay; }

}  // namespace

void InputStart(bool useScript) {
    scripted = useScript;
    scriptTick = 0;
    scriptedKeys = ScriptKeysAtTick();
}

void InputPump() {
    if (scripted) {
        scriptedKeys = ScriptKeysAtTick();
    }
}

void InputStop() {
    scripted = false;
    script.clear();
    scriptTick = 0;
    scriptedKeys = 0;
}

void InputTick() {
    if (!scripted) {
        return;
    }
    ++scriptTick;
}

bool ScriptExhausted() { return scripted && scriptTick >= static_cast<int>(script.size()); }

bool AnyKeyDown() {
    if (scripted) {
        return scriptedKeys != 0;
    }
    if (!KeyboardAvailable()) {
        return false;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int i = 0; i < count; ++i) {
        if (keys[i] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace kit

int KitKeyDown(KitKey key) {
    if (kit::scripted) {
        return (kit::scriptedKeys & KitKeyBit(key)) != 0 ? 1 : 0;
    }
    if (!kit::KeyboardAvailable()) {
        return 0;
    }
    return SDL_GetKeyboardState(nullptr)[kit::ScancodeOf(key)] != 0 ? 1 : 0;
}

void KitWaitAnyKey() {
    // Scripted input moves on one tick per check, like a poll every 1/60 s.
    const auto poll = [] {
        if (kit::scripted) {
            KitWaitVBlank(1);
        } else {
            SDL_Delay(5);
        }
        KitPumpMessages();
    };
    while (!kit::WindowClosed() && kit::AnyKeyDown()) {
        poll();
    }
    while (!kit::WindowClosed() && !kit::AnyKeyDown()) {
        poll();
    }
}

void KitTestSetKeyScript(std::vector<KitKeySet> ticks) {
    kit::script = std::move(ticks);
    kit::scriptTick = 0;
    kit::scriptedKeys = kit::ScriptKeysAtTick();
}

int KitTestScriptTick() { return kit::scriptTick; }
