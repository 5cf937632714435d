#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/new_game.h"
#include "cues/cues.h"
#include "enemies/enemy_bullets.h"
#include "platform/kit_test.h"
#include "sound/sound.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"
#include "tests/app/game_fixture.h"

namespace {

constexpr KitKeySet kNone = 0;
constexpr KitKeySet kZ = KitKeyBit(KitKey::Z);
constexpr KitKeySet kX = KitKeyBit(KitKey::X);
constexpr KitKeySet kM = KitKeyBit(KitKey::M);
constexpr KitKeySet kSpace = KitKeyBit(KitKey::Space);

std::vector<KitKeySet> Hold(KitKeySet keys, int ticks) { return std::vector<KitKeySet>(ticks, keys); }

std::vector<KitKeySet> Then(std::vector<KitKeySet> a, const std::vector<KitKeySet>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sounds started, by name, in order ("play", "loop" and "ui").
std::vector<std::string> Started() {
    std::vector<std::string> names;
    for (const KitSoundEvent& e : KitTestSoundEvents()) {
        if (e.what == "play" || e.what == "loop" || e.what == "ui") {
            names.push_back(e.name);
        }
    }
    return names;
}

std::vector<KitSoundEvent> EventsOf(const std::string& what, const std::string& name = {}) {
    std::vector<KitSoundEvent> found;
    for (const KitSoundEvent& e : KitTestSoundEvents()) {
        if (e.what == what && (name.empty() || e.name == name)) {
            found.push_back(e);
        }
    }
    return found;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class SoundTest : public RecordedGameTest {
protected:
    // A game as the loading screen starts it, on Normal, without the front
    // end; the fighter at (0, 500, 0) looking ahead.
    static void BeginPlay() {
        GameSession.stage = 1;
        ResetNewGame();
        KitTestClearSoundEvents();
    }

    static int PlaceEnemy(int kind, Vec3 at, int hitPoints) {
        const int slot = Enemy.nextSlot;
        Enemy.nextSlot += 1;
        Enemy.kind[slot] = kind;
        Enemy.hitPoints[slot] = hitPoints;
        Enemy.position[slot] = at;
        // Movement program 0 with no steps: it hovers; no attacks.
        for (int step = 0; step < EnemyTable::kProgramSteps; ++step) {
            Enemy.moveProgram[slot][step] = 14;
            Enemy.attackProgram[slot][step] = 8;
        }
        return slot;
    }

    static void PlaceBoss(Vec3 at) {
        BossUnit.state[0] = 1;
        BossUnit.hitPoints[0] = 1000;
        BossUnit.position[0] = at;
    }
};

// Each event of play, set up on a fresh game and run through the real loop
// with scripted keys, starts its sound.
TEST_F(SoundTest, EveryEventOfPlayStartsItsSound) {
    struct Case {
        const char* event;
        std::function<void()> setUp;
        std::vector<KitKeySet> keys;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"gun", [] {}, Hold(kZ, 4), {"gun_1"}},
        {"a small enemy hit and destroyed", [] { PlaceEnemy(0, MakeVec3(0, 500, 600), 1); }, Hold(kZ, 8),
         {"enemy_hit", "enemy_destroyed_0"}},
        {"the heaviest kind destroyed", [] { PlaceEnemy(2, MakeVec3(0, 500, 600), 1); }, Hold(kZ, 8),
         {"enemy_destroyed_2"}},
        {"a hit on the fighter",
         [] { SpawnEnemyBullet(0, MakeVec3(0, 500, 30), MakeVec3(0, 0, -1), 10, 10); }, Hold(kNone, 4),
         {"player_hit"}},
        {"lock-on, a charge orb and its launch",
         [] {
             PlaceEnemy(1, MakeVec3(0, 500, 3000), 100);
             PlayerShip.chargeGauge = 1000;
         },
         Then(Hold(kX, 4), Hold(kNone, 4)), {"lock_on", "charge_ready", "charge_launch"}},
        {"the gauge filling", [] { PlayerShip.chargeGauge = 996; }, Hold(kNone, 4), {"gauge_full"}},
        {"the boss hit", [] { PlaceBoss(MakeVec3(0, 500, 600)); }, Hold(kZ, 8), {"boss_hit"}},
        {"the aimed laser: its mark, then its beam",
         [] {
             GameSession.phase = 12;
             PlaceBoss(MakeVec3(0, 500, 3000));
             StageScript.counter = 58;
         },
         Hold(kNone, 64), {"laser_warning", "beam"}},
        {"the boss's cannons on its pass from behind",
         [] {
             GameSession.phase = 4;
             GameSession.phaseFrames = 200;
             PlaceBoss(MakeVec3(0, 500, -1600));
         },
         Hold(kNone, 40), {"boss_cannon"}},
        {"the bullets cleared at the end of the pass",
         [] {
             GameSession.phase = 4;
             GameSession.phaseFrames = 499;
             PlaceBoss(MakeVec3(0, 500, -1600));
         },
         Hold(kNone, 4), {"bullet_clear"}},
        {"the fighter destroyed", [] { PlayerShip.hitPoints = 0; }, Hold(kNone, 4), {"player_destroyed"}},
    };
    for (const Case& c : cases) {
        BeginPlay();
        c.setUp();
        KitTestSetKeyScript(c.keys);
        RunMainLoop();
        const std::vector<std::string> started = Started();
        for (const std::string& sound : c.sounds) {
            EXPECT_TRUE(Contains(started, sound)) << c.event << ": no " << sound;
        }
    }
}

TEST_F(SoundTest, TheGunTakesItsFourPitchesInTurnAtMostEveryFourthFrame) {
    BeginPlay();
    KitTestSetKeyScript(Hold(kZ, 40));
    RunMainLoop();
    const std::vector<KitSoundEvent> shots = [] {
        std::vector<KitSoundEvent> guns;
        for (const KitSoundEvent& e : EventsOf("play")) {
            if (e.name.starts_with("gun_")) {
                guns.push_back(e);
            }
        }
        return guns;
    }();
    // Twenty rounds in 40 frames, ten of them heard.
    ASSERT_EQ(shots.size(), 10U);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].name, "gun_" + std::to_string(i % 4 + 1));
        if (i > 0) {
            EXPECT_EQ(shots[i].tick - shots[i - 1].tick, 4);
        }
    }
}

TEST_F(SoundTest, TheBeamHumsWhileItFiresAndStopsWithIt) {
    BeginPlay();
    GameSession.phase = 12;
    PlaceBoss(MakeVec3(0, 500, 3000));
    // Counter 119 after this frame's advance is 120: the beam fires 120..180.
    StageScript.counter = 118;
    KitTestSetKeyScript(Hold(kNone, 70));
    RunMainLoop();
    const std::vector<KitSoundEvent> loops = EventsOf("loop", "beam");
    ASSERT_EQ(loops.size(), 1U);
    const std::vector<KitSoundEvent> stops = EventsOf("stop");
    ASSERT_EQ(stops.size(), 1U);
    // 61 frames of beam (counter 120..180), then the frame without it stops it.
    EXPECT_EQ(stops[0].tick - loops[0].tick, 61);
}

TEST_F(SoundTest, WorldSoundsArePannedByScreenXAndSoftenedWithDistance) {
    BeginPlay();
    KitSetCamera(MakeVec3(0, 500, 0), MakeVec3(0, 500, 1), MakeVec3(0, 1, 0));
    CameraRig.eye = MakeVec3(0, 500, 0);
    struct Case {
        Vec3 at;
        int panSign;
        bool full;
    };
    const Case cases[] = {
        {MakeVec3(0, 500, 1000), 0, true},
        {MakeVec3(800, 500, 1000), 1, true},
        {MakeVec3(-800, 500, 1000), -1, true},
        {MakeVec3(0, 500, 20000), 0, false},
    };
    for (const Case& c : cases) {
        KitTestClearSoundEvents();
        // A fresh pass count each time keeps the cooldown out of the way.
        for (int pass = 0; pass < 5; ++pass) {
            UpdateSound(Music::Keep);
        }
        RaiseWorldCue(Cue::EnemyHit, c.at);
        UpdateSound(Music::Keep);
        const std::vector<KitSoundEvent> hits = EventsOf("play", "enemy_hit");
        ASSERT_EQ(hits.size(), 1U) << c.at.x << " " << c.at.z;
        const int pan = hits[0].pan;
        EXPECT_EQ(pan > 0 ? 1 : pan < 0 ? -1 : 0, c.panSign) << c.at.x;
        if (c.full) {
            EXPECT_EQ(hits[0].volume, 255);
        } else {
            EXPECT_LT(hits[0].volume, 100);
            EXPECT_GT(hits[0].volume, 0);
        }
    }
}

TEST_F(SoundTest, NothingOfPlaySoundsWhileThePauseHoldsTheGame) {
    BeginPlay();
    PlaceEnemy(0, MakeVec3(0, 500, 2000), 100);
    // Firing; Space pauses at tick 3; Z is held through the pause (no key
    // newly pressed), released, then Z resumes.
    KitTestSetKeyScript(Then(Then(Hold(kZ, 3), Hold(kSpace | kZ, 1)), Then(Hold(kNone, 20), Hold(kZ, 3))));
    RunMainLoop();
    const std::vector<KitSoundEvent>& events = KitTestSoundEvents();
    const auto paused = std::find_if(events.begin(), events.end(),
                                     [](const KitSoundEvent& e) { return e.what == "pause" && e.volume == 1; });
    const auto resumed = std::find_if(events.begin(), events.end(),
                                      [](const KitSoundEvent& e) { return e.what == "pause" && e.volume == 0; });
    ASSERT_NE(paused, events.end());
    ASSERT_NE(resumed, events.end());
    for (auto e = paused; e != resumed; ++e) {
        EXPECT_NE(e->what, "play") << e->name << " at tick " << e->tick;
        EXPECT_NE(e->what, "loop") << e->name;
    }
    EXPECT_TRUE(Contains(Started(), "pause"));
    EXPECT_TRUE(Contains(Started(), "resume"));
    // The music is lowered for the pause and brought back after it.
    const std::vector<KitSoundEvent> volumes = EventsOf("volumes");
    ASSERT_GE(volumes.size(), 2U);
    EXPECT_LT(volumes[volumes.size() - 2].pan, volumes.back().pan);
}

TEST_F(SoundTest, MMutesAndUnmutesInPlayAndInThePauseWithoutEndingIt) {
    BeginPlay();
    KitTestRecord(true);
    KitTestSetKeyScript(Then(Then(Hold(kM, 2), Hold(kNone, 2)), Hold(kM, 2)));
    RunMainLoop();
    const std::vector<KitSoundEvent> mutes = EventsOf("mute");
    ASSERT_GE(mutes.size(), 2U);
    EXPECT_EQ(mutes[mutes.size() - 2].volume, 1);
    EXPECT_EQ(mutes.back().volume, 0);
    EXPECT_EQ(KitMuted(), 0);
    // Each press is seen: the muted mark, then that the sound is back.
    std::vector<std::string> marks;
    for (const KitOp& op : KitTestOps()) {
        if (op.name == "KitDrawText" && op.args.size() >= 2 && op.args[1] == 464 &&
            (marks.empty() || marks.back() != op.text)) {
            marks.push_back(op.text);
        }
    }
    KitTestRecord(false);
    EXPECT_EQ(marks, (std::vector<std::string>{"消音", "音あり"}));

    // Paused: M mutes and the pause goes on; only Z ends it.
    BeginPlay();
    const std::uint32_t before = GameSession.frameCounter;
    KitTestSetKeyScript(
        Then(Then(Hold(kNone, 1), Hold(kSpace, 1)), Then(Then(Hold(kNone, 4), Hold(kM, 2)), Hold(kNone, 3))));
    RunMainLoop();
    EXPECT_EQ(KitMuted(), 1);
    // Two passes ran, the one before the pause and the one that paused: M
    // did not end the pause, and the window closed with the script.
    EXPECT_EQ(GameSession.frameCounter - before, 2U);
    ToggleMute();
}

TEST_F(SoundTest, TheMusicFollowsTheScreensAndThePhases) {
    // The title, then silence while the game loads.
    KitTestSetKeyScript(Then(Then(Hold(kNone, 2), Hold(kZ, 1)), Then(Hold(kNone, 1), Hold(kZ, 1))));
    RunMainLoop();
    std::vector<std::string> music;
    for (const KitSoundEvent& e : EventsOf("music")) {
        music.push_back(e.name);
    }
    ASSERT_GE(music.size(), 2U);
    EXPECT_EQ(music[0], "music_title");
    EXPECT_EQ(music[1], "");

    struct Case {
        const char* moment;
        std::function<void()> setUp;
        const char* piece;
    };
    const Case cases[] = {
        {"the boss's entry", [] { GameSession.phase = kBossEntryPhase; }, "music_boss"},
        {"the waves", [] {}, "music_waves"},
        {"the ending", [] { GameSession.phase = kEndingPhase; }, "music_clear"},
        {"the fighter lost", [] { PlayerShip.hitPoints = 0; }, "music_lost"},
    };
    for (const Case& c : cases) {
        BeginPlay();
        c.setUp();
        KitTestSetKeyScript(Hold(kNone, 2));
        RunMainLoop();
        const std::vector<KitSoundEvent> changes = EventsOf("music");
        ASSERT_FALSE(changes.empty()) << c.moment;
        EXPECT_EQ(changes.back().name, c.piece) << c.moment;
    }
}

TEST_F(SoundTest, TheTallyTicksStampsTheRankAndNamesTheOutcome) {
    // A game survived on Normal, back in the front end: the tally's header,
    // its counting and the rank letter, then the titles.
    BeginPlay();
    ResultTally.killScore = 5000;
    ResultTally.hitScore = 1000;
    GameSession.stage = 0;
    KitTestSetKeyScript(Hold(kNone, 340));
    RunMainLoop();
    const std::vector<std::string> started = Started();
    EXPECT_TRUE(Contains(started, "stage_clear"));
    EXPECT_FALSE(Contains(started, "failed"));
    EXPECT_GE(std::count(started.begin(), started.end(), "tally_tick"), 10);
    EXPECT_EQ(std::count(started.begin(), started.end(), "rank_stamp"), 1);

    BeginPlay();
    PlayerShip.hitPoints = 0;
    GameSession.stage = 0;
    KitTestSetKeyScript(Hold(kNone, 10));
    RunMainLoop();
    EXPECT_TRUE(Contains(Started(), "failed"));
}

TEST_F(SoundTest, TheMenusClickMoveAndGoBack) {
    // Title Z, the difficulty menu: Down, X back to the mode screen, Z.
    KitTestSetKeyScript({kNone, kZ, kNone, KitKeyBit(KitKey::Down), kNone, kX, kNone, kZ, kNone});
    RunMainLoop();
    // (The pass that finds the window closed then plays on; what it sounds
    // depends on the tables before any game.)
    std::vector<std::string> started = Started();
    started.resize(std::min<std::size_t>(started.size(), 4));
    EXPECT_EQ(started, (std::vector<std::string>{"menu_confirm", "menu_move", "menu_back", "menu_confirm"}));
}

// The real mixer on SDL's audio drivers: no device, a missing file and a
// broken one each cost one line on stderr and nothing else.
TEST(SoundDeviceTest, NoDeviceOrABadFileLeavesTheGameSilentWithOneLineEach) {
    KitTestModes modes = KitTestHeadless();
    modes.recordedAudio = false;

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    KitTestSetModes(modes);
    testing::internal::CaptureStderr();
    ASSERT_EQ(KitInit(), 0);
    const int sound = KitLoadSound("media\\gun_1.wav");
    KitPlayMusic(KitLoadMusic("media\\music_title.ogg"), 1, 100);
    const std::string noDevice = testing::internal::GetCapturedStderr();
    KitShutdown();
    EXPECT_EQ(sound, -1);
    EXPECT_NE(noDevice.find("shooting3d: no sound:"), std::string::npos) << noDevice;
    EXPECT_EQ(std::count(noDevice.begin(), noDevice.end(), '\n'), 1) << noDevice;

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KitTestSetModes(modes);
    ASSERT_EQ(KitInit(), 0);
    testing::internal::CaptureStderr();
    const int missing = KitLoadSound("media\\no_such_sound.wav");
    const int broken = KitLoadSound(TEST_DATA_DIR "/mqo_corpus/cube.mqo");
    // Another file: a file is said to be broken once a run.
    const int brokenMusic = KitLoadMusic(TEST_DATA_DIR "/mqo_corpus/triangle.mqo");
    const std::string badFiles = testing::internal::GetCapturedStderr();
    // Handles that never loaded play nothing and fail nothing.
    EXPECT_EQ(KitPlaySound(missing, 255, 0), -1);
    KitPlayMusic(brokenMusic, 1, 100);
    KitShutdown();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(broken, -1);
    EXPECT_EQ(brokenMusic, -1);
    EXPECT_NE(badFiles.find("media/no_such_sound.wav: not found"), std::string::npos) << badFiles;
    EXPECT_NE(badFiles.find("not a WAV sound"), std::string::npos) << badFiles;
    EXPECT_NE(badFiles.find("not an OGG Vorbis file"), std::string::npos) << badFiles;
    EXPECT_EQ(std::count(badFiles.begin(), badFiles.end(), '\n'), 3) << badFiles;
}

}  // namespace
