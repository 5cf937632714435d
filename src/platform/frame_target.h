#pragma once

// The 640x480 RGB565 target every frame is drawn into, with its depth
// buffer, and its showing in the window.

#include <cstdint>
#include <vector>

#include "platform/gl_api.h"

struct SDL_Window;

namespace kit {

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // Leaves the target bound for drawing; false after one line on stderr
    // when the driver cannot render to it.
    bool Create();
    // Black, and the depth buffer at the far plane when `depth` (depth
    // writes must be on).
    void Clear(bool depth);
    // Shows the target in the window, letterboxed to 4:3 (see FitTarget),
    // and binds it again.
    void Present(SDL_Window* window);
    // RGB bytes, top row first.
    std::vector<std::uint8_t> ReadPixels();
    // The window's bottom-left `width` x `height` pixels, the same way.
    std::vector<std::uint8_t> ReadWindowPixels(int width, int height);

private:
    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;
};

}  // namespace kit
