#pragma once

// How the kit's modules meet. Nothing outside src/platform includes this.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

union SDL_Event;

#include "platform/kit_test.h"
#include "platform/renderer.h"

namespace kit {

// A page in a browser (Emscripten): one thread, WebGL 2, and the page's
// animation frames start each pass.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

// window.cpp: the display seam. Kept here, where every drawing operation
// (thousands a frame) reads them without a call; run.cpp starts and stops
// the kit.
struct LiveDisplay {
    bool started = false;
    // The renderer of the pass now running: the display's, or in a pass
    // that is not presented one that draws nothing (the drawing code still
    // runs, for its random draws and particle ageing) while loads and the
    // render state still reach the display's.
    Renderer* active = nullptr;
};
inline LiveDisplay liveDisplay;
inline bool Started() { return liveDisplay.started; }
inline Renderer& ActiveRenderer() { return *liveDisplay.active; }
const KitTestModes& Modes();
// Opens what the test modes ask for (a window with OpenGL 3.3, or the null
// renderer) and the font beside it; false after one line on stderr.
// `vsyncPaced`: the buffer swap waits for a 60 Hz display's blank.
bool DisplayStart(bool& vsyncPaced);
void DisplayStop();
// The window's next event, if there is a window and an event.
bool NextWindowEvent(SDL_Event& event);
// Closing the window, F11 or Alt+Enter toggling fullscreen, and the window
// uncovered or resized, which needs its picture shown again.
void WindowEvent(const SDL_Event& event);
// Set at each tick for the pass that follows it.
void SetPassDrawn(bool drawn);
bool PassDrawn();
// Whether anything drawn now reaches a picture: false on the null display
// and in a pass that is not presented.
bool Drawing();
// Shows the target in the window; `again`: the same picture once more.
void PresentTarget(bool again);
// At a tick: the last picture shown once more if the window was uncovered
// or resized since it was shown (without a compositor the window is blank
// or shows what covered it until then), whatever the screen shows or
// waits; whether it was.
bool ShowAgainIfExposed();
// A window's size in points.
struct WindowSize {
    int width = 0;
    int height = 0;
};
// The window's size for a size asked (settings, --scale) within `area`, the
// display's usable area less the window's borders (0: no limit that way).
// A size that fits is kept whatever its shape, as the player may have left
// it so; one that does not becomes the largest 4:3 size (the picture's)
// that neither the area nor the ask is smaller than. Never below 320x240,
// half the picture each way, unless the area is smaller.
WindowSize FitWindow(WindowSize asked, WindowSize area);
bool CloseRequested();
bool IntegerScaling();

// pacing.cpp: the clock seam. One tick is one 60 Hz step.
void ClockStart(bool virtualClock, bool vsyncPaced);
void ClockStop();
// Waits for the next step; whether the pass that follows is drawn.
bool ClockTick();
// Counts the tick (tests watch it).
void ClockTickEnded();
// From now on the host starts each pass (KitDriveFrames in a browser): a
// tick sets when the next pass is due instead of sleeping until then.
void ClockLetHostPace();
// When the host paces: its call begins, and whether another pass is due in
// it (and if so, whether that pass draws).
void ClockHostFrameBegins();
bool ClockPassDue(bool& drawn);
// Right after a frame is shown.
void ClockNotePresent();
// Ticks since KitInit: the frame number sounds are stamped with.
int ClockTicks();

// input.cpp: the input seam. The script advances one tick per clock tick;
// keys change only when messages are pumped.
void InputStart(bool scripted, bool withWindow);
void InputStop();
void InputTick();
// `runGoesOn`: false once the run has ended, when the pump takes nothing.
void InputPump(bool runGoesOn);
// Every window event passes here too: controllers come and go, focus.
void InputEvent(const SDL_Event& event);
bool AnyKeyDown();
// A scripted run ends when its script runs out, a playback when its
// recording does; Running otherwise.
KitRunEnd InputRunEnd();

// draw.cpp and view.cpp: render state and asset registries.
void DrawStart();
void DrawStop();
void ViewStart();

// random.cpp
void RandomStart();

// trace.cpp: the record of operations that tests read. Drawing calls come
// by the thousand a frame, so Record and RecordText cost one test of the
// flag when nothing records: the arguments become doubles only behind it.
extern bool recordingOps;
// Each run of the kit records from an empty list.
void TraceStart();
void AppendOp(const char* name, std::initializer_list<double> args, std::string_view text);
inline bool Recording() { return recordingOps; }
template <typename... Args>
void RecordText(const char* name, std::string_view text, Args... args) {
    if (recordingOps) [[unlikely]] {
        AppendOp(name, {static_cast<double>(args)...}, text);
    }
}
template <typename... Args>
void Record(const char* name, Args... args) {
    RecordText(name, {}, args...);
}

// The kit's paths are UTF-8 strings, as SDL gives them (SDL_GetBasePath).
// Files are opened through std::filesystem::path made by FilePath: on
// Windows a path made from a plain std::string is read in the ANSI code
// page, which cannot name a folder such as C:\Users\山田.
inline std::filesystem::path FilePath(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// media_path.cpp: "media\\x" names a file beside the executable, or else in
// the working directory, or else in an installed game's share folder,
// <the executable's directory>/../share/shooting3d/; empty when none has it.
std::string ResolveMediaPath(std::string_view path);
// The same lookup from the executable's directory `baseDir` (ending in a
// separator; empty when unknown, which skips the first and last places).
std::string ResolveMediaPathFrom(std::string_view baseDir, std::string_view path);
// Something where a media file should be that is not one: a folder, a
// FIFO, a file the game may not open. `path` is named as ResolveMediaPath
// names what it finds.
struct UnusableMedia {
    std::string path;
    const char* reason;  // "a folder, not a file", ...
};
// For a name ResolveMediaPath does not find: the first place, in the same
// order, that holds something of that name; nullopt when none does or when
// the name resolves.
std::optional<UnusableMedia> FindUnusableMedia(std::string_view path);
// A game without its media still runs, but the player is told why a picture,
// a model or a sound is missing: one line on stderr, once a file. Returns
// -1, the handle of what failed to load.
int ReportMediaFailure(const char* path, const char* reason);
// Keeps a missing or broken media file, once, for KitMissingMedia.
void NoteMissingMedia(const char* path);
void ForgetMissingMedia();
inline constexpr const char* kMediaNotFound =
    "not found beside the program, in the working directory or in the installed share folder";

// audio.cpp: the audio seam, SDL_mixer or a recorder of what was played.
void AudioStart(bool recorded);
void AudioStop();
// Once per pumped pass: starts music that waits for the previous one's
// fade-out.
void AudioPump();

}  // namespace kit
