#include "app/main_loop.h"

#include "app/assets.h"
#include "app/front_end.h"
#include "app/new_game.h"
#include "app/pause_menu.h"
#include "app/player_files.h"
#include "app/replays.h"
#include "app/watch_replay.h"
#include "app/update_game.h"
#include "frontend/fade_box.h"
#include "frontend/hud.h"
#include "frontend/pause_menu.h"
#include "frontend/phase_overlay.h"
#include "input/key_latch.h"
#include "math/vec3.h"
#include "platform/kit.h"
#include "player/player_ship.h"
#include "player/player_weapons.h"
#include "render/world.h"
#include "replay/replay_store.h"
#include "sound/sound.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

// The fade level that darkens the paused frame.
constexpr int kPauseFadeLevel = 30;

void DeriveCameraVectors(float yaw, float pitch, Vec3& forward, Vec3& up) {
    forward = VecFromAngles(yaw, 90 - pitch, 1);
    up = VecFromAngles(yaw, (90 - pitch) - 90, 1);
}

// Each drawn frame moves the eye a fifth of the remaining way to the goal
// and turns the view by a 1 : 19 blend of the goal and current directions.
void EaseMainCamera() {
    CameraRigTable& rig = CameraRig;
    rig.forward = KitNormalize(AddVec3(rig.goalForward, ScaleVec3(rig.forward, 19.0f)));
    rig.up = KitNormalize(AddVec3(rig.goalUp, ScaleVec3(rig.up, 19.0f)));
    rig.eye = AddVec3(ScaleVec3(SubVec3(rig.goalEye, rig.eye), 0.2f), rig.eye);
}

void DrawPauseLine() {
    KitSetBlend(0, 255);
    KitSetTint(255, 255, 255);
    KitSetFontSize(24);
    KitDrawText(0, 30, "ポーズ中    何かキーを押すと再開します", KitRGB(255, 255, 255), 0);
}

// Blocks until any key but M is pressed; the game does not advance
// meanwhile, and M mutes or unmutes without ending the pause.
void WaitOutPause() {
    KitWaitVBlank(1);
    for (;;) {
        KitWaitAnyKey();
        if (KitKeyDown(KitKey::M) == 0 || KitPumpMessages() != 0) {
            break;
        }
        ToggleMute();
    }
}

void MeasureFrameTime() {
    // Unsigned, so the 31-bit clock's wrap gives the right difference.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(KitNowMs()) - GameSession.lastFrameMs;
    if (elapsed > 0) {
        GameSession.measuredFps = 1000.0f / static_cast<float>(elapsed);
    }
    GameSession.lastFrameMs = static_cast<std::uint32_t>(KitNowMs());
}

// Esc's latch: outside the game's tables, like the key itself.
std::int32_t escapeLatch = 0;

// Ends the pause the way a key press does: the fade restarts from full
// brightness and a held Space cannot pause again at once.
void EndPause() {
    ResumeSound();
    GameSession.paused = 0;
    GameSession.fadeLevel = 255;
    GameSession.spaceLatch = 1;
}

void Carry(PauseChoice choice) {
    switch (choice) {
    case PauseChoice::Resume:
        break;
    case PauseChoice::Restart:
        // The same difficulty, from the loading screen's reset.
        GameSession.phase = 0;
        ResetNewGame();
        LoadModels();
        break;
    case PauseChoice::Title:
        LeaveGameForTitle();
        break;
    case PauseChoice::Quit:
        // A replay of a game quit here ends where the game did; the viewer's
        // window stays.
        if (PlayingBack()) {
            KitEndInputPlayback();
        } else {
            KitCloseWindow();
        }
        break;
    }
    EndPause();
    // The key that chose is not new to whatever comes next (the title's Z
    // would otherwise open its menu at once).
    UpdateKeyLatch(GameSession.zLatch, KitKey::Z);
    UpdateKeyLatch(GameSession.xLatch, KitKey::X);
    UpdateKeyLatch(GameSession.upLatch, KitKey::Up);
    UpdateKeyLatch(GameSession.downLatch, KitKey::Down);
}

void DrawFrame() {
    CameraRigTable& rig = CameraRig;
    KitClearScreen();

    // The sky camera's derived vectors take effect from the next frame, as
    // the camera is already set.
    const Vec3 skyEye = AddVec3(rig.skyOffset, rig.eye);
    KitSetCamera(skyEye, AddVec3(skyEye, rig.skyForward), rig.skyUp);
    if (rig.skyFromAngles == 1) {
        DeriveCameraVectors(rig.skyYaw, rig.skyPitch, rig.skyForward, rig.skyUp);
    }
    DrawSky();

    KitSetCamera(rig.eye, AddVec3(rig.forward, rig.eye), rig.up);
    DrawWorld();
    DrawHud();

    if (rig.goalFromAngles == 1) {
        DeriveCameraVectors(rig.goalYaw, rig.goalPitch, rig.goalForward, rig.goalUp);
    }
    EaseMainCamera();
    DrawPhaseOverlay();
    // The main camera is still the one the world was drawn with, which
    // places the world's sounds.
    UpdateSound(MusicOfPlay());

    // Esc leaves the how-to-play for the title; in the stage it pauses with
    // a menu. Losing the window's focus, or a game controller, pauses as
    // Space does.
    const bool escape = KeyNewlyPressed(KitKey::Escape, escapeLatch);
    UpdateKeyLatch(escapeLatch, KitKey::Escape);
    const bool inHowToPlay = GameSession.phase < 0;
    if (escape && inHowToPlay && GameSession.stage == 1) {
        LeaveGameForTitle();
    }
    const bool withMenu = escape && !inHowToPlay;
    const bool pauseAsked = KitTakePauseRequest() != 0;
    if ((KitKeyDown(KitKey::Space) != 0 && GameSession.spaceLatch == 0) || pauseAsked || withMenu) {
        GameSession.fadeLevel = kPauseFadeLevel;
        GameSession.paused = 1;
        GameSession.spaceLatch = 1;
        PauseSound();
    }
    if (GameSession.fadeLevel < 255) {
        DrawFadeBox();
    }
    if (GameSession.paused != 0) {
        if (withMenu) {
            DrawPauseMenu(0);
        } else {
            DrawPauseLine();
        }
    }

    DrawWatchMark();
    KitPresent();
    KitWaitVBlank(1);

    if (GameSession.paused > 0) {
        if (withMenu) {
            Carry(RunPauseMenu());
        } else {
            WaitOutPause();
            EndPause();
        }
        escapeLatch = KitKeyDown(KitKey::Escape);
    }
    UpdateKeyLatch(GameSession.spaceLatch, KitKey::Space);
    MeasureFrameTime();
}

}  // namespace

int StartUp() {
    GameSession.screenScaleX = 1.0f;
    GameSession.screenScaleY = 1.0f;
    KitSetWindowed(1);
    KitSetWindowTitle("3Dシューティングゲーム");
    if (KitInit() == -1) {
        return -1;
    }
    KitSetScreenMode(640, 480, 16, 60);
    KitSelectDrawTarget(-2);
    KitSetPresentVSync(0);
    KitSetFontStyle(2);
    LoadStartUpAssets();
    LoadSounds();
    KitSetPerspective(1.0471966f);  // 60 degrees with pi = 3.14159
    KitSetClipRange(300, 30000);
    GameSession.stage = 0;
    GameSession.difficulty = 1;
    // Both -1 until a game has been played: the front end shows no last
    // result and no result screens.
    PlayerShot.cursor = -1;
    ResultTally.total = -1;
    return 0;
}

void RunPass() {
    // A run that ends on a front-end screen ends there, without a pass of play.
    if (GameSession.stage == 0 && RunFrontEnd() != 0) {
        return;
    }
    // Any of these may end the stage (stage 0); the pass still completes
    // and the next one enters the front end.
    if (GameSession.stage == 1) {
        MovePlayer();
    }
    UpdatePlayer();
    UpdatePlayerShots();
    UpdateGame();
    UpdateKeyLatch(GameSession.zLatch, KitKey::Z);
    UpdateKeyLatch(GameSession.xLatch, KitKey::X);
    DrawFrame();
    GameSession.frameCounter += 1;
}

std::int32_t EscapeLatch() { return escapeLatch; }

void SetEscapeLatch(std::int32_t latch) { escapeLatch = latch; }

void RunMainLoop() {
    while (KitPumpMessages() == 0) {
        RunPass();
    }
}

int RunGame(const CommandLine& line, bool keepFiles) {
    if (keepFiles) {
        OpenPlayerFiles(line);
    } else if (line.mute) {
        SoundLevels levels = CurrentSoundLevels();
        levels.muted = true;
        SetSoundLevels(levels);
    }
    if (StartUp() == -1) {
        return -1;
    }
    if (keepFiles) {
        SetReplaySink([](const Replay& replay) { SaveReplay(replay); });
        EnableAttractDemo(true);
    }
    if (!line.replayPath.empty()) {
        WatchAtStart(line.replayPath);
    }
    RunMainLoop();
    RunEnded();
    SetReplaySink(nullptr);
    EnableAttractDemo(false);
    ClosePlayerFiles();
    KitShutdown();
    return 0;
}
