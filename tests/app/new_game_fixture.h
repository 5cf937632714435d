#pragma once

// What the game's tests share: a new game on the headless kit, keys taken
// up the way the main loop takes them, and counts of live table slots.

#include <gtest/gtest.h>

#include "app/new_game.h"
#include "platform/kit_test.h"
#include "state/boss_unit.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"

inline constexpr float kTolerance = 1e-3f;

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline int LiveParticles(int group) {
    int live = 0;
    for (const int life : ParticleGroups.life[group]) {
        live += life > 0 ? 1 : 0;
    }
    return live;
}

inline int LiveBullets() {
    int live = 0;
    for (const std::int32_t alive : EnemyBullet.alive) {
        live += alive > 0 ? 1 : 0;
    }
    return live;
}

// Keys change only when messages are pumped, as in the main loop.
inline void HoldKeys(KitKeySet keys) {
    KitTestSetKeyScript({keys});
    KitPumpMessages();
}

// A stage just begun on Normal, nothing else in the world.
class NewGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameSession = GameSessionTable{};
        GameSession.stage = 1;
        PlayerShip = PlayerShipTable{};
        Enemy = EnemyTable{};
        BossUnit = BossUnitTable{};
        KitTestSetModes(KitTestHeadless());
        ASSERT_EQ(KitInit(), 0);
        ResetNewGame();
    }
    void TearDown() override { KitShutdown(); }
};
