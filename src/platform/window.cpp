#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/font.h"
#include "platform/kit_internal.h"

namespace kit {
namespace {

KitTestModes requestedModes;
KitTestModes modes;
bool& started = liveDisplay.started;
bool closed = false;
bool windowed = true;
// The window's size in points when it is not fullscreen: as asked before
// the window opens, then as fitted to the display and as the player leaves
// it.
int windowWidth = kTargetWidth;
int windowHeight = kTargetHeight;
// Where the window stood before it went fullscreen, to stand there again.
std::optional<SDL_Point> windowedPosition;
bool integerScaling = false;
std::string title = "shooting3d";
SDL_Window* window = nullptr;
SDL_GLContext glContext = nullptr;
std::unique_ptr<Renderer> renderer;
std::function<void()> presentHook;
// The window was uncovered or changed size since the picture was last
// shown: without a compositor its contents are gone until shown again.
bool exposed = false;
bool shownOnce = false;
int windowPresents = 0;

// Stands in for the display's renderer during a pass that is not presented.
// Nothing is drawn; loads go through at once, and the render state is kept
// and handed over when drawing resumes, so that the next drawn pass inherits
// what the skipped one left, as it would have.
class SkippingRenderer final : public Renderer {
public:
    void Begin(Renderer* display) {
        display_ = display;
        blend_.reset();
        tint_.reset();
        depthTest_.reset();
        sampling_.reset();
        view_.reset();
    }
    void HandOver() {
        if (blend_) {
            display_->SetBlend(blend_->mode, blend_->amount);
        }
        if (tint_) {
            display_->SetTint(tint_->r, tint_->g, tint_->b);
        }
        if (depthTest_) {
            display_->SetDepthTest(*depthTest_);
        }
        if (sampling_) {
            display_->SetSampling(*sampling_);
        }
        if (view_) {
            display_->SetView(view_->view, view_->projection);
        }
    }

    void Clear() override {}
    void SetBlend(int mode, int amount) override { blend_ = Blend{mode, amount}; }
    void SetTint(int r, int g, int b) override { tint_ = Tint{r, g, b}; }
    void SetDepthTest(bool on) override { depthTest_ = on; }
    void SetSampling(int mode) override { sampling_ = mode; }
    void SetView(const glm::mat4& view, const glm::mat4& projection) override { view_ = View{view, projection}; }
    void DrawRect(int, int, int, int, KitColor, bool) override {}
    void DrawLine(int, int, int, int, KitColor, int) override {}
    void DrawCircle(int, int, int, KitColor, bool) override {}
    void DrawPixel(int, int, KitColor) override {}
    void AddImage(int image, const ImageData& data) override { display_->AddImage(image, data); }
    void DrawImage(int, int, int, bool) override {}
    void DrawText(int, int, std::string_view, KitColor, KitColor, int, int) override {}
    void DrawBillboard(glm::vec3, float, float, float, float, int, bool, bool) override {}
    void AddModel(int model, const Mesh& mesh) override { display_->AddModel(model, mesh); }
    void DrawModel(int, const glm::mat4&) override {}
    void Present() override {}
    std::vector<std::uint8_t> ReadPixels() override { return display_->ReadPixels(); }
    std::vector<std::uint8_t> ReadWindowPixels(int width, int height) override {
        return display_->ReadWindowPixels(width, height);
    }
    int DrawCalls() const override { return display_->DrawCalls(); }

private:
    struct Blend {
        int mode;
        int amount;
    };
    struct Tint {
        int r;
        int g;
        int b;
    };
    struct View {
        glm::mat4 view;
        glm::mat4 projection;
    };
    Renderer* display_ = nullptr;
    std::optional<Blend> blend_;
    std::optional<Tint> tint_;
    std::optional<bool> depthTest_;
    std::optional<int> sampling_;
    std::optional<View> view_;
};

SkippingRenderer skipping;
// `renderer`, or `skipping`.
Renderer*& active = liveDisplay.active;
bool passDrawn = true;

void ReportFailure(const char* what) { std::fprintf(stderr, "shooting3d: %s: %s\n", what, SDL_GetError()); }

void CloseDisplay() {
    renderer.reset();
    if (glContext != nullptr) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Where a window of the size asked goes on a display: fitted into the
// display's usable area (without panels and docks) less the window's
// borders where SDL can tell them (not before the window exists, nor on
// every system), and centred there. nullopt when the display cannot say,
// and in a browser, where the page sizes the canvas.
std::optional<SDL_Rect> PlaceWindow(int display, int width, int height) {
    if constexpr (kInBrowser) {
        return std::nullopt;
    }
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return std::nullopt;
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (window != nullptr && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    const WindowSize area{usable.w - left - right, usable.h - top - bottom};
    const WindowSize size = FitWindow({width, height}, area);
    return SDL_Rect{usable.x + left + (area.width - size.width) / 2, usable.y + top + (area.height - size.height) / 2,
                    size.width, size.height};
}

// Gives the window its windowed size fitted to the display it is on.
// SDL's idea of the window's size is what each present fits the picture
// to: after fullscreen, without a window manager, nobody else restores it,
// and the picture would stay placed for the display's size.
std::optional<SDL_Rect> FitWindowedSize() {
    const std::optional<SDL_Rect> place = PlaceWindow(SDL_GetWindowDisplayIndex(window), windowWidth, windowHeight);
    if (place) {
        windowWidth = place->w;
        windowHeight = place->h;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width != windowWidth || height != windowHeight) {
        SDL_SetWindowSize(window, windowWidth, windowHeight);
    }
    return place;
}

// Back from fullscreen: the windowed size, where the window stood before
// (or centred). A page gives its canvas back its size itself.
void RestoreWindowedPlace() {
    if constexpr (kInBrowser) {
        return;
    }
    const std::optional<SDL_Rect> place = FitWindowedSize();
    if (!place) {
        return;
    }
    const SDL_Point at = windowedPosition.value_or(SDL_Point{place->x, place->y});
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != at.x || y != at.y) {
        SDL_SetWindowPosition(window, at.x, at.y);
    }
}

// On X11 fullscreen is the window manager's to grant; without one the
// window keeps its size while SDL takes it for the display's. A window that
// already covers its display is right either way, so it is made to before
// asking. A manager that frames the window (its borders are known) does the
// work itself and is left to.
void CoverDisplayWithoutManager() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_Rect bounds{};
    if (top + left + bottom + right != 0 || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) {
        return;
    }
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

void SetFullscreen(bool on) {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (on == fullscreen) {
        return;
    }
    if (on) {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_Point at{};
        SDL_GetWindowPosition(window, &at.x, &at.y);
        windowedPosition = at;
        CoverDisplayWithoutManager();
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        RestoreWindowedPlace();
    }
    exposed = true;
}

// A window with a current OpenGL 3.3 core context and the renderer on it;
// false after one line on stderr.
bool OpenDisplay() {
    // The program's entry is a plain main(), not SDL's replacement for it.
    SDL_SetMainReady();
#if defined(_WIN32)
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ReportFailure("cannot open a window");
        return false;
    }
    // Without a display SDL falls back to a driver whose window nobody sees;
    // the game would run on unseen. Only asked for by name is that a window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        std::fprintf(stderr,
                     "shooting3d: no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                     "(SDL_VIDEODRIVER=offscreen runs without one on purpose)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // WebGL 2 in a browser, which SDL asks for as OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kInBrowser ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kInBrowser ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A page may go fullscreen only on the player's key or click, so a
    // browser starts in its tab whatever the settings say.
    if (!windowed && !kInBrowser) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const std::optional<SDL_Rect> place = PlaceWindow(0, windowWidth, windowHeight);
    if (place) {
        windowWidth = place->w;
        windowHeight = place->h;
    }
    window = SDL_CreateWindow(title.c_str(), place ? place->x : SDL_WINDOWPOS_CENTERED,
                              place ? place->y : SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight, flags);
    if (window == nullptr) {
        ReportFailure("cannot open a window");
        CloseDisplay();
        return false;
    }
    windowedPosition.reset();
    if (place && windowed) {
        // A window manager tells the borders it put round the window by
        // now, in an event SDL takes up here (kept in SDL's queue for the
        // first pump); a frame that would leave the usable area shrinks the
        // window inside it.
        SDL_PumpEvents();
        if (const std::optional<SDL_Rect> framed = PlaceWindow(0, windowWidth, windowHeight);
            framed && (framed->w != windowWidth || framed->h != windowHeight)) {
            windowWidth = framed->w;
            windowHeight = framed->h;
            SDL_SetWindowSize(window, windowWidth, windowHeight);
            SDL_SetWindowPosition(window, framed->x, framed->y);
        }
    }
    glContext = SDL_GL_CreateContext(window);
    if (glContext == nullptr) {
        ReportFailure("OpenGL 3.3 is not available");
        CloseDisplay();
        return false;
    }
    renderer = MakeGlRenderer(window);
    if (!renderer) {
        CloseDisplay();
        return false;
    }
    return true;
}

// Pacing by the buffer swap is exact only where the display runs at 60 Hz;
// faster displays still swap in their blanks (tear-free) while the deadline
// clock keeps the game at 60 steps per second; slower ones must not block.
bool SetUpSwapPacing() {
    // A browser shows the canvas at its own display rate after each
    // animation frame; the swap there neither waits nor can be told to.
    if constexpr (kInBrowser) {
        return false;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    const bool swapInBlank = hz >= 59 && SDL_GL_SetSwapInterval(1) == 0;
    if (!swapInBlank) {
        SDL_GL_SetSwapInterval(0);
    }
    return swapInBlank && hz <= 61;
}

}  // namespace

WindowSize FitWindow(WindowSize asked, WindowSize area) {
    constexpr int kMinWidth = kTargetWidth / 2;
    constexpr int kMinHeight = kTargetHeight / 2;
    const std::int64_t width = std::max(asked.width, kMinWidth);
    const std::int64_t height = std::max(asked.height, kMinHeight);
    const std::int64_t areaWidth = area.width > 0 ? area.width : width;
    const std::int64_t areaHeight = area.height > 0 ? area.height : height;
    if (width <= areaWidth && height <= areaHeight) {
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    // The largest 4:3 size inside both.
    const std::int64_t boundWidth = std::min(width, areaWidth);
    const std::int64_t boundHeight = std::min(height, areaHeight);
    if (boundWidth * 3 <= boundHeight * 4) {
        return {static_cast<int>(boundWidth), static_cast<int>(std::max<std::int64_t>(boundWidth * 3 / 4, 1))};
    }
    return {static_cast<int>(std::max<std::int64_t>(boundHeight * 4 / 3, 1)), static_cast<int>(boundHeight)};
}

const KitTestModes& Modes() { return modes; }

void SetPassDrawn(bool drawn) {
    if (drawn == passDrawn && active != nullptr) {
        return;
    }
    passDrawn = drawn;
    if (drawn) {
        if (active == &skipping) {
            skipping.HandOver();
        }
        active = renderer.get();
    } else {
        skipping.Begin(renderer.get());
        active = &skipping;
    }
}

bool Drawing() { return started && passDrawn && !modes.nullDisplay; }

bool IntegerScaling() { return integerScaling; }

bool CloseRequested() { return closed; }

bool DisplayStart(bool& vsyncPaced) {
    modes = requestedModes;
    // Without a window there is no keyboard: a headless run is scripted.
    modes.scriptedInput = modes.scriptedInput || modes.nullDisplay;
    closed = false;
    vsyncPaced = false;
    if (modes.nullDisplay) {
        renderer = MakeNullRenderer();
        FontOpen();
    } else {
        // Loading the OpenGL driver is the longest part of starting (Mesa's
        // software one brings all of LLVM); finding and opening the font,
        // which touches neither SDL nor OpenGL, runs beside it.
        bool opened = false;
        if constexpr (kInBrowser) {
            FontOpen();
            opened = OpenDisplay();
        } else {
            std::thread font(FontOpen);
            opened = OpenDisplay();
            font.join();
        }
        if (!opened) {
            FontClose();
            return false;
        }
        vsyncPaced = SetUpSwapPacing();
    }
    active = renderer.get();
    passDrawn = true;
    exposed = false;
    shownOnce = false;
    windowPresents = 0;
    return true;
}

void DisplayStop() {
    FontClose();
    if (window != nullptr) {
        CloseDisplay();
    }
    renderer.reset();
    active = nullptr;
    passDrawn = true;
    presentHook = nullptr;
    requestedModes = KitTestModes{};
    modes = KitTestModes{};
}

bool NextWindowEvent(SDL_Event& event) { return window != nullptr && SDL_PollEvent(&event) != 0; }

void WindowEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        closed = true;
    } else if (event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        exposed = true;
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
               (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
                (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0))) {
        SetFullscreen(KitFullscreen() == 0);
    }
}

bool PassDrawn() { return passDrawn; }

void PresentTarget(bool again) {
    renderer->Present();
    exposed = false;
    shownOnce = true;
    ++windowPresents;
    if (!again && presentHook) {
        presentHook();
    }
}

bool ShowAgainIfExposed() {
    // The target still holds the last picture shown: a pass that is not
    // presented draws nowhere.
    if (!exposed || !shownOnce || window == nullptr) {
        return false;
    }
    PresentTarget(true);
    return true;
}

}  // namespace kit

void KitSetWindowed(int flag) { kit::windowed = flag != 0; }

void KitSetFullscreen(int flag) {
    kit::windowed = flag == 0;
    if (kit::window != nullptr) {
        kit::SetFullscreen(flag != 0);
    }
}

int KitFullscreen() {
    if (kit::window != nullptr) {
        return (SDL_GetWindowFlags(kit::window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ? 1 : 0;
    }
    return kit::windowed ? 0 : 1;
}

void KitSetWindowSize(int width, int height) {
    kit::windowWidth = std::max(width, 1);
    kit::windowHeight = std::max(height, 1);
    if (kit::window != nullptr && KitFullscreen() == 0) {
        kit::FitWindowedSize();
    }
}

void KitGetWindowSize(int* width, int* height) {
    if (kit::window != nullptr && KitFullscreen() == 0) {
        SDL_GetWindowSize(kit::window, &kit::windowWidth, &kit::windowHeight);
    }
    *width = kit::windowWidth;
    *height = kit::windowHeight;
}

void KitSetIntegerScaling(int flag) { kit::integerScaling = flag != 0; }

void KitSetWindowTitle(const char* utf8Text) {
    kit::title = utf8Text != nullptr ? utf8Text : "";
    if (kit::window != nullptr) {
        SDL_SetWindowTitle(kit::window, kit::title.c_str());
    }
}

void KitSetScreenMode(int width, int height, int colourBits, int refreshHz) {
    // The target is fixed at 640x480, 16-bit, paced at 60 Hz.
    kit::Record("KitSetScreenMode", width, height, colourBits, refreshHz);
}

void KitSelectDrawTarget(int target) { kit::Record("KitSelectDrawTarget", target); }

void KitSetPresentVSync(int flag) { kit::Record("KitSetPresentVSync", flag); }

void KitTestSetModes(const KitTestModes& modes) { kit::requestedModes = modes; }

KitTestModes KitTestHeadless() { return KitTestModes{true, true, true, true}; }

void KitTestCloseWindow() { KitCloseWindow(); }

void KitCloseWindow() { kit::closed = true; }

void KitTestOnPresent(std::function<void()> hook) { kit::presentHook = std::move(hook); }

std::vector<std::uint8_t> KitTestReadPixels() {
    return kit::started ? kit::renderer->ReadPixels() : std::vector<std::uint8_t>{};
}

int KitTestWindowPresents() { return kit::started ? kit::windowPresents : 0; }

std::vector<std::uint8_t> KitTestReadWindowPixels(int width, int height) {
    return kit::started ? kit::renderer->ReadWindowPixels(width, height) : std::vector<std::uint8_t>{};
}

int KitTestDrawCalls() { return kit::started ? kit::renderer->DrawCalls() : 0; }
