// soak: whole games from random key scripts through shooting3d-sim, on every
// difficulty, checking what each printed frame shows: every field a number
// (a NaN or an infinity prints as null) and every count and ring cursor
// within its table. Built with the sanitizers, the simulator stops at the
// first memory error or undefined behaviour, which fails the game too.
//
//   soak --sim PATH [--games N] [--seed S] [--frames F]
//
// N games a difficulty (default 2), alternately with and without
// --invincible, each F frames long (default 12000: a whole stage, its tally
// and the way back to the title, where the keys go on to start another). Without --seed the seed comes from the
// clock; a failure prints it, and the same seed plays the same games again.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "state/enemy.h"
#include "state/enemy_bullet.h"
#include "state/particle_groups.h"
#include "state/player_shot.h"

namespace {

using nlohmann::json;

// Frames between printed snapshots: often enough to see a short-lived
// state, rare enough that parsing stays cheap next to the game.
constexpr int kDumpEvery = 7;

struct Difficulty {
    const char* name;
    // From the title: Z opens the difficulty menu on Normal; the cursor
    // moves; Z starts the stage, which takes 61 frames to fade in.
    const char* opening;
};
constexpr Difficulty kDifficulties[] = {
    {"Easy", "1 Z\n1\n1 UP\n1\n1 Z\n61\n"},
    {"Normal", "1 Z\n1\n1 Z\n61\n"},
    {"Hard", "1 Z\n1\n1 DOWN\n1\n1 Z\n61\n"},
};
constexpr int kOpeningFrames[] = {66, 64, 66};

// Keys with how often, in 1000ths, a step holds them: mostly flying and
// firing, now and then pausing (by key or as the system asks), the pause
// menu, the how-to-play or mute; rarely enough that most games reach the
// boss and the tally. No O: the options screen saves settings.
struct KeyOdds {
    const char* key;
    std::uint32_t perMille;
};
constexpr KeyOdds kKeyOdds[] = {
    {"UP", 300}, {"DOWN", 300}, {"LEFT", 300}, {"RIGHT", 300}, {"LSHIFT", 150}, {"Z", 600},
    {"X", 300},  {"SPACE", 4},  {"ESC", 2},    {"H", 5},       {"M", 5},      {"OTHER", 5}, {"PAUSE", 2},
};

// The generator's own mapping to 0..n-1, the same on every platform.
std::uint32_t Below(std::mt19937& random, std::uint32_t n) { return random() % n; }

std::string RandomScript(std::mt19937& random, int difficulty, int frames) {
    std::string script = kDifficulties[difficulty].opening;
    for (int at = kOpeningFrames[difficulty]; at < frames;) {
        const int count = 1 + static_cast<int>(Below(random, 60));
        script += std::to_string(count);
        for (const KeyOdds& odds : kKeyOdds) {
            if (Below(random, 1000) < odds.perMille) {
                script += ' ';
                script += odds.key;
            }
        }
        script += '\n';
        at += count;
    }
    return script;
}

// The path of the first null under `value`, if any.
std::optional<std::string> FirstNull(const json& value, const std::string& path) {
    if (value.is_null()) {
        return path;
    }
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (auto found = FirstNull(item, path + "." + key)) {
                return found;
            }
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto found = FirstNull(value[i], path + "[" + std::to_string(i) + "]")) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::string Within(const char* what, long long value, long long low, long long high) {
    if (value < low || value > high) {
        return std::string(what) + " is " + std::to_string(value) + ", outside " + std::to_string(low) + ".." +
               std::to_string(high);
    }
    return {};
}

// Live slots listed in slot order, each index inside the table, no more of
// them than the table holds.
std::string CheckSlots(const char* table, const json& slots, int tableSize) {
    if (slots.size() > static_cast<std::size_t>(tableSize)) {
        return std::string(table) + " lists " + std::to_string(slots.size()) + " live slots of " +
               std::to_string(tableSize);
    }
    long long previous = -1;
    for (const json& slot : slots) {
        const long long index = slot.at("slot").get<long long>();
        if (index <= previous || index >= tableSize) {
            return std::string(table) + " lists slot " + std::to_string(index) + " after " +
                   std::to_string(previous);
        }
        previous = index;
    }
    return {};
}

// An empty string when the snapshot keeps every range.
std::string CheckSnapshot(const json& s) {
    if (auto null = FirstNull(s, "")) {
        return *null + " is null";
    }
    const json& session = s.at("GameSession");
    const json& enemy = s.at("Enemy");
    const json& shot = s.at("PlayerShot");
    const json& bullet = s.at("EnemyBullet");
    const json& particles = s.at("ParticleGroups");
    // A ring's cursor names the slot filled next, or kSlots once the last
    // one was filled: it wraps before its next use.
    std::vector<std::string> errors = {
        Within("GameSession.difficulty", session.at("difficulty").get<long long>(), 0, 2),
        Within("Enemy.nextSlot", enemy.at("nextSlot").get<long long>(), 0, EnemyTable::kSlots),
        CheckSlots("Enemy", enemy.at("slots"), EnemyTable::kSlots),
        Within("PlayerShot.cursor", shot.at("cursor").get<long long>(), -1, PlayerShotTable::kSlots - 1),
        CheckSlots("PlayerShot", shot.at("slots"), PlayerShotTable::kSlots),
        Within("EnemyBullet.nextSlot", bullet.at("nextSlot").get<long long>(), 0, EnemyBulletTable::kSlots),
        Within("EnemyBullet.live", bullet.at("live").get<long long>(), 0, EnemyBulletTable::kSlots),
        CheckSlots("EnemyBullet", bullet.at("slots"), EnemyBulletTable::kSlots),
    };
    for (const json& e : enemy.at("slots")) {
        errors.push_back(Within("Enemy kind", e.at("kind").get<long long>(), 0, EnemyTable::kKinds - 1));
    }
    long long byKind = 0;
    for (const json& count : bullet.at("liveByKind")) {
        byKind += count.get<long long>();
    }
    errors.push_back(Within("EnemyBullet.liveByKind's sum", byKind, 0, bullet.at("live").get<long long>()));
    if (bullet.at("slots").size() != bullet.at("live").get<std::size_t>()) {
        errors.push_back("EnemyBullet lists " + std::to_string(bullet.at("slots").size()) + " slots but counts " +
                         std::to_string(bullet.at("live").get<long long>()) + " live");
    }
    const json& nextSlots = particles.at("nextSlot");
    const json& liveByGroup = particles.at("liveByGroup");
    if (nextSlots.size() != ParticleGroupsTable::kGroups || liveByGroup.size() != ParticleGroupsTable::kGroups) {
        errors.push_back("ParticleGroups does not list its " + std::to_string(ParticleGroupsTable::kGroups) +
                         " groups");
    } else {
        for (int g = 0; g < ParticleGroupsTable::kGroups; ++g) {
            errors.push_back(Within("ParticleGroups.nextSlot", nextSlots[g].get<long long>(), 0,
                                    ParticleGroupsTable::kSlots));
            errors.push_back(Within("ParticleGroups.liveByGroup", liveByGroup[g].get<long long>(), 0,
                                    ParticleGroupsTable::kSlots));
        }
    }
    for (const std::string& error : errors) {
        if (!error.empty()) {
            return error;
        }
    }
    return {};
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct Game {
    int difficulty = 0;
    bool invincible = false;
    std::string script;
};

// An empty string when the game ran to its end and every frame checked.
std::string Play(const std::string& sim, const Game& game, const std::filesystem::path& scriptPath, int frames) {
    std::ofstream(scriptPath) << game.script;
    const std::string command = Quote(sim) + " --input " + Quote(scriptPath.string()) + " --frames " +
                                std::to_string(frames) + " --dump-every " + std::to_string(kDumpEvery) +
                                " --bullets" + (game.invincible ? " --invincible" : "");
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return "cannot run " + command;
    }
    std::string error;
    std::string line;
    long long lastFrame = 0;
    bool started = false;
    char buffer[1 << 16];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
        line += buffer;
        if (line.empty() || line.back() != '\n') {
            continue;
        }
        if (error.empty()) {
            const json snapshot = json::parse(line, nullptr, false);
            if (snapshot.is_discarded()) {
                error = "a line is not JSON: " + line.substr(0, 200);
            } else {
                try {
                    const long long frame = snapshot.at("frame").get<long long>();
                    error = CheckSnapshot(snapshot);
                    if (error.empty() && frame <= lastFrame) {
                        error = "frame " + std::to_string(frame) + " printed after " + std::to_string(lastFrame);
                    }
                    // The opening reached the difficulty's stage: the first
                    // frame printed after it shows the game begun.
                    if (error.empty() && !started && frame > kOpeningFrames[game.difficulty]) {
                        started = true;
                        const json& session = snapshot.at("GameSession");
                        if (session.at("stage").get<int>() != 1 ||
                            session.at("difficulty").get<int>() != game.difficulty) {
                            error = "the opening did not start a stage on " +
                                    std::string(kDifficulties[game.difficulty].name);
                        }
                    }
                    if (!error.empty()) {
                        error = "frame " + std::to_string(frame) + ": " + error;
                    }
                    lastFrame = frame;
                } catch (const json::exception& e) {
                    error = std::string("a snapshot lacks a field: ") + e.what();
                }
            }
        }
        line.clear();
    }
    const int status = pclose(output);
    if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        error = "the simulator failed (status " + std::to_string(status) + ")";
    }
    if (error.empty() && !started) {
        error = "no frame was printed after the opening";
    }
    return error.empty() ? error : error + "\n  " + command;
}

int Usage(const std::string& problem) {
    std::cerr << "soak: " << problem << "\nusage: soak --sim PATH [--games N] [--seed S] [--frames F]\n";
    return 2;
}

bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoull(text);
    return value <= max;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sim;
    unsigned long long games = 2;
    unsigned long long frames = 12000;
    unsigned long long seed = static_cast<std::uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return Usage(option + " needs a value");
        }
        const std::string value = argv[i + 1];
        if (option == "--sim") {
            sim = value;
        } else if (option == "--games" ? !ParseNumber(value, 100, games) || games == 0
                   : option == "--seed" ? !ParseNumber(value, UINT32_MAX, seed)
                   : option == "--frames" ? !ParseNumber(value, 1'000'000, frames) || frames < 100
                                          : true) {
            return Usage("bad option " + option + " " + value);
        }
    }
    if (sim.empty()) {
        return Usage("--sim is required");
    }

    std::mt19937 random(static_cast<std::uint32_t>(seed));
    const std::filesystem::path scriptPath =
        std::filesystem::temp_directory_path() / ("shooting3d_soak_" + std::to_string(seed) + ".keys");
    int failures = 0;
    for (unsigned long long g = 0; g < games; ++g) {
        for (int d = 0; d < 3; ++d) {
            Game game;
            game.difficulty = d;
            game.invincible = g % 2 == 0;
            game.script = RandomScript(random, d, static_cast<int>(frames));
            const std::string error = Play(sim, game, scriptPath, static_cast<int>(frames));
            std::cout << "soak: seed " << seed << ", " << kDifficulties[d].name << " game " << g + 1
                      << (game.invincible ? " (invincible)" : "") << ": " << (error.empty() ? "ok" : "FAILED")
                      << std::endl;
            if (!error.empty()) {
                ++failures;
                const std::filesystem::path kept =
                    scriptPath.parent_path() / ("shooting3d_soak_" + std::to_string(seed) + "_" +
                                                kDifficulties[d].name + "_" + std::to_string(g + 1) + ".keys");
                std::filesystem::copy_file(scriptPath, kept, std::filesystem::copy_options::overwrite_existing);
                std::cerr << "soak: " << error << "\n  script kept as " << kept.string()
                          << "\n  all games again: soak --sim " << Quote(sim) << " --games " << games
                          << " --frames " << frames << " --seed " << seed << "\n";
            }
        }
    }
    std::filesystem::remove(scriptPath);
    std::cout << "soak: " << games * 3 - static_cast<unsigned long long>(failures) << " passed, " << failures
              << " failed" << std::endl;
    return failures == 0 ? 0 : 1;
}
