#include <SDL.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

// Stick deflection, as a fraction of full travel, below which a stick
// counts as centred: worn sticks rest a little off centre.
constexpr float kStickDeadZone = 0.35f;
// A trigger counts as pressed past half its travel.
constexpr float kTriggerPressed = 0.5f;

bool scripted = false;
// The real keyboard exists only with a window, and is not read while a
// script plays.
bool keyboardAvailable = false;
// Keys pressed since the last pump (the bound ones as a set, and whether
// any key was), and what the last pump took of them: a key pressed and let
// go again between two pumps still counts as held for the second, so a
// quick tap is not lost when frames come slowly (a browser on software
// WebGL may show a frame every 50 ms or more).
KitKeySet pressedSincePump = 0;
bool anyPressedSincePump = false;
KitKeySet tapped = 0;
bool anyTapped = false;
std::vector<KitKeySet> script;
std::vector<KitPadFrame> padScript;
int scriptTick = 0;
// Like the real keyboard's state, which changes only when messages are
// pumped, scripted keys and pads are taken up at KitPumpMessages: a pass
// sees one set of keys from its start to its end.
KitKeySet scriptedKeys = 0;
KitPadFrame scriptedPad;

// Open game controllers; SDL hands them out by device index on connection
// and names them by instance id on removal.
std::vector<SDL_GameController*> pads;
bool padsStarted = false;
// Keys the pads hold, as of the last pump.
KitKeySet padKeys = 0;
bool lastFromPad = false;
bool pauseRequested = false;

// Recording: what the game could see of the input at every pump.
bool recording = false;
std::vector<KitKeySet> recorded;
// Playback: the game sees `tape`, one set per pump, instead of the devices;
// `tapeEnded` once a pump found none left, which ends the run as a closed
// window does. While held, pumps do not move on along the tape.
bool playing = false;
bool playbackHeld = false;
std::vector<KitKeySet> tape;
std::size_t tapeNext = 0;
bool tapeEnded = false;
KitKeySet tapeKeys = 0;
std::function<void()> pumpHook;
// Latching keys (KitSetKeyToggle): what was asked since the last pump, taken
// up at the next one, so that a pass and its recorded set see one state; the
// keys latching since the last pump, and their latches.
KitKeySet toggleAsked = 0;
KitKeySet releaseAsked = 0;
KitKeySet toggling = 0;
KitKeySet latched = 0;
// KitSetEnterConfirms; Return or keypad Enter pressed since the last pump,
// and what the last pump took of that, as for the game's keys.
bool enterConfirms = false;
bool enterPressedSincePump = false;
bool enterTapped = false;
// Return or keypad Enter held since a press without Alt, by the window's
// events: after Alt+Enter turns fullscreen the keyboard's state may show
// Return held without Alt, and that press was no confirming.
bool enterHeld = false;

// Key edges, taken once a pump: the keys the game sees (a playback's, or the
// devices') and the devices' own, at this pump and at the one before.
struct Edges {
    KitKeySet now = 0;
    KitKeySet before = 0;
    bool anyNow = false;
    bool anyBefore = false;

    void Take(KitKeySet keys, bool any) {
        before = now;
        anyBefore = anyNow;
        now = keys;
        anyNow = any;
    }
    // A change of source is not a press: what is held then counts as held.
    void Settle(KitKeySet keys, bool any) {
        now = before = keys;
        anyNow = anyBefore = any;
    }
    bool Pressed(KitKeySet bit) const { return (now & bit) != 0 && (before & bit) == 0; }
    bool AnyPressed() const { return anyNow && !anyBefore; }
};
Edges gameEdges;
Edges deviceEdges;

KitKeySet ScriptKeysAtTick() {
    return scriptTick < static_cast<int>(script.size()) ? script[static_cast<std::size_t>(scriptTick)] : 0;
}

KitPadFrame ScriptPadAtTick() {
    return scriptTick < static_cast<int>(padScript.size()) ? padScript[static_cast<std::size_t>(scriptTick)]
                                                            : KitPadFrame{};
}

constexpr int kKeyCount = static_cast<int>(KitKey::R) + 1;

// The keys' places on the keyboard, as bound; 0 (SDL_SCANCODE_UNKNOWN)
// means the default.
int bound[kKeyCount] = {};
// The last key pressed on the keyboard, for rebinding; -1 none since asked.
int lastPressed = -1;

SDL_Scancode DefaultScancodeOf(KitKey key) {
    switch (key) {
    case KitKey::Up: return SDL_SCANCODE_UP;
    case KitKey::Down: return SDL_SCANCODE_DOWN;
    case KitKey::Left: return SDL_SCANCODE_LEFT;
    case KitKey::Right: return SDL_SCANCODE_RIGHT;
    case KitKey::LeftShift: return SDL_SCANCODE_LSHIFT;
    case KitKey::Z: return SDL_SCANCODE_Z;
    case KitKey::X: return SDL_SCANCODE_X;
    case KitKey::Space: return SDL_SCANCODE_SPACE;
    case KitKey::Escape: return SDL_SCANCODE_ESCAPE;
    case KitKey::M: return SDL_GetScancodeFromKey(SDLK_m);
    case KitKey::H: return SDL_GetScancodeFromKey(SDLK_h);
    case KitKey::O: return SDL_GetScancodeFromKey(SDLK_o);
    case KitKey::R: return SDL_GetScancodeFromKey(SDLK_r);
    }
    return SDL_SCANCODE_UNKNOWN;
}

SDL_Scancode ScancodeOf(KitKey key) {
    const int b = bound[static_cast<int>(key)];
    return b > 0 && b < SDL_NUM_SCANCODES ? static_cast<SDL_Scancode>(b) : DefaultScancodeOf(key);
}

// Return or keypad Enter, when no game key is bound to it.
bool IsConfirmKey(SDL_Scancode scancode) {
    if (scancode != SDL_SCANCODE_RETURN && scancode != SDL_SCANCODE_KP_ENTER) {
        return false;
    }
    for (int k = 0; k < kKeyCount; ++k) {
        if (ScancodeOf(static_cast<KitKey>(k)) == scancode) {
            return false;
        }
    }
    return true;
}

bool EnterHeld() {
    if (scripted) {
        return (scriptedKeys & kKitEnterKeyBit) != 0;
    }
    if (!keyboardAvailable) {
        return false;
    }
    return enterTapped || enterHeld;
}

bool Held(const KitPadFrame& pad, KitPadButton button) {
    return (pad.buttons & (std::uint32_t{1} << static_cast<int>(button))) != 0;
}

// The keys a pad stands for: the d-pad and the left stick are the arrows,
// south is Z, east and west are X, Start is Space, Back is Esc, north is H,
// a shoulder or a trigger is Left Shift.
KitKeySet KeysOfPad(const KitPadFrame& pad) {
    if (!pad.connected) {
        return 0;
    }
    KitKeySet keys = 0;
    const auto set = [&keys](bool on, KitKey key) {
        if (on) {
            keys |= KitKeyBit(key);
        }
    };
    set(Held(pad, KitPadButton::DpadUp) || pad.leftY < -kStickDeadZone, KitKey::Up);
    set(Held(pad, KitPadButton::DpadDown) || pad.leftY > kStickDeadZone, KitKey::Down);
    set(Held(pad, KitPadButton::DpadLeft) || pad.leftX < -kStickDeadZone, KitKey::Left);
    set(Held(pad, KitPadButton::DpadRight) || pad.leftX > kStickDeadZone, KitKey::Right);
    set(Held(pad, KitPadButton::South), KitKey::Z);
    set(Held(pad, KitPadButton::East) || Held(pad, KitPadButton::West), KitKey::X);
    set(Held(pad, KitPadButton::Start), KitKey::Space);
    set(Held(pad, KitPadButton::Back), KitKey::Escape);
    set(Held(pad, KitPadButton::North), KitKey::H);
    set(Held(pad, KitPadButton::LeftShoulder) || Held(pad, KitPadButton::RightShoulder) ||
            pad.leftTrigger > kTriggerPressed || pad.rightTrigger > kTriggerPressed,
        KitKey::LeftShift);
    return keys;
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
}

KitPadFrame ReadPad(SDL_GameController* pad) {
    constexpr struct {
        SDL_GameControllerButton sdl;
        KitPadButton button;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, KitPadButton::South},
        {SDL_CONTROLLER_BUTTON_B, KitPadButton::East},
        {SDL_CONTROLLER_BUTTON_X, KitPadButton::West},
        {SDL_CONTROLLER_BUTTON_Y, KitPadButton::North},
        {SDL_CONTROLLER_BUTTON_BACK, KitPadButton::Back},
        {SDL_CONTROLLER_BUTTON_START, KitPadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KitPadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KitPadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KitPadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KitPadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KitPadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KitPadButton::DpadRight},
    };
    KitPadFrame frame;
    frame.connected = true;
    for (const auto& b : kButtons) {
        if (SDL_GameControllerGetButton(pad, b.sdl) != 0) {
            frame.buttons |= std::uint32_t{1} << static_cast<int>(b.button);
        }
    }
    frame.leftX = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    frame.leftY = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    frame.leftTrigger = Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    frame.rightTrigger = Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return frame;
}

void OpenPad(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex) == SDL_FALSE) {
        return;
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        for (SDL_GameController* open : pads) {
            if (open == pad) {
                return;
            }
        }
        pads.push_back(pad);
    }
}

void ClosePad(SDL_JoystickID instance) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            pads.erase(it);
            pauseRequested = true;
            return;
        }
    }
}

void TakeScriptedInput() {
    const KitKeySet keys = ScriptKeysAtTick();
    const KitPadFrame pad = ScriptPadAtTick();
    const KitKeySet newPadKeys = KeysOfPad(pad);
    if ((keys & ~scriptedKeys) != 0) {
        lastFromPad = false;
    }
    if ((newPadKeys & ~padKeys) != 0) {
        lastFromPad = true;
    }
    if (scriptedPad.connected && !pad.connected) {
        pauseRequested = true;
    }
    // A script's PAUSE asks for a pause at every pump it is held.
    if ((keys & kKitPauseAskedBit) != 0) {
        pauseRequested = true;
    }
    scriptedKeys = keys;
    scriptedPad = pad;
    padKeys = newPadKeys;
}

}  // namespace

void InputStart(bool useScript, bool withWindow) {
    scripted = useScript;
    keyboardAvailable = withWindow && !useScript;
    scriptTick = 0;
    scriptedKeys = 0;
    scriptedPad = KitPadFrame{};
    padKeys = 0;
    lastFromPad = false;
    pauseRequested = false;
    if (scripted) {
        TakeScriptedInput();
    } else if (withWindow && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // SDL reads SDL_GAMECONTROLLERCONFIG for pads its database lacks.
        // Pads already plugged in arrive as device-added events too.
        padsStarted = true;
    }
}

void InputEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        OpenPad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        ClosePad(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        lastFromPad = true;
        break;
    case SDL_KEYDOWN:
        lastFromPad = false;
        if (event.key.repeat == 0) {
            lastPressed = static_cast<int>(event.key.keysym.scancode);
            anyPressedSincePump = true;
            if (IsConfirmKey(event.key.keysym.scancode)) {
                enterHeld = (event.key.keysym.mod & KMOD_ALT) == 0;
                enterPressedSincePump = enterPressedSincePump || enterHeld;
            }
            for (int k = 0; k < kKeyCount; ++k) {
                if (ScancodeOf(static_cast<KitKey>(k)) == event.key.keysym.scancode) {
                    pressedSincePump |= KitKeyBit(static_cast<KitKey>(k));
                }
            }
        }
        break;
    case SDL_KEYUP:
        if (IsConfirmKey(event.key.keysym.scancode)) {
            enterHeld = false;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            pauseRequested = true;
            // The key's release goes to whichever window has the keyboard.
            enterHeld = false;
        }
        break;
    default:
        break;
    }
}

bool DeviceAnyKeyDown();

// The keys `down` says are held, as one set.
KitKeySet KeysHeld(int (*down)(KitKey)) {
    KitKeySet keys = 0;
    for (int k = 0; k < kKeyCount; ++k) {
        if (down(static_cast<KitKey>(k)) != 0) {
            keys |= KitKeyBit(static_cast<KitKey>(k));
        }
    }
    return keys;
}

// What a pass can see of the input now, as one set.
KitKeySet SeenInput() {
    KitKeySet keys = KeysHeld(KitKeyDown);
    if (keys == 0 && AnyKeyDown()) {
        keys |= kKitOtherKeyBit;
    }
    if (pauseRequested) {
        keys |= kKitPauseAskedBit;
    }
    return keys;
}

void SettleEdges() {
    gameEdges.Settle(KeysHeld(KitKeyDown), AnyKeyDown());
    deviceEdges.Settle(KeysHeld(KitDeviceKeyDown), DeviceAnyKeyDown());
}

void PumpDevices() {
    if (scripted) {
        TakeScriptedInput();
        return;
    }
    KitKeySet keys = 0;
    for (SDL_GameController* pad : pads) {
        keys |= KeysOfPad(ReadPad(pad));
    }
    // A stick pushed past its dead zone counts as the pad being used.
    if ((keys & ~padKeys) != 0) {
        lastFromPad = true;
    }
    padKeys = keys;
}

// A press on the devices (held at this pump, not at the one before) flips a
// latching key's latch; a key held since before it began to latch is no
// press. Called before deviceEdges takes this pump's keys.
void TakeToggles() {
    latched &= ~std::exchange(releaseAsked, 0);
    toggling = toggleAsked;
    const KitKeySet pressed = KeysHeld(KitDeviceKeyDown) & ~deviceEdges.now;
    latched ^= pressed & toggling;
}

void TakeFromTape() {
    if (playbackHeld || tapeEnded) {
        return;
    }
    if (tapeNext == tape.size()) {
        tapeEnded = true;
        return;
    }
    tapeKeys = tape[tapeNext++];
}

void InputPump(bool runGoesOn) {
    if (pumpHook) {
        pumpHook();
    }
    tapped = std::exchange(pressedSincePump, 0);
    anyTapped = std::exchange(anyPressedSincePump, false);
    enterTapped = std::exchange(enterPressedSincePump, false);
    PumpDevices();
    TakeToggles();
    // The pump that finds the run ended takes nothing the game will see, so
    // a playback ends at the same place by running out.
    if (recording && runGoesOn) {
        recorded.push_back(SeenInput());
    }
    if (playing) {
        TakeFromTape();
        pauseRequested = (tapeKeys & kKitPauseAskedBit) != 0;
    }
    gameEdges.Take(KeysHeld(KitKeyDown), AnyKeyDown());
    deviceEdges.Take(KeysHeld(KitDeviceKeyDown), DeviceAnyKeyDown());
}

void InputStop() {
    for (SDL_GameController* pad : pads) {
        SDL_GameControllerClose(pad);
    }
    pads.clear();
    if (padsStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsStarted = false;
    }
    scripted = false;
    keyboardAvailable = false;
    pressedSincePump = 0;
    anyPressedSincePump = false;
    tapped = 0;
    anyTapped = false;
    enterConfirms = false;
    enterPressedSincePump = false;
    enterTapped = false;
    enterHeld = false;
    gameEdges = Edges{};
    deviceEdges = Edges{};
    recording = false;
    recorded.clear();
    playing = false;
    playbackHeld = false;
    tape.clear();
    tapeEnded = false;
    tapeKeys = 0;
    pumpHook = nullptr;
    toggleAsked = 0;
    releaseAsked = 0;
    toggling = 0;
    latched = 0;
    script.clear();
    padScript.clear();
    scriptTick = 0;
    scriptedKeys = 0;
    scriptedPad = KitPadFrame{};
    padKeys = 0;
    pauseRequested = false;
}

void InputTick() {
    if (!scripted) {
        return;
    }
    ++scriptTick;
}

KitRunEnd InputRunEnd() {
    if (playing) {
        return tapeEnded ? KitRunEnd::ReplayEnded : KitRunEnd::Running;
    }
    const bool exhausted = scripted && scriptTick >= static_cast<int>(std::max(script.size(), padScript.size()));
    return exhausted ? KitRunEnd::ScriptEnded : KitRunEnd::Running;
}

bool AnyKeyDown() {
    if (playing) {
        return (tapeKeys & ~kKitPauseAskedBit) != 0;
    }
    // A latched key is held as far as the game, and a recording, can tell.
    return (toggling & latched) != 0 || DeviceAnyKeyDown();
}

bool DeviceAnyKeyDown() {
    if (padKeys != 0) {
        return true;
    }
    if (scripted) {
        return scriptedKeys != 0;
    }
    if (!keyboardAvailable) {
        return false;
    }
    if (anyTapped) {
        return true;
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
    if (kit::playing) {
        return (kit::tapeKeys & KitKeyBit(key)) != 0 ? 1 : 0;
    }
    if ((kit::toggling & KitKeyBit(key)) != 0) {
        return (kit::latched & KitKeyBit(key)) != 0 ? 1 : 0;
    }
    return KitDeviceKeyDown(key);
}

int KitKeyPressed(KitKey key) { return kit::gameEdges.Pressed(KitKeyBit(key)) ? 1 : 0; }

int KitDeviceKeyPressed(KitKey key) { return kit::deviceEdges.Pressed(KitKeyBit(key)) ? 1 : 0; }

int KitDeviceAnyKeyPressed() { return kit::deviceEdges.AnyPressed() ? 1 : 0; }

int KitDeviceKeyDown(KitKey key) {
    if ((kit::padKeys & KitKeyBit(key)) != 0) {
        return 1;
    }
    if (key == KitKey::Z && kit::enterConfirms && kit::EnterHeld()) {
        return 1;
    }
    if (kit::scripted) {
        return (kit::scriptedKeys & KitKeyBit(key)) != 0 ? 1 : 0;
    }
    if (!kit::keyboardAvailable) {
        return 0;
    }
    if ((kit::tapped & KitKeyBit(key)) != 0) {
        return 1;
    }
    return SDL_GetKeyboardState(nullptr)[kit::ScancodeOf(key)] != 0 ? 1 : 0;
}

void KitSetKeyToggle(KitKey key, int flag) {
    if (flag != 0) {
        kit::toggleAsked |= KitKeyBit(key);
    } else {
        kit::toggleAsked &= ~KitKeyBit(key);
    }
}

void KitReleaseKeyToggle(KitKey key) { kit::releaseAsked |= KitKeyBit(key); }

void KitSetEnterConfirms(int flag) { kit::enterConfirms = flag != 0; }

int KitLastInputFromPad() { return kit::lastFromPad ? 1 : 0; }

void KitBindKey(KitKey key, int scancode) {
    kit::bound[static_cast<int>(key)] = scancode > 0 && scancode < SDL_NUM_SCANCODES ? scancode : 0;
}

int KitKeyScancode(KitKey key) { return static_cast<int>(kit::ScancodeOf(key)); }

int KitKeyOnItsOwnPlace(KitKey key) { return kit::ScancodeOf(key) == kit::DefaultScancodeOf(key) ? 1 : 0; }

const char* KitScancodeName(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) {
        return "";
    }
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

int KitTakePressedScancode() {
    const int pressed = kit::lastPressed;
    kit::lastPressed = -1;
    return pressed;
}

int KitTakePauseRequest() {
    const bool requested = kit::pauseRequested;
    kit::pauseRequested = false;
    return requested ? 1 : 0;
}

int KitAnyKeyDown() { return kit::AnyKeyDown() ? 1 : 0; }

void KitTestSetKeyScript(std::vector<KitKeySet> ticks) {
    kit::script = std::move(ticks);
    kit::scriptTick = 0;
    kit::scriptedKeys = kit::ScriptKeysAtTick();
}

void KitTestSetPadScript(std::vector<KitPadFrame> ticks) {
    kit::padScript = std::move(ticks);
    kit::scriptedPad = kit::ScriptPadAtTick();
    kit::padKeys = kit::KeysOfPad(kit::scriptedPad);
}

void KitTestLoseFocus() { kit::pauseRequested = true; }

void KitTestPressScancode(int scancode) { kit::lastPressed = scancode; }

void KitTestTapScancode(int scancode, bool withAlt) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        event.key.keysym.mod = withAlt ? KMOD_LALT : KMOD_NONE;
        SDL_PushEvent(&event);
    }
}

int KitTestScriptTick() { return kit::scriptTick; }

int KitDeviceAnyKeyDown() { return kit::DeviceAnyKeyDown() ? 1 : 0; }

void KitStartInputRecording() {
    kit::recording = true;
    kit::recorded.assign(1, kit::SeenInput());
}

std::vector<KitKeySet> KitStopInputRecording() {
    kit::recording = false;
    return std::exchange(kit::recorded, {});
}

int KitInputRecorded() { return static_cast<int>(kit::recorded.size()); }

void KitPlayInput(std::vector<KitKeySet> pumps) {
    kit::playing = true;
    kit::playbackHeld = false;
    kit::tape = std::move(pumps);
    kit::tapeNext = 0;
    kit::tapeEnded = false;
    kit::tapeKeys = 0;
    kit::TakeFromTape();
    kit::SettleEdges();
}

void KitHoldInputPlayback(int hold) { kit::playbackHeld = hold != 0; }

void KitEndInputPlayback() { kit::tapeEnded = true; }

void KitStopInputPlayback() {
    kit::playing = false;
    kit::playbackHeld = false;
    kit::tape.clear();
    kit::tapeEnded = false;
    kit::tapeKeys = 0;
    kit::SettleEdges();
}

int KitInputPlayed() { return static_cast<int>(kit::tapeNext); }

void KitOnPump(std::function<void()> hook) { kit::pumpHook = std::move(hook); }
