#include "platform/renderer.h"

namespace kit {
namespace {

// The headless display: accepts everything and draws nothing, so the game
// runs its whole drawing path (which also draws random numbers and ages
// particles) without a window.
class NullRenderer final : public Renderer {
public:
    void Clear() override {}
    void SetBlend(int, int) override {}
    void SetTint(int, int, int) override {}
    void SetDepthTest(bool) override {}
    void SetSampling(int) override {}
    void SetView(const glm::mat4&, const glm::mat4&) override {}
    void DrawRect(int, int, int, int, KitColor, bool) override {}
    void DrawLine(int, int, int, int, KitColor, int) override {}
    void DrawCircle(int, int, int, KitColor, bool) override {}
    void DrawPixel(int, int, KitColor) override {}
    void AddImage(int, const ImageData&) override {}
    void DrawImage(int, int, int, bool) override {}
    void DrawText(int, int, std::string_view, KitColor, KitColor, int, int) override {}
    void DrawBillboard(glm::vec3, float, float, float, float, int, bool, bool) override {}
    void AddModel(int, const Mesh&) override {}
    void DrawModel(int, const glm::mat4&) override {}
    void Present() override {}
    std::vector<std::uint8_t> ReadPixels() override { return {}; }
    std::vector<std::uint8_t> ReadWindowPixels(int, int) override { return {}; }
    int DrawCalls() const override { return 0; }
};

}  // namespace

std::unique_ptr<Renderer> MakeNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace kit
