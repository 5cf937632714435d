#include "app/watch_replay.h"

#include <memory>

#include "app/main_loop.h"
#include "app/replays.h"
#include "frontend/replay_screens.h"
#include "input/key_latch.h"
#include "platform/kit.h"
#include "sound/sound.h"
#include "state/boss_unit.h"
#include "state/camera_rig.h"
#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/game_session.h"
#include "state/particle_groups.h"
#include "state/player_ship.h"
#include "state/player_shot.h"
#include "state/result_tally.h"
#include "state/stage_script.h"

namespace {

// Everything a playback overwrites, to put back when it ends.
struct SavedWorld {
    GameSessionTable session = GameSession;
    CameraRigTable camera = CameraRig;
    PlayerShipTable ship = PlayerShip;
    PlayerShotTable shots = PlayerShot;
    ResultTallyTable tally = ResultTally;
    BossUnitTable boss = BossUnit;
    StageScriptTable script = StageScript;
    EnemyTable enemies = Enemy;
    EnemyBulletTable bullets = EnemyBullet;
    ParticleGroupsTable particles = ParticleGroups;
    std::uint64_t random = KitRandomState();
    std::int32_t escapeLatch = EscapeLatch();

    void Restore() const {
        GameSession = session;
        CameraRig = camera;
        PlayerShip = ship;
        PlayerShot = shots;
        ResultTally = tally;
        BossUnit = boss;
        StageScript = script;
        Enemy = enemies;
        EnemyBullet = bullets;
        ParticleGroups = particles;
        KitSetRandomState(random);
        SetEscapeLatch(escapeLatch);
    }
};

constexpr int kTopSpeed = 8;

struct Viewer {
    WatchKind kind = WatchKind::Replay;
    bool watching = false;
    bool paused = false;
    int speed = 1;
};
Viewer viewer;

// The viewer's latches, on the devices themselves: the game sees the
// recording.
struct ViewerLatches {
    bool escape = true;
    bool space = true;
    bool right = true;
    bool any = true;
};

bool Newly(bool down, bool& latch) {
    const bool newly = down && !latch;
    latch = down;
    return newly;
}

}  // namespace

std::string WatchReplay(const Replay& replay, WatchKind kind) {
    // Some hundreds of kilobytes: not for the stack.
    const auto saved = std::make_unique<SavedWorld>();
    const std::string error = BeginPlayback(replay);
    if (!error.empty()) {
        saved->Restore();
        return error;
    }
    viewer = Viewer{kind, true, false, 1};
    ViewerLatches latches;
    KitTakePressedScancode();
    bool held = false;
    bool leave = false;
    RunPass();
    while (!leave) {
        KitHoldInputPlayback(held ? 1 : 0);
        if (KitPumpMessages() != 0) {
            break;
        }
        // A tap can come and go between two pumps: the key's press counts
        // as well as its being held.
        const int pressed = KitTakePressedScancode();
        const auto tapped = [pressed](KitKey key) { return pressed == KitKeyScancode(key); };
        if (kind == WatchKind::Demo) {
            leave = Newly(KitDeviceAnyKeyDown() != 0, latches.any) || pressed != -1;
        } else {
            leave = Newly(KitDeviceKeyDown(KitKey::Escape) != 0, latches.escape) || tapped(KitKey::Escape);
            if (Newly(KitDeviceKeyDown(KitKey::Space) != 0, latches.space) || tapped(KitKey::Space)) {
                viewer.paused = !viewer.paused;
                if (viewer.paused) {
                    PauseSound();
                } else {
                    ResumeSound();
                }
            }
            if (Newly(KitDeviceKeyDown(KitKey::Right) != 0, latches.right) || tapped(KitKey::Right)) {
                viewer.speed = viewer.speed == kTopSpeed ? 1 : viewer.speed * 2;
                KitSetFastForward(viewer.speed);
            }
        }
        // A pump that took a step of the recording owes the game its pass.
        if (!held) {
            RunPass();
        } else {
            KitPresentAgain();
            KitWaitVBlank(1);
        }
        held = viewer.paused;
    }
    if (viewer.paused) {
        ResumeSound();
    }
    KitSetFastForward(1);
    // Found while it played, not at the end the viewer or the window's
    // closing cut it short.
    const bool astray = PlaybackWentAstray();
    const PlaybackVerdict verdict = EndPlayback();
    viewer = Viewer{};
    saved->Restore();
    // A replay that went its own way stopped there: say so.
    if (astray) {
        return "desync at frame " + std::to_string(verdict.frame) + ": " + verdict.detail;
    }
    return {};
}

void DrawWatchMark() {
    if (viewer.watching) {
        DrawPlaybackMark(viewer.kind == WatchKind::Demo ? "DEMO" : "REPLAY", viewer.speed);
    }
}
