// Renders the game's models with the kit on real OpenGL, with the game's
// projection and render state, into 640x480 BMP pictures for a person to
// judge:
//   view_models <media dir> <output dir>
// Run with SDL_VIDEODRIVER=offscreen where there is no display. The "game"
// pictures show a model where the player meets it, beyond the fighter as
// the chase camera sees it; the others are close views round the model.
// Pictures named *_marks cross each point where the game places an effect
// on the model (gun ports, exhaust, glows, weapons) in green.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_test.h"
#include "tools/bmp_encode.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = 3.14159265f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

enum ModelId { kFighter, kEnemy1, kEnemy2, kEnemy3, kBoss, kModelCount };

const char* const kModelFiles[kModelCount] = {"fighter1.mqo", "enemy1.mqo", "enemy2.mqo", "enemy3.mqo", "boss1.mqo"};

// Model units, where the game draws effects on each model.
const std::vector<Vec3> kEffectPoints[kModelCount] = {
    {{0, 0, 0}, {20, 0, 100}, {-20, 0, 100}, {65, 0, -45}, {-65, 0, -45}},
    {},
    {{45, 25, 90}, {-45, 25, 90}, {45, 25, 100}},
    {},
    {{0, 0, 70}, {45, 18, 15}, {-45, 18, 15}, {50, -5, 80}, {-50, -5, 80}, {50, 5, -75}, {-50, 5, -75}},
};

// The boss is drawn at twice its model's size.
constexpr float kBossScale = 2.0f;

// Enemies are yawed to face the player, down world -z.
constexpr Vec3 kTowardPlayer{0, 0, -1};
constexpr Vec3 kAhead{0, 0, 1};

struct Placed {
    ModelId model;
    Vec3 position;
    Vec3 zAxis;  // where the model's +z points; its +y stays up
    float scale;

    // Model units to world, as KitSetModelRotation turns a level model.
    Vec3 ToWorld(Vec3 p) const {
        const Vec3 y{0, 1, 0};
        const Vec3 x = Cross(y, zAxis);
        return Add(position, Scale(Add(Add(Scale(x, p.x), Scale(y, p.y)), Scale(zAxis, p.z)), scale));
    }
};

struct View {
    std::string name;
    std::vector<Placed> placed;
    Vec3 eye;
    Vec3 target;
    bool marks;
};

// The camera `distance` from `target`: yaw 0 behind it (toward -z), 90 on
// its +x side; pitch up from level.
Vec3 Orbit(Vec3 target, float yawDegrees, float pitchDegrees, float distance) {
    const float yaw = Radians(yawDegrees);
    const float pitch = Radians(pitchDegrees);
    return Add(target, Scale(Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)},
                             distance));
}

// The chase camera: 20 degrees above and behind the fighter at the origin.
constexpr float kChasePitch = 20.0f;
constexpr float kChaseDistance = 850.0f;

std::vector<View> Views() {
    const Vec3 origin{0, 0, 0};
    const Placed fighter{kFighter, origin, kAhead, 1.0f};
    const Vec3 chaseEye = Orbit(origin, 0, kChasePitch, kChaseDistance);
    std::vector<View> views = {
        {"fighter1_chase", {fighter}, chaseEye, origin, false},
        {"fighter1_chase_near", {fighter}, Orbit(origin, 0, kChasePitch, 450), origin, false},
        {"fighter1_side", {fighter}, Orbit(origin, -90, 5, 400), origin, false},
        {"fighter1_front", {fighter}, Orbit(origin, 145, 25, 400), origin, false},
        {"fighter1_top", {fighter}, Orbit(origin, 0, 89, 400), origin, false},
        {"fighter1_marks", {fighter}, Orbit(origin, 40, 35, 400), origin, true},
    };
    const struct {
        ModelId model;
        const char* name;
    } enemies[] = {{kEnemy1, "enemy1"}, {kEnemy2, "enemy2"}, {kEnemy3, "enemy3"}};
    for (const auto& e : enemies) {
        const std::string name = e.name;
        const Placed near{e.model, origin, kTowardPlayer, 1.0f};
        views.push_back(
            {name + "_game", {fighter, {e.model, {0, 0, 2500}, kTowardPlayer, 1.0f}}, chaseEye, origin, false});
        views.push_back({name + "_front", {near}, Orbit(origin, 0, 15, 420), origin, false});
        views.push_back({name + "_34", {near}, Orbit(origin, -35, 25, 420), origin, false});
        views.push_back({name + "_side", {near}, Orbit(origin, -90, 5, 420), origin, false});
        views.push_back({name + "_rear", {near}, Orbit(origin, 150, 30, 420), origin, false});
        if (!kEffectPoints[e.model].empty()) {
            views.push_back({name + "_marks", {near}, Orbit(origin, -35, 25, 420), origin, true});
        }
    }
    const Placed boss{kBoss, origin, kAhead, kBossScale};
    views.push_back({"boss1_game", {fighter, {kBoss, {0, 0, 3000}, kAhead, kBossScale}}, chaseEye, origin, false});
    views.push_back({"boss1_front", {boss}, Orbit(origin, 0, 15, 850), origin, false});
    views.push_back({"boss1_34", {boss}, Orbit(origin, -35, 25, 850), origin, false});
    views.push_back({"boss1_side", {boss}, Orbit(origin, -90, 5, 850), origin, false});
    views.push_back({"boss1_rear", {boss}, Orbit(origin, 150, 30, 850), origin, false});
    views.push_back({"boss1_top", {boss}, Orbit(origin, 0, 89, 850), origin, false});
    views.push_back({"boss1_marks", {boss}, Orbit(origin, -35, 35, 850), origin, true});
    views.push_back({"boss1_marks_rear", {boss}, Orbit(origin, 145, 25, 850), origin, true});
    views.push_back({"lineup_game",
                     {fighter,
                      {kEnemy1, {-500, 0, 2200}, kTowardPlayer, 1.0f},
                      {kEnemy2, {0, 0, 2200}, kTowardPlayer, 1.0f},
                      {kEnemy3, {500, 0, 2200}, kTowardPlayer, 1.0f},
                      {kBoss, {0, 100, 4500}, kAhead, kBossScale}},
                     chaseEye,
                     origin,
                     false});
    return views;
}

// A night-blue sky, lighter toward the horizon, so dark armour still shows.
void DrawBackdrop() {
    constexpr int kBands = 24;
    for (int band = 0; band < kBands; ++band) {
        const int shade = band * 40 / kBands;
        KitDrawRect(0, band * kHeight / kBands, kWidth, (band + 1) * kHeight / kBands,
                    KitRGB(20 + shade, 30 + shade, 55 + shade), 1);
    }
}

void DrawMark(Vec3 world) {
    const Vec3 s = KitWorldToScreen(world);
    if (!(s.z > 0.0f && s.z < 1.0f)) return;
    const int x = static_cast<int>(std::lround(s.x));
    const int y = static_cast<int>(std::lround(s.y));
    const KitColor green = KitRGB(0, 255, 0);
    KitDrawLine(x - 6, y, x + 7, y, green, 1);
    KitDrawLine(x, y - 6, x, y + 7, green, 1);
    KitDrawCircle(x, y, 3, green, 0);
}

void Render(const View& view, const int (&handles)[kModelCount]) {
    KitClearScreen();
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetDepthTest(0);
    KitSetTint(255, 255, 255);
    DrawBackdrop();
    KitSetCamera(view.eye, view.target, Vec3{0, 1, 0});
    KitSetDepthTest(1);
    // The game's tint for every model.
    KitSetTint(255, 255, 200);
    for (const Placed& p : view.placed) {
        const int model = handles[p.model];
        KitSetModelScale(model, Vec3{p.scale, p.scale, p.scale});
        KitSetModelPosition(model, p.position);
        KitSetModelRotation(model, p.zAxis, Vec3{0, 1, 0}, 0.0f);
        KitDrawModel(model);
    }
    if (view.marks) {
        KitSetDepthTest(0);
        KitSetTint(255, 255, 255);
        for (const Placed& p : view.placed) {
            for (const Vec3& point : kEffectPoints[p.model]) DrawMark(p.ToWorld(point));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: view_models <media dir> <output dir>\n");
        return 2;
    }
    const std::filesystem::path media = argv[1];
    const std::filesystem::path out = argv[2];

    KitTestModes modes;
    modes.virtualClock = true;
    modes.scriptedInput = true;
    KitTestSetModes(modes);
    if (KitInit() != 0) {
        return 1;
    }
    int handles[kModelCount];
    for (int m = 0; m < kModelCount; ++m) {
        const std::string path = std::filesystem::absolute(media / kModelFiles[m]).string();
        handles[m] = KitLoadModel(path.c_str());
        if (handles[m] < 0) {
            std::fprintf(stderr, "view_models: cannot load %s\n", path.c_str());
            KitShutdown();
            return 1;
        }
    }
    // As the game sets its projection.
    KitSetPerspective(Radians(60.0f));
    KitSetClipRange(300.0f, 30000.0f);

    int status = 0;
    for (const View& view : Views()) {
        Render(view, handles);
        const std::filesystem::path path = out / (view.name + ".bmp");
        if (!WriteBmp24(path, kWidth, kHeight, KitTestReadPixels())) {
            std::fprintf(stderr, "view_models: cannot write %s\n", path.string().c_str());
            status = 1;
            break;
        }
        KitPresent();
    }
    KitShutdown();
    return status;
}
