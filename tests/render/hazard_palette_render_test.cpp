// The enemies' bullets, the lock-on marks and the laser's warning in a busy
// frame drawn through real OpenGL, read back and seen as normal vision and
// the three dichromacies see it: with the colour-blind-safe palette each
// stands apart from the sky round it, from the stars, the player's shots
// and explosions, and from every mark that means something else.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "frontend/hud.h"
#include "platform/kit_test.h"
#include "render/world.h"
#include "state/asset_handles.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/tables.h"
#include "state/view_options.h"
#include "tests/render/world_media.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Simulated colour vision: linear-RGB matrices of Machado, Oliveira and
// Fernandes (2009) at severity 1.0.
struct Vision {
    const char* name;
    double m[3][3];
};
constexpr Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia",
     {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

// CIE 1976 colour difference (L*a*b*) between two marks' mean colours.
// 2.3 is just noticeable for large patches seen side by side; these marks
// are a few pixels across, move, and must be told apart at a glance and
// not side by side, which takes several times that: 12, about five such
// steps, is the floor.
constexpr double kApart = 12;

using Linear = std::array<double, 3>;

double ToLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Linear Simulated(const Vision& v, Linear c) {
    Linear out{};
    for (int i = 0; i < 3; ++i) {
        const double s = v.m[i][0] * c[0] + v.m[i][1] * c[1] + v.m[i][2] * c[2];
        out[i] = std::clamp(s, 0.0, 1.0);
    }
    return out;
}

// CIE L*a*b* of linear sRGB, D65 white.
Linear Lab(Linear c) {
    const double x = (0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047;
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(Linear a, Linear b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// What a mark tells the player. Marks of the same meaning may share a
// colour; scenery is what every mark must stand apart from.
enum class Meaning { Kind0, Kind1, Kind2, Missile, LockOn, Warning, Scenery };

// The chase view the stage settles into: 700 units behind and 300 above
// the ship, looking 20 degrees down.
const Vec3 kEye = MakeVec3(0, 800, -700);

void PlaceBullet(int slot, int kind, Vec3 at) {
    EnemyBullet.alive[slot] = 1;
    EnemyBullet.kind[slot] = static_cast<std::int16_t>(kind);
    EnemyBullet.position[slot] = at;
    EnemyBullet.direction[slot] = MakeVec3(0, 0, -1);
    EnemyBullet.speed[slot] = kind == 3 ? 50 : 30;
    EnemyBullet.size[slot] = 20;
}

// One element of the frame: where it is put in the tables and the window
// of the screen it is looked for in.
struct Element {
    const char* name;
    Meaning meaning;
    Vec3 at;
    // Half the window's side, pixels.
    int reach;
    void (*place)(Vec3 at);
};

// The missile takes slot 0, so that its sparks come from the generator as
// the exhaust leaves it, the same whatever else is drawn.
const Element kElements[] = {
    {"kind-0 bullet", Meaning::Kind0, MakeVec3(-550, 700, 300), 30, [](Vec3 at) { PlaceBullet(1, 0, at); }},
    {"kind-1 bullet", Meaning::Kind1, MakeVec3(-250, 700, 300), 30, [](Vec3 at) { PlaceBullet(2, 1, at); }},
    {"kind-2 bullet", Meaning::Kind2, MakeVec3(250, 700, 300), 30, [](Vec3 at) { PlaceBullet(3, 2, at); }},
    {"missile", Meaning::Missile, MakeVec3(550, 700, 300), 35, [](Vec3 at) { PlaceBullet(0, 3, at); }},
    {"laser beam", Meaning::Kind0, MakeVec3(550, 450, 300), 45,
     [](Vec3 at) {
         for (int i = 0; i < 6; ++i) {
             ParticleGroups.life[kBeamGroup][i] = 10;
             ParticleGroups.position[kBeamGroup][i] = AddVec3(at, MakeVec3(static_cast<float>(i - 3) * 20, 0, 0));
             ParticleGroups.size[kBeamGroup][i] = 40;
         }
     }},
    {"target frame", Meaning::LockOn, MakeVec3(-550, 450, 300), 32,
     [](Vec3 at) {
         Enemy.hitPoints[0] = 10;
         Enemy.position[0] = at;
         PlayerShot.life[1] = 150;
         PlayerShot.type[1] = 3;
         PlayerShot.target[1] = 0;
     }},
    {"reticle", Meaning::LockOn, MakeVec3(0, 500, 1500), 30, [](Vec3) { CameraRig.eye = kEye; }},
    {"early warning", Meaning::Warning, MakeVec3(-250, 450, 300), 34,
     [](Vec3 at) {
         ParticleGroups.life[kTargetMarkGroup][0] = 70;
         ParticleGroups.position[kTargetMarkGroup][0] = at;
     }},
    {"due warning", Meaning::Warning, MakeVec3(250, 450, 300), 34,
     [](Vec3 at) {
         ParticleGroups.life[kTargetMarkGroup][1] = 8;
         ParticleGroups.position[kTargetMarkGroup][1] = at;
     }},
    {"gun shot", Meaning::Scenery, MakeVec3(-500, 100, 600), 30,
     [](Vec3 at) {
         PlayerShot.life[0] = 10;
         PlayerShot.type[0] = 0;
         PlayerShot.position[0] = at;
         PlayerShot.direction[0] = MakeVec3(0, 0, 1);
     }},
    {"explosion", Meaning::Scenery, MakeVec3(900, -400, 900), 70,
     [](Vec3 at) {
         ParticleGroups.life[kExplosionGroup][0] = 100;
         ParticleGroups.position[kExplosionGroup][0] = at;
     }},
};
constexpr int kElementCount = static_cast<int>(std::size(kElements));

using Mask = std::vector<bool>;

int Index(int x, int y) { return y * kWidth + x; }

class HazardPaletteRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestSetModes(KitTestModes{false, true, true});
        ASSERT_EQ(StartUp(), 0);
        ASSERT_NO_FATAL_FAILURE(LoadWorldMedia());
        // X held: the reticle shows its lock-on brackets.
        KitTestSetKeyScript({KitKeyBit(KitKey::X)});
        KitPumpMessages();
    }
    void TearDown() override {
        KitShutdown();
        fighterModel = -1;
        ViewOptions = ViewOptionsTable{};
    }

    // Empty tables but for the fighter, flying as a game starts it. The
    // main camera's eye is kept ahead of the ship, which hides the reticle
    // until the reticle's element puts the eye where the view is.
    static void ResetScene() {
        ResetAllTables();
        GameSession.stage = 1;
        CameraRig.eye = MakeVec3(0, 0, 1);
        PlayerShip.position = MakeVec3(0, 500, 0);
        PlayerShip.forward = MakeVec3(0, 0, 1);
        PlayerShip.up = MakeVec3(0, 1, 0);
        PlayerShip.muzzleFlash[0] = 10;
        PlayerShip.muzzleFlash[1] = 10;
        PlayerShip.hitPoints = 100;
        PlayerShip.maxHitPoints = 100;
        PlayerShot.speedByType[0] = 170;
        PlayerShot.lifetimeByType[3] = 150;
        GameSession.hpBarWidth = 600;
    }

    // A frame as play draws it: the sky through a sky camera that shows
    // plenty of stars, the world and the HUD through the chase view.
    static std::vector<std::uint8_t> DrawFrame(bool world) {
        KitClearScreen();
        const Vec3 skyEye = MakeVec3(0, 500, 0);
        KitSetCamera(skyEye, AddVec3(skyEye, VecFromAngles(0, 130, 1)), VecFromAngles(0, 40, 1));
        DrawSky();
        if (world) {
            KitSetCamera(kEye, AddVec3(kEye, VecFromAngles(0, 110, 1)), VecFromAngles(0, 20, 1));
            DrawWorld();
            DrawHud();
        }
        return KitTestReadPixels();
    }

    static bool Lit(const std::vector<std::uint8_t>& frame, int i) {
        // A quarter of full brightness in some channel: the glows' bright
        // part and every line, not their faint fringes.
        constexpr int kLitLevel = 64;
        const std::size_t at = static_cast<std::size_t>(i) * 3;
        return std::max({frame[at], frame[at + 1], frame[at + 2]}) >= kLitLevel;
    }

    bool InWindow(int k, int x, int y) const {
        return std::abs(x - centres_[k].x) <= kElements[k].reach && std::abs(y - centres_[k].y) <= kElements[k].reach;
    }

    // Each element's pixels: within its window, lit when it is drawn alone
    // into the scene and not lit without it. The stars' pixels: lit in the
    // sky alone, outside every window, where the world draws nothing.
    void FindMasks() {
        ResetScene();
        const std::vector<std::uint8_t> base = DrawFrame(true);
        for (int k = 0; k < kElementCount; ++k) {
            const Vec3 s = KitWorldToScreen(kElements[k].at);
            centres_[k] = {static_cast<int>(s.x), static_cast<int>(s.y)};
        }
        const std::vector<std::uint8_t> sky = DrawFrame(false);
        for (int k = 0; k < kElementCount; ++k) {
            const Element& e = kElements[k];
            ResetScene();
            e.place(e.at);
            const std::vector<std::uint8_t> alone = DrawFrame(true);
            Mask& mask = masks_[k];
            Mask& footprint = footprints_[k];
            mask.assign(kWidth * kHeight, false);
            footprint.assign(kWidth * kHeight, false);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const int i = Index(x, y);
                    const std::size_t at = static_cast<std::size_t>(i) * 3;
                    footprint[i] =
                        InWindow(k, x, y) && !std::equal(alone.begin() + at, alone.begin() + at + 3, base.begin() + at);
                    mask[i] = InWindow(k, x, y) && Lit(alone, i) && !Lit(base, i);
                }
            }
            ASSERT_GT(std::count(mask.begin(), mask.end(), true), 8) << e.name;
        }
        stars_.assign(kWidth * kHeight, false);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int i = Index(x, y);
                bool inAnyWindow = false;
                for (int k = 0; k < kElementCount; ++k) {
                    inAnyWindow = inAnyWindow || InWindow(k, x, y);
                }
                const std::size_t at = static_cast<std::size_t>(i) * 3;
                const bool untouched = std::equal(sky.begin() + at, sky.begin() + at + 3, base.begin() + at);
                stars_[i] = Lit(sky, i) && untouched && !inAnyWindow;
            }
        }
        ASSERT_GT(std::count(stars_.begin(), stars_.end(), true), 20);
        for (int k = 0; k < kElementCount; ++k) {
            rings_[k] = Ring(k);
        }
    }

    // Every element at once over the stars.
    void DrawBusyFrame() {
        ResetScene();
        for (const Element& e : kElements) {
            e.place(e.at);
        }
        busy_ = DrawFrame(true);
    }

    // The mean colour of the busy frame's pixels under `mask`, as `v` sees
    // it, in L*a*b*.
    Linear MeanLab(const Vision& v, const Mask& mask) const {
        Linear sum{};
        int n = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (!mask[i]) {
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(i) * 3;
            const Linear c = Simulated(v, {ToLinear(busy_[at]), ToLinear(busy_[at + 1]), ToLinear(busy_[at + 2])});
            for (int j = 0; j < 3; ++j) {
                sum[j] += c[j];
            }
            ++n;
        }
        return Lab({sum[0] / n, sum[1] / n, sum[2] / n});
    }

    // The pixels up to 3 away (a square's reach) from all that element k
    // changes, fringes included, that no element changes.
    Mask Ring(int k) const {
        constexpr int kRing = 3;
        const Mask& own = footprints_[k];
        Mask ring(kWidth * kHeight, false);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int i = Index(x, y);
                if (!own[i]) {
                    continue;
                }
                for (int dy = -kRing; dy <= kRing; ++dy) {
                    for (int dx = -kRing; dx <= kRing; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 0 && nx < kWidth && ny >= 0 && ny < kHeight) {
                            ring[Index(nx, ny)] = true;
                        }
                    }
                }
            }
        }
        for (int i = 0; i < kWidth * kHeight; ++i) {
            for (const Mask& m : footprints_) {
                if (m[i]) {
                    ring[i] = false;
                }
            }
        }
        return ring;
    }

    // Every pair closer than kApart under any vision: a mark and its
    // surroundings, a mark and the scenery (stars included), two marks of
    // different meanings. One line each.
    std::vector<std::string> Clashes() {
        FindMasks();
        if (HasFatalFailure()) {
            return {"no mark found"};
        }
        DrawBusyFrame();
        std::vector<std::string> clashes;
        for (const Vision& v : kVisions) {
            std::array<Linear, kElementCount> colours;
            for (int k = 0; k < kElementCount; ++k) {
                colours[k] = MeanLab(v, masks_[k]);
            }
            const Linear stars = MeanLab(v, stars_);
            const auto check = [&](const std::string& what, Linear a, Linear b) {
                const double d = DeltaE(a, b);
                if (d < kApart) {
                    std::ostringstream line;
                    line << v.name << ": " << what << " dE " << d;
                    clashes.push_back(line.str());
                }
            };
            for (int k = 0; k < kElementCount; ++k) {
                const Element& e = kElements[k];
                if (e.meaning == Meaning::Scenery) {
                    continue;
                }
                check(std::string(e.name) + " / its surroundings", colours[k], MeanLab(v, rings_[k]));
                check(std::string(e.name) + " / stars", colours[k], stars);
                for (int other = 0; other < kElementCount; ++other) {
                    const Element& o = kElements[other];
                    const bool scenery = o.meaning == Meaning::Scenery;
                    if (scenery || (o.meaning != e.meaning && other > k)) {
                        check(std::string(e.name) + " / " + o.name, colours[k], colours[other]);
                    }
                }
            }
        }
        return clashes;
    }

    struct Pixel {
        int x;
        int y;
    };
    // Where each element's world point projects in the chase view.
    std::array<Pixel, kElementCount> centres_;
    std::array<Mask, kElementCount> masks_;
    // Every pixel each element changes, however faintly.
    std::array<Mask, kElementCount> footprints_;
    std::array<Mask, kElementCount> rings_;
    Mask stars_;
    std::vector<std::uint8_t> busy_;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST_F(HazardPaletteRenderTest, SafePaletteKeepsEveryMarkApartUnderEveryVision) {
    ViewOptions.safePalette = true;
    const std::vector<std::string> clashes = Clashes();
    EXPECT_TRUE(clashes.empty()) << Lines(clashes);
}

// The measure itself: today's green ring bullets and orange missiles,
// plainly apart in normal vision, run together for a deuteranope.
TEST_F(HazardPaletteRenderTest, StandardPaletteLosesGreenFromOrangeUnderDeuteranopia) {
    const std::vector<std::string> clashes = Clashes();
    const auto has = [&](const std::string& line) {
        return std::any_of(clashes.begin(), clashes.end(),
                           [&](const std::string& c) { return c.rfind(line, 0) == 0; });
    };
    EXPECT_FALSE(has("normal: kind-2 bullet / missile")) << Lines(clashes);
    EXPECT_TRUE(has("deuteranopia: kind-2 bullet / missile")) << Lines(clashes);
}

}  // namespace
