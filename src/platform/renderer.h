#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/image_data.h"
#include "platform/kit.h"
#include "platform/mesh.h"

struct SDL_Window;

namespace kit {

inline constexpr int kTargetWidth = 640;
inline constexpr int kTargetHeight = 480;

// Where the 640x480 target lands in a drawable of the given size (pixels,
// origin bottom-left): centred, 4:3, black bars around it. `sharp`: a whole
// multiple, shown with nearest-neighbour sampling. With integer scaling the
// picture keeps to whole multiples wherever one fits.
struct PresentArea {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    bool sharp = false;
};
PresentArea FitTarget(int drawableWidth, int drawableHeight, bool integerScaling);

// The display side of the kit. The kit has already clamped and normalised
// every argument: amounts and tints are 0..255, rectangle corners are
// ordered (x1 <= x2, y1 <= y2), handles are valid.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void Clear() = 0;
    // `mode` is a KitBlend.
    virtual void SetBlend(int mode, int amount) = 0;
    virtual void SetTint(int r, int g, int b) = 0;
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetSampling(int mode) = 0;
    virtual void SetView(const glm::mat4& view, const glm::mat4& projection) = 0;

    virtual void DrawRect(int x1, int y1, int x2, int y2, KitColor colour, bool filled) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, KitColor colour, int thickness) = 0;
    virtual void DrawCircle(int x, int y, int radius, KitColor colour, bool filled) = 0;
    virtual void DrawPixel(int x, int y, KitColor colour) = 0;

    virtual void AddImage(int image, const ImageData& data) = 0;
    virtual void DrawImage(int x, int y, int image, bool transparent) = 0;
    virtual void DrawText(int x, int y, std::string_view utf8, KitColor colour, KitColor edgeColour,
                          int pixelSize, int style) = 0;
    virtual void DrawBillboard(glm::vec3 position, float cx, float cy, float size, float angle, int image,
                               bool transparent, bool mirror) = 0;

    virtual void AddModel(int model, const Mesh& mesh) = 0;
    virtual void DrawModel(int model, const glm::mat4& world) = 0;

    // Shows the target in the window, letterboxed to 4:3.
    virtual void Present() = 0;
    // The target as RGB bytes, top row first.
    virtual std::vector<std::uint8_t> ReadPixels() = 0;
    // The window's picture as last presented, its bottom-left `width` x
    // `height` pixels as RGB bytes, top row first (tests; defined only where
    // presenting keeps the picture, as SDL's offscreen driver does).
    virtual std::vector<std::uint8_t> ReadWindowPixels(int width, int height) = 0;
    // Draw calls issued for the last presented frame.
    virtual int DrawCalls() const = 0;
};

std::unique_ptr<Renderer> MakeNullRenderer();
// Needs the window's OpenGL 3.3 core context to be current. Nothing, after
// one line on stderr, when the context cannot do what the kit needs.
std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window);

}  // namespace kit
