// The window on SDL's offscreen driver, whose display is 1024x768 and whose
// window keeps the picture last presented: the size it opens at, the
// picture after fullscreen is turned on and off, and the picture shown
// again when the window is uncovered.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tests/platform/render_frame.h"

namespace {

using namespace render_frame;

constexpr int kF11 = SDL_SCANCODE_F11;
constexpr int kReturn = SDL_SCANCODE_RETURN;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestModes modes;
        modes.virtualClock = true;
        KitTestSetModes(modes);
    }
    void TearDown() override {
        KitShutdown();
        SDL_ResetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS);
        KitSetWindowSize(kWidth, kHeight);
        KitSetWindowed(1);
    }

    static void Start() {
        ASSERT_EQ(KitInit(), 0);
        // Whatever the window brought with it.
        KitPumpMessages();
    }

    // Four quarters in four colours, so that a picture moved or cut off
    // shows at its corners.
    static void DrawQuarters() {
        KitClearScreen();
        KitSetBlend(kKitBlendOpaque, 255);
        KitSetTint(255, 255, 255);
        KitDrawRect(0, 0, 320, 240, KitRGB(255, 0, 0), 1);
        KitDrawRect(320, 0, 640, 240, KitRGB(0, 255, 0), 1);
        KitDrawRect(0, 240, 320, 480, KitRGB(0, 0, 255), 1);
        KitDrawRect(320, 240, 640, 480, KitRGB(255, 255, 255), 1);
    }

    // A frame drawn and shown, and its tick.
    static void ShowFrame() {
        DrawQuarters();
        KitPresent();
        KitWaitVBlank(1);
    }

    static void PushWindowEvent(SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&event);
    }

    // Pixels of the window's 640x480 picture that differ from the target.
    static int WindowPixelsOffTarget() {
        const std::vector<std::uint8_t> window = KitTestReadWindowPixels(kWidth, kHeight);
        const std::vector<std::uint8_t> target = KitTestReadPixels();
        if (window.size() != target.size()) {
            return kWidth * kHeight;
        }
        int off = 0;
        for (std::size_t i = 0; i < target.size(); i += 3) {
            const Rgb w{window[i], window[i + 1], window[i + 2]};
            const Rgb t{target[i], target[i + 1], target[i + 2]};
            off += Near(w, t) ? 0 : 1;
        }
        return off;
    }
};

TEST_F(WindowTest, OpensFittedToTheDisplaysUsableArea) {
    struct Case {
        const char* usable;  // SDL's usable-area hint; nullptr: the whole 1024x768
        int askedWidth;
        int askedHeight;
        int width;
        int height;
    };
    const Case cases[] = {
        // --scale 2 on a 1024x768 screen.
        {nullptr, 1280, 960, 1024, 768},
        {"0,0,800,500", 1280, 960, 666, 500},
        {"0,0,800,500", 700, 400, 700, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usable != nullptr ? c.usable : "whole display");
        SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, c.usable);
        KitSetWindowSize(c.askedWidth, c.askedHeight);
        Start();
        int width = 0;
        int height = 0;
        KitGetWindowSize(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        KitShutdown();
    }
}

// Without a window manager nothing but the game gives the window its size
// back; the picture was placed for the display's 1024x768, 192 and 144
// pixels off and cut off, until the window was resized.
TEST_F(WindowTest, ThePictureIsWholeAfterFullscreenIsTurnedOffAgain) {
    struct Case {
        const char* name;
        int onKey;   // a scancode tapped, or 0 for the options' KitSetFullscreen
        int offKey;
        bool withAlt;
    };
    const Case cases[] = {
        {"F11 twice", kF11, kF11, false},
        {"Alt+Enter twice", kReturn, kReturn, true},
        {"the options", 0, 0, false},
        {"F11, then the options", kF11, 0, false},
    };
    Start();
    ShowFrame();
    ASSERT_EQ(WindowPixelsOffTarget(), 0);
    const auto turn = [](int key, bool withAlt, bool on) {
        if (key != 0) {
            KitTestTapScancode(key, withAlt);
            KitPumpMessages();
        } else {
            KitSetFullscreen(on ? 1 : 0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turn(c.onKey, c.withAlt, true);
        EXPECT_EQ(KitFullscreen(), 1);
        ShowFrame();
        turn(c.offKey, c.withAlt, false);
        EXPECT_EQ(KitFullscreen(), 0);
        ShowFrame();
        int width = 0;
        int height = 0;
        KitGetWindowSize(&width, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        EXPECT_EQ(WindowPixelsOffTarget(), 0);
    }
}

// Without a compositor an uncovered window shows what covered it until the
// game presents again; a paused game, or a pass that shows nothing, must
// not wait for play to go on.
TEST_F(WindowTest, AnUncoveredOrResizedWindowShowsTheLastPictureAgainOnce) {
    struct Case {
        SDL_WindowEventID event;
        const char* name;
        int shownAgain;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, "exposed", 1},
        {SDL_WINDOWEVENT_SIZE_CHANGED, "size changed", 1},
        {SDL_WINDOWEVENT_MOVED, "moved", 0},
        {SDL_WINDOWEVENT_FOCUS_GAINED, "focus gained", 0},
    };
    Start();
    // Before any picture there is none to show again.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    KitPumpMessages();
    KitWaitVBlank(1);
    EXPECT_EQ(KitTestWindowPresents(), 0);
    ShowFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = KitTestWindowPresents();
        // Ticks that show nothing, as a pause's first ones do.
        KitPumpMessages();
        KitWaitVBlank(1);
        EXPECT_EQ(KitTestWindowPresents(), before);
        PushWindowEvent(c.event);
        KitPumpMessages();
        KitWaitVBlank(2);
        EXPECT_EQ(KitTestWindowPresents(), before + c.shownAgain);
        EXPECT_EQ(WindowPixelsOffTarget(), 0);
        // A frame that presents after the event is all it takes.
        PushWindowEvent(c.event);
        KitPumpMessages();
        ShowFrame();
        EXPECT_EQ(KitTestWindowPresents(), before + c.shownAgain + 1);
    }
}

}  // namespace
