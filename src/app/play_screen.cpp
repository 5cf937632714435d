#include "app/play_screen.h"

#include <cstdint>
#include <utility>

#include "app/assets.h"
#include "app/new_game.h"
#include "app/pause_screens.h"
#include "app/replays.h"
#include "app/update_game.h"
#include "frontend/fade_box.h"
#include "frontend/hud.h"
#include "frontend/pause_menu.h"
#include "frontend/phase_overlay.h"
#include "input/key_latch.h"
#include "math/vec3.h"
#include "lang/language.h"
#include "platform/kit.h"
#include "player/player_ship.h"
#include "player/player_weapons.h"
#include "render/world.h"
#include "sound/sound.h"
#include "state/camera_rig.h"
#include "state/game_session.h"
#include "state/stage_script.h"

namespace {

// The fade level that darkens the paused frame.
constexpr int kPauseFadeLevel = 30;

// Settings.toggleFire.
bool fireToggle = false;

// The fire key latches only while a live game's stage is played: the
// how-to-play, a pause (whose menu takes Z), the ending and a replay read it
// as it is held. Set at the end of each pass, for the next pump.
void ChooseFireToggle() {
    const bool inStage = GameSession.stage == 1 && GameSession.phase >= 0 && GameSession.phase < kEndingPhase &&
                         GameSession.paused == 0;
    KitSetKeyToggle(KitKey::Z, fireToggle && inStage && !PlayingBack() ? 1 : 0);
}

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
    KitSetBlend(kKitBlendOpaque, 255);
    KitSetTint(255, 255, 255);
    KitSetFontSize(24);
    KitDrawText(0, 30, Tr("ポーズ中    何かキーを押すと再開します"), KitRGB(255, 255, 255), 0);
}

void MeasureFrameTime() {
    // Unsigned, so the 31-bit clock's wrap gives the right difference.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(KitNowMs()) - GameSession.lastFrameMs;
    if (elapsed > 0) {
        GameSession.measuredFps = 1000.0f / static_cast<float>(elapsed);
    }
    GameSession.lastFrameMs = static_cast<std::uint32_t>(KitNowMs());
}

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
        KitReleaseKeyToggle(KitKey::Z);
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

class PlayScreen final : public Screen {
public:
    // Every game starts with the guns' latch let go.
    explicit PlayScreen(bool inputTaken) : inputTaken_(inputTaken) {
        KitReleaseKeyToggle(KitKey::Z);
        ChooseFireToggle();
    }

    bool EnterConfirms() const override { return false; }
    bool BeginFrame() override { return !std::exchange(inputTaken_, false); }

    Step Update() override {
        // Any of these may end the stage (stage 0); the frame still
        // completes and the front end follows.
        if (GameSession.stage == 1) {
            MovePlayer();
        }
        UpdatePlayer();
        UpdatePlayerShots();
        UpdateGame();
        UpdateKeyLatch(GameSession.zLatch, KitKey::Z);
        UpdateKeyLatch(GameSession.xLatch, KitKey::X);
        return Step::Stay();
    }

    void Draw() override;

    Step Finish() override {
        // A pause that ended in this frame ended the paused frame too.
        if (std::exchange(pauseJustEnded_, false)) {
            return Step::Stay();
        }
        if (GameSession.paused > 0) {
            ChooseFireToggle();
            pause_ = withMenu_ ? Pause::Menu : Pause::Wait;
            return Step::Push(withMenu_ ? MakePauseMenu(choice_) : MakePauseWait());
        }
        return EndFrame();
    }

    // The pause has ended: the paused frame's end, and nothing more in
    // this frame.
    Step Uncovered() override {
        EndPauseHere();
        pauseJustEnded_ = true;
        Step step = EndFrame();
        step.show = Show::Instant();
        return step;
    }

    // A run that ends in a pause ends it, as a quit from the menu would.
    bool TakeRunEnd(KitRunEnd, Step&) override {
        if (pause_ != Pause::None) {
            choice_ = PauseChoice::Quit;
            EndPauseHere();
            EndFrame();
        }
        return false;
    }

private:
    enum class Pause { None, Wait, Menu };

    void EndPauseHere() {
        if (std::exchange(pause_, Pause::None) == Pause::Menu) {
            Carry(choice_);
        } else {
            EndPause();
        }
        SetEscapeLatch(KitKeyDown(KitKey::Escape));
    }

    static Step EndFrame() {
        UpdateKeyLatch(GameSession.spaceLatch, KitKey::Space);
        MeasureFrameTime();
        GameSession.frameCounter += 1;
        ChooseFireToggle();
        return GameSession.stage == 0 ? Step::Pop() : Step::Stay();
    }

    bool inputTaken_;
    bool pauseJustEnded_ = false;
    bool withMenu_ = false;
    Pause pause_ = Pause::None;
    PauseChoice choice_ = PauseChoice::Resume;
};

void PlayScreen::Draw() {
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
    std::int32_t escapeLatch = EscapeLatch();
    const bool escape = KeyNewlyPressed(KitKey::Escape, escapeLatch);
    UpdateKeyLatch(escapeLatch, KitKey::Escape);
    SetEscapeLatch(escapeLatch);
    const bool inHowToPlay = GameSession.phase < 0;
    if (escape && inHowToPlay && GameSession.stage == 1) {
        LeaveGameForTitle();
    }
    withMenu_ = escape && !inHowToPlay;
    const bool pauseAsked = KitTakePauseRequest() != 0;
    if ((KitKeyDown(KitKey::Space) != 0 && GameSession.spaceLatch == 0) || pauseAsked || withMenu_) {
        GameSession.fadeLevel = kPauseFadeLevel;
        GameSession.paused = 1;
        GameSession.spaceLatch = 1;
        PauseSound();
    }
    if (GameSession.fadeLevel < 255) {
        DrawFadeBox();
    }
    if (GameSession.paused != 0) {
        if (withMenu_) {
            DrawPauseMenu(0);
        } else {
            DrawPauseLine();
        }
    }
}

}  // namespace

std::unique_ptr<Screen> MakePlayScreen(bool inputTaken) { return std::make_unique<PlayScreen>(inputTaken); }

void SetFireToggle(bool on) { fireToggle = on; }
