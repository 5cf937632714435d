#include "app/watch_replay.h"

#include <utility>

#include "app/play_screen.h"
#include "app/replays.h"
#include "frontend/replay_screens.h"
#include "input/key_latch.h"
#include "lang/language.h"
#include "platform/kit.h"
#include "sound/sound.h"
#include "state/tables.h"

namespace {

// Everything a playback overwrites, to put back when it ends.
struct SavedWorld {
    TablesSnapshot tables = TablesSnapshot::Take();
    std::uint64_t random = KitRandomState();
    std::int32_t escapeLatch = EscapeLatch();

    void Restore() const {
        tables.Restore();
        KitSetRandomState(random);
        SetEscapeLatch(escapeLatch);
    }
};

constexpr int kTopSpeed = 8;

class ReplayViewer final : public Screen {
public:
    ReplayViewer(const Replay& replay, WatchKind kind, std::string& problem,
                 std::function<std::unique_ptr<Screen>()> frontEnd)
        : replay_(replay), kind_(kind), problem_(problem), frontEnd_(std::move(frontEnd)) {}

    // A paused viewer holds the recording's input where it is.
    bool BeginFrame() override {
        if (ending_) {
            return true;
        }
        held_ = paused_;
        KitHoldInputPlayback(held_ ? 1 : 0);
        pumped_ = held_ || game_.BeginFrame();
        return pumped_;
    }

    Step Update() override {
        if (!started_) {
            return Start();
        }
        if (pumped_) {
            HandleKeys();
        }
        if (held_) {
            return Step::Stay(Show::Again());
        }
        return Step::Stay(game_.Update());
    }

    void Draw() override {
        game_.Draw();
        // The frame whose Space paused the viewer is the one the pause
        // shows again: it carries the pause's mark.
        DrawPlaybackMark(kind_ == WatchKind::Demo ? N_("DEMO") : N_("REPLAY"), speed_, paused_);
    }

    Step Finish() override {
        // The recorded game's screens are gone once its run has ended.
        if (!held_ && !game_.Empty()) {
            game_.Finish();
        }
        if (leaving_) {
            Stop();
            return Step::Pop();
        }
        return Step::Stay();
    }

    // The recording running out (or going astray, or quit from its pause
    // menu) ends its game's screens; after the run's last pump the viewer
    // leaves and the front end beneath goes on. Anything else ends the
    // viewer with the run.
    bool TakeRunEnd(KitRunEnd why, Step& step) override {
        Show unused;
        if (why != KitRunEnd::ReplayEnded) {
            game_.EndRun(why, unused);
            Stop();
            return false;
        }
        if (!ending_) {
            game_.EndRun(why, unused);
            ending_ = true;
            step = Step::Stay(Show::Instant());
            return true;
        }
        Stop();
        step = Step::Pop();
        return true;
    }

private:
    Step Start() {
        started_ = true;
        saved_ = std::make_unique<SavedWorld>();
        if (std::string error = BeginPlayback(replay_); !error.empty()) {
            saved_->Restore();
            problem_ = std::move(error);
            return Step::Pop();
        }
        KitTakePressedScancode();
        // The recording starts in play, on its first set of input, which
        // this frame's begin takes as play's own: the next frame pumps.
        game_.Push(frontEnd_());
        game_.Push(MakePlayScreen(true));
        game_.BeginFrame();
        return Step::Stay(game_.Update());
    }

    void HandleKeys() {
        // A tap can come and go between two pumps: the key's press counts
        // as well as its being held.
        const int pressed = KitTakePressedScancode();
        const auto tapped = [pressed](KitKey key) { return pressed == KitKeyScancode(key); };
        // The viewer's keys are the devices' own: the game sees the
        // recording.
        if (kind_ == WatchKind::Demo) {
            leaving_ = KitDeviceAnyKeyPressed() != 0 || pressed != -1;
            return;
        }
        leaving_ = KitDeviceKeyPressed(KitKey::Escape) != 0 || tapped(KitKey::Escape);
        if (KitDeviceKeyPressed(KitKey::Space) != 0 || tapped(KitKey::Space)) {
            paused_ = !paused_;
            if (paused_) {
                PauseSound();
            } else {
                ResumeSound();
            }
        }
        if (KitDeviceKeyPressed(KitKey::Right) != 0 || tapped(KitKey::Right)) {
            speed_ = speed_ == kTopSpeed ? 1 : speed_ * 2;
            KitSetFastForward(speed_);
        }
    }

    // Ends the playback and puts the world back. A replay that went its
    // own way stopped there: that is said; where the viewer or the
    // window's closing cut it short is not.
    void Stop() {
        if (saved_ == nullptr) {
            return;
        }
        if (paused_) {
            ResumeSound();
        }
        KitSetFastForward(1);
        const bool astray = PlaybackWentAstray();
        const PlaybackVerdict verdict = EndPlayback();
        saved_->Restore();
        saved_.reset();
        if (astray) {
            problem_ = "desync at frame " + std::to_string(verdict.frame) + ": " + verdict.detail;
        }
    }

    Replay replay_;
    WatchKind kind_;
    std::string& problem_;
    std::function<std::unique_ptr<Screen>()> frontEnd_;
    std::unique_ptr<SavedWorld> saved_;
    // The recorded game's own screens.
    ScreenStack game_;
    bool started_ = false;
    bool paused_ = false;
    bool held_ = false;
    bool pumped_ = false;
    bool leaving_ = false;
    bool ending_ = false;
    int speed_ = 1;
};

}  // namespace

std::unique_ptr<Screen> MakeReplayViewer(const Replay& replay, WatchKind kind, std::string& problem,
                                         std::function<std::unique_ptr<Screen>()> frontEnd) {
    return std::make_unique<ReplayViewer>(replay, kind, problem, std::move(frontEnd));
}
