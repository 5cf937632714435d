#pragma once

#include <cstdint>

#include "math/vec3.h"

// The three cameras, world units and degrees. The main camera eases toward
// the goal camera once per drawn frame; the sky is drawn through its own.
struct CameraRigTable {
    Vec3 eye;
    Vec3 forward;  // unit; zero until the first eased frame
    Vec3 up;       // unit; zero until the first eased frame

    float goalYaw = 0.0f;
    float goalPitch = 0.0f;
    Vec3 goalEye;
    Vec3 goalForward;
    Vec3 goalUp;
    // 1: every drawn frame derives goalForward and goalUp from the angles.
    std::int32_t goalFromAngles = 0;

    float skyYaw = 0.0f;
    float skyPitch = 0.0f;
    Vec3 skyOffset;  // sky camera position relative to eye
    Vec3 skyForward;
    Vec3 skyUp;
    // 1: every drawn frame derives skyForward and skyUp from the angles.
    std::int32_t skyFromAngles = 0;
};

extern CameraRigTable CameraRig;
