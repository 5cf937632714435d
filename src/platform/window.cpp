#include <SDL.h>

#include <algorithm>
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
int windowWidth = kTargetWidth;
int windowHeight = kTargetHeight;
bool integerScaling = false;
std::string title = "shooting3d";
SDL_Window* window = nullptr;
SDL_GLContext glContext = nullptr;
std::unique_ptr<Renderer> renderer;
std::function<void()> presentHook;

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
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                              windowHeight, flags);
    if (window == nullptr) {
        ReportFailure("cannot open a window");
        CloseDisplay();
        return false;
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

void ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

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
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
               (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
                (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0))) {
        ToggleFullscreen();
    }
}

bool PassDrawn() { return passDrawn; }

void PresentTarget(bool again) {
    renderer->Present();
    if (!again && presentHook) {
        presentHook();
    }
}

}  // namespace kit

void KitSetWindowed(int flag) { kit::windowed = flag != 0; }

void KitSetFullscreen(int flag) {
    kit::windowed = flag == 0;
    if (kit::window != nullptr) {
        SDL_SetWindowFullscreen(kit::window, flag != 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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
        SDL_SetWindowSize(kit::window, kit::windowWidth, kit::windowHeight);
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

int KitTestDrawCalls() { return kit::started ? kit::renderer->DrawCalls() : 0; }
