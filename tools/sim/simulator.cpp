#include <charconv>
#include <cstdio>
#include <ostream>
#include <set>
#include <utility>

#include "app/main_loop.h"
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
#include "tools/sim/simulator.h"
#include "tools/sim/state_json.h"

namespace {

constexpr const char* kHelp =
    "usage: shooting3d-sim [options]\n"
    "\n"
    "Runs the game headless (no window, virtual 60 Hz clock, scripted keys) from\n"
    "the title screen and prints the game's tables as JSON Lines.\n"
    "\n"
    "  --input FILE       key script: one step a line, `<frames> [KEY ...]`, holding\n"
    "                     the keys (UP DOWN LEFT RIGHT LSHIFT Z X SPACE ESC H M)\n"
    "                     for that many frames; `#` comments to the end of the\n"
    "                     line. After the script no key is held.\n"
    "  --frames N         stop after N frames. Without it the run ends with the\n"
    "                     script.\n"
    "  --dump-every N     print frames N, 2N, 3N, ...\n"
    "  --dump-at F1,F2,.. print these frames.\n"
    "                     Without either, only the run's last frame is printed.\n"
    "  --bullets          list every live enemy bullet, not only counts by kind.\n"
    "  --seed S           seed of the game's random generator, 0..4294967295;\n"
    "                     default 0.\n"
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
    "\"ParticleGroups\":{...}} with the tables' field names; vectors are [x,y,z];\n"
    "floats are shortest round-trip, and NaN or infinity prints as null.\n"
    "The same binary, seed and script always print the same bytes.\n"
    "\n"
    "Example: a game on Hard, firing for ten seconds of play:\n"
    "  printf '1 Z\\n1\\n1 DOWN\\n1\\n1 Z\\n61\\n600 Z\\n' > hard.keys\n"
    "  shooting3d-sim --input hard.keys --dump-every 60\n"
    "\n"
    "Exit status: 0 after a run, 1 when the kit cannot start, 2 on a bad argument\n"
    "or script (one line on stderr, nothing on stdout).\n";

struct KeyName {
    std::string_view name;
    KitKey key;
};
constexpr KeyName kKeyNames[] = {
    {"UP", KitKey::Up}, {"DOWN", KitKey::Down}, {"LEFT", KitKey::Left}, {"RIGHT", KitKey::Right},
    {"LSHIFT", KitKey::LeftShift}, {"Z", KitKey::Z}, {"X", KitKey::X}, {"SPACE", KitKey::Space},
    {"ESC", KitKey::Escape}, {"H", KitKey::H}, {"M", KitKey::M},
};

// A whole decimal number in 1..kMaxSimFrames, no sign.
bool ParseCount(std::string_view text, int& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value >= 1 && value <= kMaxSimFrames;
}

// In double quotes, with control characters and bytes past ASCII shown as
// \xNN, so a broken script cannot write escape sequences to the terminal.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string CountError(std::string_view what, std::string_view text) {
    return std::string(what) + " " + Quoted(text) + " is not a whole number from 1 to " +
           std::to_string(kMaxSimFrames);
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The longest script read: the longest run, a frame a line, fits easily.
constexpr std::size_t kMaxScriptBytes = 64U << 20;

// Empty when the file was read whole; else why not.
std::string ReadFile(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot read the script " + Quoted(path);
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kMaxScriptBytes) {
            std::fclose(file);
            return "the script " + Quoted(path) + " is longer than 64 MB";
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot read the script " + Quoted(path) : std::string();
}

// Every game table back to its program-start value, so that a second run in
// the same process starts from exactly where the first did.
void ResetGameTables() {
    GameSession = GameSessionTable{};
    CameraRig = CameraRigTable{};
    PlayerShip = PlayerShipTable{};
    PlayerShot = PlayerShotTable{};
    ResultTally = ResultTallyTable{};
    BossUnit = BossUnitTable{};
    StageScript = StageScriptTable{};
    Enemy = EnemyTable{};
    EnemyBullet = EnemyBulletTable{};
    ParticleGroups = ParticleGroupsTable{};
}

}  // namespace

SimScript ParseSimScript(std::string_view text) {
    SimScript script;
    int line = 0;
    long long total = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view content = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        content = content.substr(0, content.find('#'));
        const std::vector<std::string_view> words = Words(content);
        if (words.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(line) + ": ";
        SimScriptStep step;
        if (!ParseCount(words[0], step.frames)) {
            script.error = where + CountError("frame count", words[0]);
            return script;
        }
        for (std::size_t w = 1; w < words.size(); ++w) {
            const KeyName* found = nullptr;
            for (const KeyName& k : kKeyNames) {
                if (k.name == words[w]) {
                    found = &k;
                }
            }
            if (found == nullptr) {
                script.error = where + "unknown key " + Quoted(words[w]) +
                               " (keys: UP DOWN LEFT RIGHT LSHIFT Z X SPACE ESC H M)";
                return script;
            }
            step.keys |= KitKeyBit(found->key);
        }
        total += step.frames;
        if (total > kMaxSimFrames) {
            script.error = where + "the script runs past " + std::to_string(kMaxSimFrames) + " frames";
            return script;
        }
        script.steps.push_back(step);
    }
    return script;
}

SimOptions ParseSimArguments(const std::vector<std::string>& args) {
    SimOptions options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        const bool takesValue = option == "--input" || option == "--frames" || option == "--dump-every" ||
                                option == "--dump-at" || option == "--seed";
        const bool isFlag =
            option == "--invincible" || option == "--bullets" || option == "--audio" || option == "--help";
        if (!takesValue && !isFlag) {
            options.error = (option.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(option) +
                            " (see --help)";
            return options;
        }
        if (!seen.insert(option).second) {
            options.error = option + " is given twice";
            return options;
        }
        if (isFlag) {
            options.invincible = options.invincible || option == "--invincible";
            options.bullets = options.bullets || option == "--bullets";
            options.audio = options.audio || option == "--audio";
            options.help = options.help || option == "--help";
            continue;
        }
        if (i + 1 == args.size()) {
            options.error = option + " needs a value";
            return options;
        }
        const std::string& value = args[++i];
        if (option == "--input") {
            if (value.empty()) {
                options.error = "--input needs a file name";
                return options;
            }
            options.inputPath = value;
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
        } else {
            unsigned long seed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (value.empty() || value.front() < '0' || value.front() > '9' || ec != std::errc{} ||
                end != value.data() + value.size() || seed > 0xFFFFFFFFUL) {
                options.error = "--seed " + Quoted(value) + " is not a whole number from 0 to 4294967295";
                return options;
            }
            options.seed = static_cast<std::uint32_t>(seed);
        }
    }
    return options;
}

SimPlan PlanSimRun(const SimOptions& options, const SimScript* script) {
    SimPlan plan;
    plan.seed = options.seed;
    plan.invincible = options.invincible;
    plan.bullets = options.bullets;
    plan.audio = options.audio;
    if (script != nullptr) {
        for (const SimScriptStep& step : script->steps) {
            plan.keys.insert(plan.keys.end(), static_cast<std::size_t>(step.frames), step.keys);
        }
    }
    if (options.frames > 0) {
        // Frames past the script hold no key.
        plan.keys.resize(static_cast<std::size_t>(options.frames), 0);
    } else if (script == nullptr) {
        plan.error = "nothing to run: give --input FILE or --frames N";
        return plan;
    } else if (plan.keys.empty()) {
        plan.error = "the script holds no frames; give --frames N to run without keys";
        return plan;
    }
    const int frames = static_cast<int>(plan.keys.size());
    plan.dumped.assign(static_cast<std::size_t>(frames) + 1, false);
    for (const int frame : options.dumpAt) {
        if (frame > frames) {
            plan.error = "--dump-at frame " + std::to_string(frame) + " is past the run's last frame, " +
                         std::to_string(frames);
            return plan;
        }
        plan.dumped[static_cast<std::size_t>(frame)] = true;
    }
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
    const SimOptions options = ParseSimArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!options.error.empty()) {
        err << "shooting3d-sim: " << options.error << '\n';
        return 2;
    }
    if (options.help) {
        out << kHelp;
        return 0;
    }
    SimScript script;
    if (!options.inputPath.empty()) {
        std::string text;
        const std::string problem = ReadFile(options.inputPath, text);
        if (!problem.empty()) {
            err << "shooting3d-sim: " << problem << '\n';
            return 2;
        }
        script = ParseSimScript(text);
        if (!script.error.empty()) {
            err << "shooting3d-sim: " << Quoted(options.inputPath) << ": " << script.error << '\n';
            return 2;
        }
    }
    SimPlan plan = PlanSimRun(options, options.inputPath.empty() ? nullptr : &script);
    if (!plan.error.empty()) {
        err << "shooting3d-sim: " << plan.error << '\n';
        return 2;
    }

    ResetGameTables();
    KitTestModes modes = KitTestHeadless();
    modes.recordedAudio = !plan.audio;
    KitTestSetModes(modes);
    if (StartUp() != 0) {
        return 1;
    }
    KitSeedRandom(plan.seed);
    std::string line;
    KitTestOnTick([&](int tick) {
        if (tick < static_cast<int>(plan.dumped.size()) && plan.dumped[static_cast<std::size_t>(tick)]) {
            line.clear();
            AppendSnapshotJson(line, tick, plan.bullets);
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
        if (plan.invincible && GameSession.stage != 0 && PlayerShip.hitPoints > 0) {
            PlayerShip.hitPoints = PlayerShip.maxHitPoints;
        }
    });
    // The kit closes the window when the key script runs out, which ends the
    // run after exactly plan.keys.size() frames.
    KitTestSetKeyScript(std::move(plan.keys));
    RunMainLoop();
    KitShutdown();
    out.flush();
    return 0;
}
