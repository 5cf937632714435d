/*
 * Runs the game with no window as a command-line tool, prints its tables at chosen frames, and can
 * record the run's first game or check a replay. Work goes through three stages, each stopping the
 * run by filling an error string: the arguments become options, the options and key script become
 * a plan with one key set per frame, and the plan drives the game's main loop. A replay skips the
 * planning stage because its length is not known beforehand. The game state lives in global
 * tables, so these are reset before start-up, and a callback registered before the loop reads them
 * at each tick to print.
 */
#include <cstdio>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "app/main_loop.h"
#include "app/replays.h"
#include "persist/files.h"
#include "replay/replay_store.h"
#include "replay/state_json.h"
#include "state/game_session.h"
#include "state/player_ship.h"
#include "state/tables.h"
#include "tools/sim/simulator.h"

namespace {

// Written to `out` for --help. The option names, conflicts and exit codes described here are
// enforced by separate code in ParseSimArguments and RunSimulator, so a change on one side needs
// the same change on the other.
constexpr const char* kHelp =
    "usage: shooting3d-sim [options]\n"
    "\n"
    "Runs the game headless (no window, virtual 60 Hz clock, scripted keys) from\n"
    "the title screen and prints the game's tables as JSON Lines.\n"
    "\n"
    "  --input FILE       key script: one step a line, `<frames> [KEY ...]`, holding\n"
    "                     the keys (UP DOWN LEFT RIGHT LSHIFT Z X SPACE ESC H M O R,\n"
    "                     OTHER for any other key, PAUSE for the system asking\n"
    "                     for a pause) for that many frames; `#` comments to the\n"
    "                     end of the line. After the script no key is held.\n"
    "  --frames N         stop after N frames. Without it the run ends with the\n"
    "                     script.\n"
    "  --dump-every N     print frames N, 2N, 3N, ...\n"
    "  --dump-at F1,F2,.. print these frames.\n"
    "                     Without either, only the run's last frame is printed.\n"
    "  --bullets          list every live enemy bullet and particle, not only\n"
    "                     counts by kind and by group.\n"
    "  --record FILE      write the run's first game, from the end of its loading\n"
    "                     screen to the return to the title, as a replay.\n"
    "  --replay FILE      play a replay (the game's own or --record's) instead of\n"
    "                     a script; frames count from its start, and only the\n"
    "                     frames --dump-every or --dump-at ask for are printed.\n"
    "  --verify           with --replay: compare the game with the replay's checks\n"
    "                     and digest; exit 3 and name the first frame and the\n"
    "                     tables that differ when it did not play out the same.\n"
    "  --invincible       while a stage is in progress and the fighter flies\n"
    "                     (hitPoints > 0), restore its hit points to maxHitPoints\n"
    "                     after every frame; the printed frame still shows that\n"
    "                     frame's damage, and more hits in one frame than\n"
    "                     maxHitPoints still destroy it.\n"
    "  --audio            mix the game's sound through the audio device instead of\n"
    "                     recording it (SDL_AUDIODRIVER=dummy where there is no\n"
    "                     device); the output is the same either way.\n"
    "  --help             this text.\n"
    "\n"
    "A frame is one tick of the 60 Hz clock, numbered from 1, in the menus and in\n"
    "play alike; a frame is printed as the game stands at its tick. Each line is\n"
    "{\"frame\":F,\"GameSession\":{...},\"PlayerShip\":{...},\"ResultTally\":{...},\n"
    "\"BossUnit\":{...unit 0},\"StageScript\":{...},\"Enemy\":{...,\"slots\":[live]},\n"
    "\"PlayerShot\":{...,\"slots\":[live]},\"EnemyBullet\":{...},\n"
    "\"ParticleGroups\":{...},\"CameraRig\":{...}} with every field of every table\n"
    "under its name; vectors are [x,y,z]; floats are shortest round-trip, and NaN\n"
    "or infinity prints as null.\n"
    "The same binary and script always print the same bytes.\n"
    "\n"
    "Example: a game on Hard, firing for ten seconds of play:\n"
    "  printf '1 Z\\n1\\n1 DOWN\\n1\\n1 Z\\n61\\n600 Z\\n' > hard.keys\n"
    "  shooting3d-sim --input hard.keys --dump-every 60\n"
    "\n"
    "Exit status: 0 after a run, 1 when the kit cannot start, 2 on a bad argument,\n"
    "script or replay (one line on stderr, nothing on stdout), 3 when --verify\n"
    "finds the replay played out differently (one line on stderr).\n";

// Shared by --frames, --dump-every and each entry of --dump-at. The upper bound in the message
// comes from kMaxScriptSteps, so ParseCount has to enforce that same limit for the text to stay
// true.
std::string CountError(std::string_view what, std::string_view text) {
    return std::string(what) + " " + Quoted(text) + " is not a whole number from 1 to " +
           std::to_string(kMaxScriptSteps);
}

// The longest script read: the longest run, a frame a line, fits easily.
constexpr std::size_t kMaxScriptBytes = 64U << 20;

// Empty when the file was read whole; else why not.
std::string ReadFile(const std::string& path, std::string& text) {
#if defined(_WIN32)
    // The wide-character open keeps names outside the system code page usable; plain fopen on
    // Windows would read the bytes of the path in that code page.
    std::FILE* file = _wfopen(persist::FilePath(path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        return "cannot read the script " + Quoted(path);
    }
    char buffer[65536];
    std::size_t got = 0;
    // The size is checked after each chunk is appended, so `text` can pass the limit by at most
    // one 64 KiB buffer before the read is abandoned. A count of 0 ends the loop both at the end
    // of the file and on a read error.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kMaxScriptBytes) {
            std::fclose(file);
            return "the script " + Quoted(path) + " is longer than 64 MB";
        }
    }
    // Tells a read error from a normal end of file. It has to be asked before fclose, after which
    // the stream may no longer be used. On failure `text` may still hold the part already read.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot read the script " + Quoted(path) : std::string();
}

}  // namespace

// Goes through the arguments once and returns at the first problem, then checks how the options
// combine. Options read before the problem stay filled in, so a caller must look at `error` before
// using any other field.
SimOptions ParseSimArguments(const std::vector<std::string>& args) {
    SimOptions options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue = option == "--input" || option == "--frames" || option == "--dump-every" ||
                                option == "--dump-at" || option == "--replay" || option == "--record";
        const bool isFlag = option == "--invincible" || option == "--bullets" || option == "--audio" ||
                            option == "--verify" || option == "--help";
        if (!takesValue && !isFlag) {
            options.error = (option.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(option) +
                            " (see --help)";
            return options;
        }
        // insert reports false in `second` when the name is already in the set. This covers flags
        // too, so `--bullets --bullets` is an error and not a harmless repeat.
        if (!seen.insert(option).second) {
            options.error = option + " is given twice";
            return options;
        }
        if (isFlag) {
            // Each flag is or-ed with its old value, so reading `--audio` after `--bullets` sets
            // audio and leaves bullets on.
            options.invincible = options.invincible || option == "--invincible";
            options.bullets = options.bullets || option == "--bullets";
            options.audio = options.audio || option == "--audio";
            options.verify = options.verify || option == "--verify";
            options.help = options.help || option == "--help";
            continue;
        }
        if (i + 1 == args.size()) {
            options.error = option + " needs a value";
            return options;
        }
        // Advancing `i` here consumes the value, so it is not examined as an option itself:
        // `--input --frames` takes "--frames" as the file name.
        const std::string& value = args[++i];
        if (option == "--input" || option == "--replay" || option == "--record") {
            if (value.empty()) {
                options.error = option + " needs a file name";
                return options;
            }
            (option == "--input" ? options.inputPath : option == "--replay" ? options.replayPath : options.recordPath) =
                value;
        } else if (option == "--frames") {
            if (!ParseCount(value, options.frames)) {
                options.error = CountError("--frames", value);
                return options;
            }
        } else if (option == "--dump-every") {
            if (!ParseCount(value, options.dumpEvery)) {
                options.error = CountError("--dump-every", value);
                return options;
            }
        } else if (option == "--dump-at") {
            // Cuts one entry off the front per pass. For "10,20" the first comma is at 2, so "10"
            // is parsed and "20" remains; then no comma is found, substr(0, npos) gives the whole
            // rest, and the loop ends after storing 20.
            std::string_view list = value;
            for (;;) {
                const std::size_t comma = list.find(',');
                int frame = 0;
                if (!ParseCount(list.substr(0, comma), frame)) {
                    options.error = CountError("--dump-at frame", list.substr(0, comma));
                    return options;
                }
                options.dumpAt.push_back(frame);
                if (comma == std::string_view::npos) {
                    break;
                }
                list = list.substr(comma + 1);
            }
        }
    }
    // These checks wait until all arguments are read, so the order of the options does not matter.
    // A `frames` of 0 means --frames was not given. The chain reports only the first conflict that
    // applies.
    if (!options.replayPath.empty() && (!options.inputPath.empty() || options.frames > 0)) {
        options.error = "--replay plays the replay's own input: it takes neither --input nor --frames";
    } else if (options.verify && options.replayPath.empty()) {
        options.error = "--verify needs --replay FILE";
    } else if (!options.recordPath.empty() && !options.replayPath.empty()) {
        options.error = "--record records a run of --input or --frames, not a replay";
    } else if (options.invincible && (!options.replayPath.empty() || !options.recordPath.empty())) {
        options.error = "--invincible changes play, so a replay could not repeat it";
    }
    return options;
}

// Fixes the run's length first, from --frames or else from the script, because the frames to dump
// can only be checked against a known length. As with the options, `error` must be read before the
// rest of the plan.
SimPlan PlanSimRun(const SimOptions& options, const KeyScript* script) {
    SimPlan plan;
    plan.invincible = options.invincible;
    plan.bullets = options.bullets;
    plan.audio = options.audio;
    if (script != nullptr) {
        plan.keys = ExpandKeyScript(script->steps);
    }
    // --frames overrides the script's length both ways: with a script of 100 frames, --frames 60
    // drops the last 40 and --frames 300 adds 200 empty ones.
    if (options.frames > 0) {
        // Frames past the script hold no key.
        plan.keys.resize(static_cast<std::size_t>(options.frames), 0);
    } else if (script == nullptr) {
        plan.error = "nothing to run: give --input FILE, --frames N or --replay FILE";
        return plan;
    } else if (plan.keys.empty()) {
        plan.error = "the script holds no frames; give --frames N to run without keys";
        return plan;
    }
    const int frames = static_cast<int>(plan.keys.size());
    // Frames count from 1, so a run of 60 needs 61 entries for frame 60 to have an index; entry 0
    // stays false.
    plan.dumped.assign(static_cast<std::size_t>(frames) + 1, false);
    for (const int frame : options.dumpAt) {
        if (frame > frames) {
            plan.error = "--dump-at frame " + std::to_string(frame) + " is past the run's last frame, " +
                         std::to_string(frames);
            return plan;
        }
        plan.dumped[static_cast<std::size_t>(frame)] = true;
    }
    // Adds to the frames already marked by --dump-at, and a frame chosen by both is printed once.
    // With 25 in a run of 60 this marks 25 and 50, not 60; with 100 it marks nothing, and the
    // last-frame default below does not step in.
    if (options.dumpEvery > 0) {
        for (int frame = options.dumpEvery; frame <= frames; frame += options.dumpEvery) {
            plan.dumped[static_cast<std::size_t>(frame)] = true;
        }
    }
    if (options.dumpEvery == 0 && options.dumpAt.empty()) {
        plan.dumped.back() = true;
    }
    return plan;
}

int RunSimulator(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Skips the program name; with an argc of 0 the range is empty instead of starting past its
    // end.
    const SimOptions options = ParseSimArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!options.error.empty()) {
        err << "shooting3d-sim: " << options.error << '\n';
        return 2;
    }
    // Tested after the parse error, so --help next to a bad option still ends with status 2 and no
    // help text.
    if (options.help) {
        out << kHelp;
        return 0;
    }
    const bool replaying = !options.replayPath.empty();
    Replay replay;
    SimPlan plan;
    if (replaying) {
        ReplayParse parsed = LoadReplayFile(options.replayPath);
        if (!parsed.error.empty()) {
            err << "shooting3d-sim: " << Quoted(options.replayPath) << ": " << parsed.error << '\n';
            return 2;
        }
        replay = std::move(parsed.replay);
        // `invincible` is not copied because ParseSimArguments has already refused it together
        // with --replay, so the plan keeps its default of false.
        plan.bullets = options.bullets;
        plan.audio = options.audio;
    } else {
        KeyScript script;
        if (!options.inputPath.empty()) {
            std::string text;
            const std::string problem = ReadFile(options.inputPath, text);
            if (!problem.empty()) {
                err << "shooting3d-sim: " << problem << '\n';
                return 2;
            }
            script = ParseKeyScript(text);
            if (!script.error.empty()) {
                err << "shooting3d-sim: " << Quoted(options.inputPath) << ": " << script.error << '\n';
                return 2;
            }
        }
        // The null pointer tells PlanSimRun that no script was given, which without --frames is a
        // different error from a script that holds no frames.
        plan = PlanSimRun(options, options.inputPath.empty() ? nullptr : &script);
        if (!plan.error.empty()) {
            err << "shooting3d-sim: " << plan.error << '\n';
            return 2;
        }
    }
    // A replay's frames are known only once it has run: it prints the frames
    // asked for that it reaches.
    const std::set<int> dumpAt(options.dumpAt.begin(), options.dumpAt.end());
    // A planned run looks the tick up in the plan, and a tick beyond the table prints nothing. A
    // replay works from the options instead: with --dump-every 25 --dump-at 40 it prints 25, 40,
    // 50 and so on, for as long as it lasts.
    const auto dumped = [&](int tick) {
        if (!replaying) {
            return tick < static_cast<int>(plan.dumped.size()) && plan.dumped[static_cast<std::size_t>(tick)];
        }
        return (options.dumpEvery > 0 && tick % options.dumpEvery == 0) || dumpAt.contains(tick);
    };

    // A second run in the same process starts from where the first did.
    ResetAllTables();
    // The modes are set before StartUp so that the kit starts with them in force. Scripted input
    // is off for a replay, whose input comes from the recording.
    KitTestModes modes = KitTestHeadless();
    modes.recordedAudio = !plan.audio;
    modes.scriptedInput = !replaying;
    KitTestSetModes(modes);
    if (StartUp() != 0) {
        return 1;
    }
    std::string line;
    // The callback refers to `line`, `plan` and `dumped` by reference, so they must live until the
    // main loop is done. `line` is cleared and not recreated, which lets it keep its memory
    // between frames.
    KitTestOnTick([&](int tick) {
        if (dumped(tick)) {
            line.clear();
            AppendSnapshotJson(line, tick, plan.bullets);
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
        // Runs after the snapshot so that the printed line keeps the damage: a ship with 1 of 3
        // points left prints 1 and then goes on with 3. A ship at 0 is left alone, so it is not
        // brought back.
        if (plan.invincible && GameSession.stage != 0 && PlayerShip.hitPoints > 0) {
            PlayerShip.hitPoints = PlayerShip.maxHitPoints;
        }
    });
    std::optional<Replay> recorded;
    if (!options.recordPath.empty()) {
        // The sink may receive several replays in one run; only the first is kept. An empty
        // `recorded` after the run means that none arrived.
        SetReplaySink([&recorded](const Replay& r) {
            if (!recorded) {
                recorded = r;
            }
        });
    }
    PlaybackVerdict verdict;
    if (replaying) {
        // The kit is already running at this point, so this exit has to shut it down itself before
        // returning.
        const std::string problem = BeginPlayback(replay);
        if (!problem.empty()) {
            KitShutdown();
            err << "shooting3d-sim: " << Quoted(options.replayPath) << ": " << Quoted(problem) << '\n';
            return 2;
        }
        RunMainLoopFromPlay();
        verdict = EndPlayback();
    } else {
        // The kit closes the window when the key script runs out, which ends
        // the run after exactly plan.keys.size() frames.
        KitTestSetKeyScript(std::move(plan.keys));
        RunMainLoop();
        // The sink is still set during this call, so a replay handed over here is kept as well if
        // it is the first.
        RunEnded();
    }
    // The sink holds a reference to the local `recorded`, so it must be removed before this
    // function returns.
    SetReplaySink(nullptr);
    KitShutdown();
    out.flush();
    if (!options.recordPath.empty()) {
        std::string problem;
        if (!recorded) {
            err << "shooting3d-sim: the run played no game to record\n";
            return 2;
        }
        if (!persist::WriteFileAtomically(options.recordPath, FormatReplay(*recorded), problem)) {
            err << "shooting3d-sim: " << Quoted(options.recordPath) << ": " << problem << '\n';
            return 2;
        }
    }
    // ParseSimArguments allows --verify only with --replay, so `verdict` was filled by EndPlayback
    // whenever this test matters. A desync is reported ahead of a version difference, as it names
    // the frame and tables.
    if (options.verify && !verdict.matches) {
        err << "shooting3d-sim: " << Quoted(options.replayPath) << ": desync at frame " << verdict.frame << ": "
            << verdict.detail << '\n';
        return 3;
    }
    // Only this build's own replays are vouched for: another version may
    // play the same input differently and still pass every check so far.
    if (options.verify && replay.game != GameVersion()) {
        err << "shooting3d-sim: " << Quoted(options.replayPath) << ": recorded by version " << Quoted(replay.game)
            << " of the game; this is " << GameVersion() << '\n';
        return 3;
    }
    return 0;
}
