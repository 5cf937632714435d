#pragma once

// The game's platform kit: window, pacing, input, random numbers, 2D and 3D
// drawing, text, images, models and sound. Game code includes nothing else from the
// platform. Render state (blend, tint, depth test, sampling, font size) is
// global and persists until changed.
//
// Screen coordinates are pixels of the 640x480 target, origin top-left, y
// down. World space is left-handed: +x right, +y up, +z ahead.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/vec3.h"

// 0x00RRGGBB, as made by KitRGB.
using KitColor = std::uint32_t;

// Keys are read by physical position, so Z and X sit side by side on every
// keyboard layout; M (mute), H (how to play) and O (options), letters chosen
// for their names, are read where the layout puts them. Every key can be
// bound elsewhere. A game controller holds keys
// too: the d-pad and the left stick are the arrows, its south button Z, east
// and west X, Start Space, Back Esc, north H, a shoulder or trigger Left
// Shift.
enum class KitKey { Up, Down, Left, Right, LeftShift, Z, X, Space, M, Escape, H, O, R };
// A set of keys, one bit per KitKey.
using KitKeySet = std::uint32_t;
constexpr KitKeySet KitKeyBit(KitKey key) { return KitKeySet{1} << static_cast<int>(key); }
// Two more things a pass can see of the input, for recording and scripting
// it: a key the game has no use for is held (it still ends a pause), and the
// system asked for a pause (focus lost, a controller unplugged).
constexpr KitKeySet kKitOtherKeyBit = KitKeySet{1} << 30;
constexpr KitKeySet kKitPauseAskedBit = KitKeySet{1} << 31;
// In a key script only: Return (or keypad Enter) held, which is no game key
// of its own but confirms as Z does where KitSetEnterConfirms says so.
constexpr KitKeySet kKitEnterKeyBit = KitKeySet{1} << 29;

// ---- window and loop -------------------------------------------------------

// Both take effect at KitInit; the window is always resizable, and F11 or
// Alt+Enter toggles desktop fullscreen.
void KitSetWindowed(int flag);
// Before KitInit, the start; after, at once. The size is the window's in
// points, for when it is not fullscreen.
void KitSetFullscreen(int flag);
int KitFullscreen();
void KitSetWindowSize(int width, int height);
void KitGetWindowSize(int* width, int* height);
// 1: the 640x480 picture is shown at whole multiples only (sharp, with
// wider borders); 0: as large as fits, smoothed between multiples.
void KitSetIntegerScaling(int flag);
void KitSetWindowTitle(const char* utf8Text);
// 0 on success; -1 after one line on stderr naming what is missing (no
// window, no OpenGL 3.3).
int KitInit();
// The target is always 640x480 with 16-bit colour and a depth buffer; the
// kit paces at 60 steps per second whatever the display's rate.
void KitSetScreenMode(int width, int height, int colourBits, int refreshHz);
// -2 names the back buffer, the only draw target.
void KitSelectDrawTarget(int target);
// 0: KitPresent itself does not wait. The pacing wait is KitWaitVBlank's
// either way; where the display runs at 60 Hz the buffer swap is synced to
// its vertical blank, which is that same wait, and the picture is tear-free.
void KitSetPresentVSync(int flag);
// Why a run ends: the window was closed (or KitCloseWindow), a test's key
// script ran out, or a replay's input did (or KitEndInputPlayback).
enum class KitRunEnd { Running, WindowClosed, ScriptEnded, ReplayEnded };
// 0 while the run goes on, non-zero once it has ended (KitRunEndReason says
// why).
int KitPumpMessages();
KitRunEnd KitRunEndReason();
// The whole target to black, depth to the far plane.
void KitClearScreen();
// Shows the pass's frame, unless the pass is one the clock skips (below).
void KitPresent();
// Runs the main loop: `frame` once a pass until it returns false, then
// `finished`. On a desktop the loop is here and this returns after
// `finished`. In a browser this returns at once (main ends, the page goes
// on): the page's animation frames each run the passes whose ticks are due,
// at any display rate, with only the last one's picture drawn, and after
// `finished` the page shows that the game has ended.
void KitDriveFrames(bool (*frame)(), void (*finished)());
// Waits for `count` ticks of the steady 60 Hz clock (an absolute-deadline
// sleep; a tick may end up to about 1 ms late); returns early once the
// window is closed. When a drawn frame ends after its deadline, the next
// pass is not drawn: its drawing code runs as usual (it draws random
// numbers and ages particles) but reaches no picture and KitPresent shows
// nothing, so the game keeps 60 steps per second while drawing is slow. At
// most one pass in two is skipped so.
void KitWaitVBlank(int count);
// For replays. 1, the default: one step per tick. N > 1: only every N-th
// pass is drawn and presented; the N - 1 passes after a drawn one run their
// drawing code undrawn, as above, and do not wait for the clock, so N steps
// run per 1/60 s. Back to 1 at KitShutdown.
void KitSetFastForward(int stepsPerDrawnFrame);
// Shows the last frame drawn again, running no drawing code: a pass that
// does this instead of drawing (a paused replay) keeps the window's picture
// whole after it was covered, resized or scaled.
void KitPresentAgain();
// From the next KitInit on, the real clock's step intervals and drawn-frame
// times are collected (for `shooting3d --stats`).
void KitCollectFrameStats(int flag);
// What was collected in the last run, as lines of text: steps and their
// rate; the median, 95th and 99th percentile and maximum of the intervals
// between steps and of the drawn frames' times (from a pass's start to its
// frame shown), in milliseconds; frames skipped; how long after the
// program's start the first frame was shown. Empty when not collecting.
std::string KitFrameStatsReport();
// Closes the window as the user would: KitPumpMessages is non-zero from now.
void KitCloseWindow();
void KitShutdown();

// ---- time and input --------------------------------------------------------

// Milliseconds since KitInit, in 31 bits.
int KitNowMs();
// 1 while the key is held on the keyboard or on any game controller.
int KitKeyDown(KitKey key);
// 1 when the key went down at the last pump: held at it, not at the pump
// before. Taken once a pump, for every screen alike; a playback's start or
// end is no press.
int KitKeyPressed(KitKey key);
// 1: from the next pump on, KitKeyDown(key) reads a latch that each press of
// the key (on the keyboard or a controller) flips, so one press holds it down
// until the next; KitKeyPressed, KitAnyKeyDown and a recording see the latch
// as they see a held key. 0: from the next pump the key reads as itself
// again, and its latch keeps its state for when it latches again. A key held
// since before it began to latch is no press. A playback's keys never latch.
void KitSetKeyToggle(KitKey key, int flag);
// Lets the key's latch go at the next pump: released until pressed again.
void KitReleaseKeyToggle(KitKey key);
// 1: Return and keypad Enter on the keyboard count as the Z key, the way
// players confirm in menus, unless the key is bound to a game key or Alt is
// held (Alt+Enter toggles fullscreen). 0, the start: they are keys like any
// other the game has no use for. Takes effect at once: set it before the
// pump whose keys it is for.
void KitSetEnterConfirms(int flag);
// 1 when the last key pressed was a game controller's, 0 when it was the
// keyboard's.
int KitLastInputFromPad();
// 1 once after the window lost focus or was minimised, or a game controller
// was disconnected, since the last call; 0 otherwise. Controllers may come
// and go at any time.
int KitTakePauseRequest();
// Moves a key to another place on the keyboard (an SDL scancode); 0 puts it
// back where it was made to be.
void KitBindKey(KitKey key, int scancode);
int KitKeyScancode(KitKey key);
// 1 while the key is where it was made to be (KitBindKey to 0 or to that
// same place), so hints can name it as they were written.
int KitKeyOnItsOwnPlace(KitKey key);
// The key's name as the keyboard prints it ("Left Shift"); "" for none.
const char* KitScancodeName(int scancode);
// The last key pressed on the keyboard since the last call, as a scancode;
// -1 when none was.
int KitTakePressedScancode();
// 1 while any key or button is held, the game's or another, or a key's latch
// (KitSetKeyToggle); what ends a pause.
int KitAnyKeyDown();

// ---- recorded input --------------------------------------------------------

// Every KitPumpMessages takes up new input; a recording keeps what the game
// could see of it (KitKeyDown of every key, kKitOtherKeyBit,
// kKitPauseAskedBit) once a pump, so playing it back repeats a game exactly.
// Starting records the input taken up by the last pump as the first set.
void KitStartInputRecording();
// Ends the recording and hands it over.
std::vector<KitKeySet> KitStopInputRecording();
// Sets recorded so far.
int KitInputRecorded();
// From now the game sees `pumps` instead of the devices: the first set at
// once, the next at each pump. When a pump finds none left the run ends
// (KitRunEnd::ReplayEnded) until KitStopInputPlayback.
void KitPlayInput(std::vector<KitKeySet> pumps);
// While held, pumps keep the current set (a viewer pausing a replay).
void KitHoldInputPlayback(int hold);
// Ends the playback's run now, as running out of input does.
void KitEndInputPlayback();
void KitStopInputPlayback();
// Sets taken from the playback so far.
int KitInputPlayed();
// The keyboard and controllers themselves, also during a playback (the
// viewer's own keys).
int KitDeviceKeyDown(KitKey key);
int KitDeviceAnyKeyDown();
// Their edges, as KitKeyPressed's.
int KitDeviceKeyPressed(KitKey key);
int KitDeviceAnyKeyPressed();
// Called at every pump before it takes up new input, e.g. to check a
// recording's state at fixed points; cleared by KitShutdown.
void KitOnPump(std::function<void()> hook);

// ---- random ----------------------------------------------------------------

// One generator (PCG32, fixed stream) serves game logic and drawing, so the
// same seed gives the same game on every platform.
void KitSeedRandom(std::uint32_t seed);
// Uniform in 0..max inclusive; 0 when max <= 0. Consumes at least one draw.
int KitRandom(int max);
// The generator's whole state, to carry a game's randomness into a replay:
// restoring it makes the following draws repeat exactly.
std::uint64_t KitRandomState();
void KitSetRandomState(std::uint64_t state);

// ---- 2D drawing ------------------------------------------------------------

KitColor KitRGB(int r, int g, int b);
// KitSetBlend's modes, by their numbers.
enum KitBlend : int {
    kKitBlendOpaque = 0,
    kKitBlendAlpha = 1,      // src*a + dst*(1-a)
    kKitBlendAdditive = 2,   // dst + src*a
    kKitBlendMultiply = 11,  // dst*src/255
};
// The amount is clamped to 0..255 and a = amount/255; opaque and multiply
// ignore it. Another mode draws opaque.
void KitSetBlend(int mode, int amount);
// Multiplies the colour of every following draw; each clamped to 0..255.
void KitSetTint(int r, int g, int b);
// Filled: x in [min, max), y in [min, max); outline: the border pixels of
// that area. Corners in either order.
void KitDrawRect(int x1, int y1, int x2, int y2, KitColor colour, int filled);
// Covers its start point and not its end point; a zero-length line draws its
// one point.
void KitDrawLine(int x1, int y1, int x2, int y2, KitColor colour, int thickness);
// Centred on the pixel (x, y).
void KitDrawCircle(int x, int y, int radius, KitColor colour, int filled);
void KitDrawPixel(int x, int y, KitColor colour);
// A BMP file; "\\" in the path is a separator. Looked up beside the
// executable, then in the working directory, then in an installed game's
// share folder (<the executable's directory>/../share/shooting3d/). -1 when
// missing or malformed.
int KitLoadImage(const char* path, int flags);
// Top-left at (x, y), at the image's own pixel size. Transparent: the image's
// pure black pixels are not drawn.
void KitDrawImage(int x, int y, int image, int transparent);
// 1 when the media file can be found, else 0, and it counts as missing
// (with its line on stderr, as a load's).
int KitCheckMedia(const char* path);
// The media files found missing or broken since KitInit, each once, in the
// order found, as the game named them ("media\\fighter1.mqo"); empty when
// all were there.
const std::vector<std::string>& KitMissingMedia();
// Where they were looked for, for the player to read: the program's
// folder, the working directory ("./"), the installed share folder; "" when
// nothing is missing.
const char* KitMediaPlaces();

// ---- text (UTF-8) ----------------------------------------------------------

// Pixel height of a line, 12 to 96.
void KitSetFontSize(int pixels);
// Bit 0 outline in the edge colour, bit 1 anti-aliased.
void KitSetFontStyle(int style);
// Width in pixels of the whole NUL-terminated text at the current size.
// `lengthInBytes` is the caller's count in a legacy two-byte encoding and
// does not limit the measure.
int KitTextWidth(const char* utf8Text, int lengthInBytes, int flags);
// Top-left of the line at (x, y).
void KitDrawText(int x, int y, const char* utf8Text, KitColor colour, KitColor edgeColour);
void KitDrawTextF(int x, int y, KitColor colour, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// ---- 3D view ---------------------------------------------------------------

// Vertical field of view.
void KitSetPerspective(float fovRadians);
void KitSetClipRange(float nearZ, float farZ);
// `up` need not be perpendicular to the view direction. A degenerate camera
// (eye on target, or up along the view) keeps the previous view.
void KitSetCamera(Vec3 eye, Vec3 target, Vec3 up);
// Pixel x and y, and the depth-buffer value as z: in (0, 1) exactly for
// points in front of the camera between the near and far planes.
Vec3 KitWorldToScreen(Vec3 p);
// Each point as KitDrawPixel at the whole pixel KitWorldToScreen gives it,
// when its z lies strictly between 0 and 1. In a pass that draws nothing
// (headless, or skipped) the points are not even projected.
void KitDrawPoints(const Vec3* points, int count, KitColor colour);
void KitSetDepthTest(int flag);
// 0 nearest, 1 bilinear.
void KitSetSampling(int mode);

// ---- billboards and models -------------------------------------------------

// A camera-facing square of the image, `size` world units wide, with the
// image point (cx, cy) (fractions of its width and height) at (x, y, z),
// turned by `angleRadians` in the view plane. Depth-tested when depth test
// is on, never written to depth.
void KitDrawBillboard(float x, float y, float z, float cx, float cy, float size, float angleRadians,
                      int image, int transparent, int mirror);
// A Metasequoia text file (.mqo); -1 when missing or malformed.
int KitLoadModel(const char* path);
void KitSetModelScale(int model, Vec3 scale);
void KitSetModelPosition(int model, Vec3 position);
// The model's +z along zAxis, its +y toward yAxis made perpendicular, then
// turned by twist about zAxis (a positive twist turns its +x toward its +y).
void KitSetModelRotation(int model, Vec3 zAxis, Vec3 yAxis, float twistRadians);
// Lit by one fixed directional light plus ambient and emission; writes depth.
void KitDrawModel(int model);

// ---- vectors ---------------------------------------------------------------

// The zero vector stays zero.
Vec3 KitNormalize(Vec3 v);
float KitLength(Vec3 v);
// Shortest distance from p to the segment a-b (to a when a equals b).
float KitSegmentPointDistance(Vec3 a, Vec3 b, Vec3 p);

// ---- sound -----------------------------------------------------------------
//
// Effects and music mix at 48 kHz stereo. Volumes are 0..255 (clamped); pan
// runs from -255 (left) through 0 (centre) to 255 (right). Without an audio
// device every operation does nothing, and loads return -1.

// A WAV file, "\\" in the path a separator, looked up like images; -1 when
// missing or malformed (one line on stderr).
int KitLoadSound(const char* path);
// Starts the sound on a free voice of the game's effects; returns the voice,
// or -1 when it did not start (a sound never loaded, every voice busy).
int KitPlaySound(int sound, int volume, int pan);
// The same, repeating seamlessly until KitStopVoice.
int KitLoopSound(int sound, int volume, int pan);
// An interface sound (menus, pause), centred, on voices of its own that
// KitPauseSounds leaves running.
int KitPlayUiSound(int sound, int volume);
// Changes a playing voice. A voice that has ended, and so may carry another
// sound by now, is left alone; so is -1.
void KitSetVoice(int voice, int volume, int pan);
void KitStopVoice(int voice);
// 1 holds every game voice where it is, 0 lets them play on; interface
// voices are never held.
void KitPauseSounds(int flag);
// An OGG Vorbis file, streamed while it plays; -1 when missing or malformed.
int KitLoadMusic(const char* path);
// Fades the music that plays out over fadeMs, then the new one in over
// fadeMs; loop 1 repeats it until changed. -1 fades out to silence.
void KitPlayMusic(int music, int loop, int fadeMs);
// Master, music and effects volumes; music and effects are scaled by master.
void KitSetVolumes(int master, int music, int effects);
// 1 silences everything without stopping it; 0 brings the volumes back.
void KitSetMute(int flag);
int KitMuted();

// ---- command line ----------------------------------------------------------

// The program's arguments after its name, as UTF-8 like every string of the
// game: on Windows they are read from the wide command line, since main's
// argv is in the ANSI code page there.
std::vector<std::string> KitArguments(int argc, char** argv);

// The languages the user prefers, most wanted first, as the system names
// them ("ja", "en_US", "pt_BR": a language and maybe a country): LANGUAGE
// and LANG on Linux, the display languages on Windows, the browser's
// languages in a page. Empty when the system says nothing. Needs no KitInit.
std::vector<std::string> KitPreferredLanguages();

// ---- files -----------------------------------------------------------------

// The system's folder for this user's files of the game (on Windows
// %APPDATA%\shooting3d), created when missing, without a trailing
// separator; "" when the system has none. Needs no KitInit.
std::string KitUserPrefDir();
// The files in that folder changed (a save, a file set aside or removed).
// In a browser the folder lives in its storage, and the change is written
// through to it now; a desktop's files are on the disk already.
void KitFilesChanged();
// Where a media file the game reads itself ("media\\demo.replay") is found,
// looked for as the kit looks for its own; "" when it is nowhere.
std::string KitMediaFile(const char* path);
