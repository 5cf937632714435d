#pragma once

// For tests and tools only: chooses the headless side of the kit's seams,
// scripts the keyboard, reads the target back and records the operations the
// game issues. Game code never includes this.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit.h"

struct KitTestModes {
    bool nullDisplay = false;    // no window and no OpenGL; drawing does nothing
    bool virtualClock = false;   // KitWaitVBlank returns at once; time advances 1/60 s per tick
    bool scriptedInput = false;  // keys come from KitTestSetKeyScript
    bool recordedAudio = false;  // no audio device; what is played is recorded
};

// Takes effect at the next KitInit. KitShutdown returns to the real modes.
void KitTestSetModes(const KitTestModes& modes);
// All four headless sides.
KitTestModes KitTestHeadless();

// One key set per 60 Hz tick: tick n holds the keys down from the n-th
// KitWaitVBlank tick on (tick 0 before the first). When the script runs out,
// the window closes, so every scripted run ends.
void KitTestSetKeyScript(std::vector<KitKeySet> ticks);
// A game controller's state for one tick. Sticks and triggers run -1..1
// (a stick's +y is down, as SDL reports it).
enum class KitPadButton {
    South,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
struct KitPadFrame {
    bool connected = false;
    std::uint32_t buttons = 0;  // bit n: KitPadButton n held
    float leftX = 0.0f;
    float leftY = 0.0f;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
};
constexpr std::uint32_t KitPadBit(KitPadButton button) { return std::uint32_t{1} << static_cast<int>(button); }
// One controller state per tick, beside the key script (set the key script
// first: it restarts the tick count). A connected pad that disconnects asks
// for a pause, as a real one does.
void KitTestSetPadScript(std::vector<KitPadFrame> ticks);
// The window loses focus, as far as the game can tell: a pause is asked for.
void KitTestLoseFocus();
// While set, every media file is looked for and found nowhere, as when the
// media folder is missing.
void KitTestHideMedia(bool hide);
// A key at this place on the keyboard (an SDL scancode) is pressed, as far
// as KitTakePressedScancode can tell.
void KitTestPressScancode(int scancode);
// The window's events bring a press and a release of this scancode, taken
// by the next pump, with Alt held if asked; SDL's keyboard state never sees
// the key held.
void KitTestTapScancode(int scancode, bool withAlt = false);
// Ticks the script has advanced since it was set.
int KitTestScriptTick();
// Closes the window as the user would.
void KitTestCloseWindow();

// The 640x480 target as RGB bytes, top row first; empty on the null display.
std::vector<std::uint8_t> KitTestReadPixels();
// The window's picture as last presented, on SDL's offscreen driver (whose
// window keeps its picture): its bottom-left `width` x `height` pixels (the
// size the window was opened with, for a whole picture) as RGB bytes, top
// row first; empty on the null display.
std::vector<std::uint8_t> KitTestReadWindowPixels(int width, int height);
// Pictures shown in the window since KitInit: every present, pictures
// shown again (KitPresentAgain, the window uncovered) included.
int KitTestWindowPresents();
// Called after every KitPresent that shows a frame (not in a skipped pass),
// e.g. to read back one frame of a run; cleared by KitShutdown.
void KitTestOnPresent(std::function<void()> hook);
// Called at the end of every KitWaitVBlank tick with the number of ticks
// since KitInit (1 for the first), e.g. to sample the game once per frame;
// cleared by KitShutdown.
void KitTestOnTick(std::function<void(int tick)> hook);
// From the next KitInit, the real clock (not the virtual one) reads `now`
// (seconds) and waits with `sleepUntil` (a time `now` gives), so that
// pacing, skipped passes and frame statistics can be driven without real
// time passing. Cleared by KitShutdown.
void KitTestUseClock(std::function<double()> now, std::function<void(double wake)> sleepUntil);
// OpenGL draw calls issued for the last presented frame.
int KitTestDrawCalls();

// One kit operation as the game issued it: the operation's name ("KitDrawRect"),
// its numeric arguments in order (colours as 0xRRGGBB, Vec3 as three values),
// and its text argument, if any (text already formatted).
struct KitOp {
    std::string name;
    std::vector<double> args;
    std::string text;
};

// Recording covers every drawing and render-state operation, random seeding
// and KitSetCamera; it is off until asked for and costs nothing then. Each
// KitInit empties the list, so one test never reads another's operations.
void KitTestRecord(bool on);
const std::vector<KitOp>& KitTestOps();
void KitTestClearOps();

// The rows a text's glyphs cover when drawn with its top at y = 0 at a
// pixel size (clamped to 12..96, anti-aliased as the game draws), as
// [top, bottom); {0, 0} for a text without ink. Layout checks stack lines
// by what a reader sees, not by their size.
struct KitInkRows {
    int top = 0;
    int bottom = 0;
};
KitInkRows KitTestInkRows(const char* utf8Text, int pixelSize);

// What the game asked of the audio, in order. `what` is "play", "loop",
// "ui", "stop", "pause" (volume 1 holds, 0 resumes), "music" (name empty
// for silence), "volumes" (master, music and effects in volume, pan and
// fadeMs) or "mute" (volume 1 or 0). Sounds and music are named by their
// file's stem ("gun_1"). Recorded in the recorded-audio mode only.
struct KitSoundEvent {
    std::string what;
    std::string name;
    int volume = 0;
    int pan = 0;
    int fadeMs = 0;
    // KitWaitVBlank ticks since KitInit.
    int tick = 0;
};
const std::vector<KitSoundEvent>& KitTestSoundEvents();
void KitTestClearSoundEvents();
