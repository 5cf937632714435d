#include "platform/frame_target.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include <SDL.h>

#include "platform/kit_internal.h"
#include "platform/renderer.h"

namespace kit {

PresentArea FitTarget(int drawableWidth, int drawableHeight, bool integerScaling) {
    // The largest 4:3 area that fits, or its largest whole multiple.
    double scale = std::min(double(drawableWidth) / kTargetWidth, double(drawableHeight) / kTargetHeight);
    if (integerScaling && scale >= 1.0) {
        scale = std::floor(scale);
    }
    PresentArea area;
    area.width = static_cast<int>(std::lround(kTargetWidth * scale));
    area.height = static_cast<int>(std::lround(kTargetHeight * scale));
    area.left = (drawableWidth - area.width) / 2;
    area.bottom = (drawableHeight - area.height) / 2;
    area.sharp = area.width > 0 && area.width % kTargetWidth == 0 && area.height % kTargetHeight == 0 &&
                 area.width / kTargetWidth == area.height / kTargetHeight;
    return area;
}

FrameTarget::~FrameTarget() {
    glDeleteRenderbuffers(1, &colourBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
}

bool FrameTarget::Create() {
    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kTargetWidth, kTargetHeight);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetWidth, kTargetHeight);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "shooting3d: the OpenGL driver cannot render to a 640x480 RGB565 target with depth\n");
        return false;
    }
    glViewport(0, 0, kTargetWidth, kTargetHeight);
    return true;
}

void FrameTarget::Clear(bool depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (depth) {
        // The depth clear value is never changed from its default, 1.0.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void FrameTarget::Present(SDL_Window* window) {
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    const PresentArea area = FitTarget(drawableWidth, drawableHeight, IntegerScaling());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // The bars around the picture; none when it fills the window.
    if (area.left > 0 || area.bottom > 0 || area.width < drawableWidth || area.height < drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (area.width > 0 && area.height > 0) {
        glBlitFramebuffer(0, 0, kTargetWidth, kTargetHeight, area.left, area.bottom, area.left + area.width,
                          area.bottom + area.height, GL_COLOR_BUFFER_BIT, area.sharp ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

namespace {

// RGB bytes of the bound read framebuffer's bottom-left area, top row first.
std::vector<std::uint8_t> ReadBound(int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL reads the bottom row first.
    for (int row = 0; row < height / 2; ++row) {
        const auto top = pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(rowBytes),
                         pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * rowBytes));
    }
    return pixels;
}

}  // namespace

std::vector<std::uint8_t> FrameTarget::ReadPixels() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    return ReadBound(kTargetWidth, kTargetHeight);
}

std::vector<std::uint8_t> FrameTarget::ReadWindowPixels(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> pixels = ReadBound(std::max(width, 0), std::max(height, 0));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    return pixels;
}

}  // namespace kit
