#include "frontend/text_size.h"

#include "state/view_options.h"

namespace {

// Pixels, each size the HUD and the menus use and its larger step: small
// print gains the most; 24 gains only the 2 pixels the HUD's score line
// (12 half-width characters from x 480) has room for in 640.
struct LargerSize {
    int normal;
    int large;
};
constexpr LargerSize kLargerSizes[] = {{12, 15}, {13, 16}, {16, 19}, {20, 22}, {22, 24}, {24, 26}, {32, 36}};

}  // namespace

int TextSize(int normalPixels) {
    if (!ViewOptions.largeText) {
        return normalPixels;
    }
    for (const LargerSize& size : kLargerSizes) {
        if (size.normal == normalPixels) {
            return size.large;
        }
    }
    return normalPixels;
}
