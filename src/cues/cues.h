#pragma once

#include <cstdint>
#include <span>

#include "math/vec3.h"

// What just happened, for the ears. Play and the screens raise cues as
// things happen; once per pass the sound module takes them and decides what
// is heard. Raising a cue changes nothing in the game: it draws no random
// number and writes no table.
enum class Cue : std::uint8_t {
    // The front end and the pause.
    MenuMove,
    MenuConfirm,
    MenuBack,
    Pause,
    Resume,
    LoadingDone,
    // The fighter.
    GunShot,
    GaugeFull,
    LockOn,
    ChargeReady,
    ChargeLaunch,
    PlayerHit,
    PlayerDestroyed,
    // Small enemies; EnemyDestroyed's variant is the enemy's kind.
    EnemyHit,
    EnemyDestroyed,
    HeavyVolley,
    // The boss. Beam is sustained: raised in every frame a beam fires, it
    // sounds while it keeps being raised.
    BossFlyBy,
    BossCannon,
    MissileLaunch,
    LaserWarning,
    Beam,
    BossHit,
    WreckExplosion,
    FinalBlast,
    BulletClear,
    // The ending and the result screens.
    StageClear,
    TallyTick,
    RankStamp,
    TitleReveal,
    Failed,
};
inline constexpr int kCueCount = static_cast<int>(Cue::Failed) + 1;

struct RaisedCue {
    Cue cue;
    int variant;
    // World sounds have a place; the others sound from the centre.
    bool placed;
    Vec3 position;
};

// A sound from the centre of the screen.
void RaiseCue(Cue cue, int variant = 0);
// A sound from a place in the world, world units.
void RaiseWorldCue(Cue cue, Vec3 position, int variant = 0);
// The cues raised since the last call, oldest first, and forgets them. The
// view lasts until the next cue is raised. A pass keeps at most 128 cues;
// later ones in the same pass are dropped.
std::span<const RaisedCue> TakeCues();
