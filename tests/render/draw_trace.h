#pragma once

// Reads a recorded run of kit operations as a list of draws, each with the
// render state in force when it was issued, so that a test can check what a
// step sets and what it inherits.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/kit_test.h"

// -1 in a field: not set during the recording.
struct TracedDraw {
    const KitOp* op = nullptr;
    int blendMode = -1;
    int blendAmount = -1;
    int tint[3] = {-1, -1, -1};
    int depthTest = -1;
    int sampling = -1;
};

inline bool IsDrawOp(const std::string& name) {
    return name == "KitDrawBillboard" || name == "KitDrawModel" || name == "KitDrawRect" || name == "KitDrawLine" ||
           name == "KitDrawCircle" || name == "KitDrawPixel" || name == "KitDrawText";
}

inline std::vector<TracedDraw> TraceDraws(const std::vector<KitOp>& ops) {
    std::vector<TracedDraw> draws;
    TracedDraw state;
    for (const KitOp& op : ops) {
        if (op.name == "KitSetBlend") {
            state.blendMode = static_cast<int>(op.args[0]);
            state.blendAmount = static_cast<int>(op.args[1]);
        } else if (op.name == "KitSetTint") {
            for (int c = 0; c < 3; ++c) {
                state.tint[c] = static_cast<int>(op.args[static_cast<std::size_t>(c)]);
            }
        } else if (op.name == "KitSetDepthTest") {
            state.depthTest = static_cast<int>(op.args[0]);
        } else if (op.name == "KitSetSampling") {
            state.sampling = static_cast<int>(op.args[0]);
        } else if (IsDrawOp(op.name)) {
            state.op = &op;
            draws.push_back(state);
        }
    }
    return draws;
}

// The draws of one operation, e.g. "KitDrawBillboard".
inline std::vector<TracedDraw> DrawsNamed(const std::vector<TracedDraw>& draws, const std::string& name) {
    std::vector<TracedDraw> named;
    for (const TracedDraw& d : draws) {
        if (d.op->name == name) {
            named.push_back(d);
        }
    }
    return named;
}

// Billboard arguments: x, y, z, cx, cy, size, angle, image, transparent,
// mirror.
enum BillboardArg { kBbX = 0, kBbY = 1, kBbZ = 2, kBbSize = 5, kBbAngle = 6, kBbImage = 7 };

inline bool TintIs(const TracedDraw& d, int r, int g, int b) {
    return d.tint[0] == r && d.tint[1] == g && d.tint[2] == b;
}
