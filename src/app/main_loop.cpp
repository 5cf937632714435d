#include "app/main_loop.h"

#include <memory>

#include "app/assets.h"
#include "app/front_end.h"
#include "app/play_screen.h"
#include "app/player_files.h"
#include "app/replays.h"
#include "lang/language.h"
#include "app/screen.h"
#include "frontend/sound_mark.h"
#include "platform/kit.h"
#include "replay/replay_store.h"
#include "sound/sound.h"
#include "state/game_session.h"
#include "state/player_shot.h"
#include "state/result_tally.h"

namespace {

// The run's screens; empty before the loop begins and once the run is over.
ScreenStack screens;

// How long the sound mark stands out after the mute changes: 1.5 s.
constexpr int kSoundNoticePasses = 90;

// The mute as last drawn, and drawn frames left of the notice of a change.
struct SoundNotice {
    bool muted = false;
    int passesLeft = 0;
};
SoundNotice soundNotice;

// Over every drawn frame: the screens' M (or the options' row) may have
// turned the sound as they drew.
void DrawSoundNotice() {
    const bool muted = CurrentSoundLevels().muted;
    if (muted != soundNotice.muted) {
        soundNotice = SoundNotice{muted, kSoundNoticePasses};
    }
    DrawSoundMark(muted, soundNotice.passesLeft > 0);
    if (soundNotice.passesLeft > 0) {
        soundNotice.passesLeft -= 1;
    }
}

void Begin(bool inPlay, bool inputTaken) {
    screens = ScreenStack{};
    // A run that starts muted shows the mark, not the notice.
    soundNotice = SoundNotice{CurrentSoundLevels().muted, 0};
    // Play always lies over the front end, which it gives way to.
    screens.Push(MakeFrontEnd());
    if (inPlay) {
        screens.Push(MakePlayScreen(inputTaken));
    }
}

void ShowFrame(const Show& show) {
    switch (show.kind) {
    case Show::Kind::Drawn:
        screens.Draw();
        DrawSoundNotice();
        KitPresent();
        KitWaitVBlank(1);
        break;
    case Show::Kind::Again:
        KitPresentAgain();
        KitWaitVBlank(1);
        break;
    case Show::Kind::Waited:
        KitWaitVBlank(show.ticks);
        break;
    case Show::Kind::Instant:
        break;
    }
}

}  // namespace

void ShowWindowCaption() { KitSetWindowTitle(Tr("3Dシューティングゲーム")); }

int StartUp() {
    GameSession.screenScaleX = 1.0f;
    GameSession.screenScaleY = 1.0f;
    KitSetWindowed(1);
    ShowWindowCaption();
    if (KitInit() == -1) {
        return -1;
    }
    NoteWindowOpened();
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

void BeginMainLoop() { Begin(GameSession.stage != 0, false); }

bool AdvanceFrame() {
    if (screens.Empty()) {
        return false;
    }
    if (screens.BeginFrame()) {
        KitPumpMessages();
    }
    Show show;
    if (const KitRunEnd why = KitRunEndReason(); why != KitRunEnd::Running) {
        if (!screens.EndRun(why, show)) {
            // The run's last pump: a recording's and a playback's last
            // check are taken on the tables as the screens left them.
            KitPumpMessages();
            return false;
        }
    } else {
        show = screens.Update();
    }
    ShowFrame(show);
    screens.Finish();
    KeepQuickChanges();
    return true;
}

void RunMainLoop() {
    BeginMainLoop();
    while (AdvanceFrame()) {
    }
}

void RunMainLoopFromPlay() {
    Begin(true, true);
    while (AdvanceFrame()) {
    }
}

int BeginGame(const CommandLine& line, bool keepFiles) {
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
        SetReplaySink(KeepReplay);
        EnableAttractDemo(true);
    }
    if (!line.replayPath.empty()) {
        WatchAtStart(line.replayPath);
    }
    return 0;
}

void EndGame() {
    RunEnded();
    SetReplaySink(nullptr);
    EnableAttractDemo(false);
    ClosePlayerFiles();
    KitShutdown();
}

int RunGame(const CommandLine& line, bool keepFiles) {
    if (BeginGame(line, keepFiles) == -1) {
        return -1;
    }
    RunMainLoop();
    EndGame();
    return 0;
}
