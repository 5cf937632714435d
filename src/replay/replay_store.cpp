/*
 * Saves replays, trims the folder after each save, and lists or deletes what is there. SaveReplay
 * claims a name by creating the file, then calls Prune, which rereads the folder through OwnFiles
 * and LoadReplayFile. OwnName separates the game's files from the rest: pruning touches just
 * those, while listing and deleting also take other .replay files. Nothing is remembered between
 * calls, so the folder itself is the record.
 */
#include "replay/replay_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "persist/files.h"
#include "persist/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".replay";
constexpr const char* kDifficultyNames[] = {"easy", "normal", "hard"};
// Names a second's games may take: <stamp>-<difficulty>.replay, then -2 up
// to -99.
constexpr int kMaxSameSecond = 100;

// A name this game gives a replay: digits-digits-word.replay.
bool OwnName(const std::string& name) {
    // The loop below relies on this length: 16 characters up to the second dash plus 7 of
    // extension, so at least 23. What stands between them is not looked at, so easy and easy-2
    // both pass.
    if (name.size() < 16 + kExtension.size() || !name.ends_with(kExtension)) {
        return false;
    }
    for (int i = 0; i < 15; ++i) {
        const char c = name[static_cast<std::size_t>(i)];
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) {
            return false;
        }
    }
    return name[15] == '-';
}

// Recorded "2026-12-15T09:40:00Z" as "20261215-094000".
std::string StampOf(const std::string& recorded) {
    std::string stamp;
    for (const char c : recorded) {
        if (c >= '0' && c <= '9') {
            stamp += c;
        }
    }
    // Any other count of digits, as from an empty time or one with fractions of a second, gets a
    // stamp that still satisfies OwnName and sorts behind real times.
    if (stamp.size() != 14) {
        return "00000000-000000";
    }
    return stamp.substr(0, 8) + "-" + stamp.substr(8);
}

std::vector<std::string> OwnFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (fs::directory_iterator it(persist::FilePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = persist::Utf8Path(it->path().filename());
        if (OwnName(name) && it->is_regular_file(ec)) {
            names.push_back(name);
        }
    }
    // The names begin with the time, so this is newest first.
    std::sort(names.rbegin(), names.rend());
    return names;
}

void Prune(const std::string& folder) {
    const std::vector<std::string> names = OwnFiles(folder);
    std::vector<bool> keep(names.size(), false);
    std::int64_t best[3] = {-1, -1, -1};
    int bestAt[3] = {-1, -1, -1};
    for (std::size_t i = 0; i < names.size(); ++i) {
        keep[i] = i < static_cast<std::size_t>(kKeptRecentReplays);
        // Recent files are read too, because the best scores are picked over the whole folder, by
        // the difficulty in the file and not the one in its name.
        const ReplayParse parsed = LoadReplayFile(folder + "/" + names[i]);
        if (!parsed.error.empty()) {
            // Not ours to judge: a file that does not read is left for the
            // player to look at.
            keep[i] = true;
            continue;
        }
        const Replay& r = parsed.replay;
        // Starting from -1 lets a score of 0 count. Names run newest first, so the strict
        // comparison gives a tie to the newer game.
        if (r.score > best[r.difficulty]) {
            best[r.difficulty] = r.score;
            bestAt[r.difficulty] = static_cast<int>(i);
        }
    }
    // A best score may already be among the 20 newest; when all three are older, 23 readable files
    // stay.
    for (const int at : bestAt) {
        if (at >= 0) {
            keep[static_cast<std::size_t>(at)] = true;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!keep[i]) {
            std::error_code ec;
            fs::remove(persist::FilePath(folder + "/" + names[i]), ec);
        }
    }
}

}  // namespace

std::string ReplayFolder() {
    const std::string data = DataDir();
    // An empty result tells callers there is no folder; appending regardless would name /replays
    // at the root.
    return data.empty() ? std::string() : data + "/replays";
}

ReplayParse LoadReplayFile(const std::string& path) {
    std::string text;
    std::string error;
    ReplayParse parsed;
    switch (persist::ReadSmallFile(path, text, error, kMaxReplayBytes)) {
    case persist::ReadStatus::Missing:
        // Callers take an empty error for success, so a missing file needs a text here.
        parsed.error = "no such file";
        return parsed;
    case persist::ReadStatus::Failed:
        parsed.error = error;
        return parsed;
    case persist::ReadStatus::Read:
        break;
    }
    return ParseReplay(text);
}

std::string SaveReplay(const Replay& replay) {
    const std::string folder = ReplayFolder();
    std::string error;
    if (folder.empty()) {
        persist::Report("no folder to keep replays in; this game's replay is not saved");
        return {};
    }
    if (!persist::MakeDirectories(folder, error)) {
        persist::Report(folder + ": " + error + "; this game's replay is not saved");
        return {};
    }
    // The difficulty is an index here, so it must be 0, 1 or 2. With 1, base ends in
    // 20261215-094000-normal; the loop tries that name first, then the same with -2.
    const std::string base = folder + "/" + StampOf(replay.recorded) + "-" + kDifficultyNames[replay.difficulty];
    const std::string text = FormatReplay(replay);
    // Games that end in the same second, in this copy of the game or in
    // others at once, take -2, -3, ...: creating the file is what claims its
    // name, so no two saves can both have one.
    for (int n = 1; n < kMaxSameSecond; ++n) {
        // Put together piece by piece: GCC 12 warns, wrongly, of overlapping
        // copies (-Wrestrict) when it inlines "-" + std::to_string(n) here.
        std::string path = base;
        if (n > 1) {
            path += '-';
            path += std::to_string(n);
        }
        path += kExtension;
        switch (persist::WriteNewFileAtomically(path, text, error)) {
        case persist::NewFile::Written:
            Prune(folder);
            return path;
        case persist::NewFile::Taken:
            // Leaves just the switch, so the loop goes on to the next number; a Failed write gives
            // up at once instead.
            break;
        case persist::NewFile::Failed:
            persist::Report(path + ": " + error + "; this game's replay is not saved");
            return {};
        }
    }
    persist::Report(base + std::string(kExtension) + ": all " + std::to_string(kMaxSameSecond - 1) +
                    " names for that second are taken; this game's replay is not saved");
    return {};
}

void RemoveOrphanedReplayTemporaries() {
    const std::string folder = ReplayFolder();
    if (folder.empty()) {
        return;
    }
    persist::RemoveOrphanedTemporaries(folder, [](std::string_view name) { return OwnName(std::string(name)); });
}

std::vector<ReplayListing> ListReplays() {
    std::vector<ReplayListing> listings;
    const std::string folder = ReplayFolder();
    if (folder.empty()) {
        return listings;
    }
    // The game's own, newest first, then any other replay file put there
    // (a friend's, a renamed one), by name.
    std::vector<std::string> names = OwnFiles(folder);
    std::vector<std::string> others;
    std::error_code ec;
    for (fs::directory_iterator it(persist::FilePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = persist::Utf8Path(it->path().filename());
        if (!OwnName(name) && name.ends_with(kExtension) && it->is_regular_file(ec)) {
            others.push_back(name);
        }
    }
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    for (const std::string& name : names) {
        // Tested before the read, so at most 100 files are loaded, unreadable ones included. With
        // 30 own files and 90 others, the first 70 others are listed.
        if (static_cast<int>(listings.size()) == kMaxListedReplays) {
            break;
        }
        ReplayParse parsed = LoadReplayFile(folder + "/" + name);
        if (!parsed.error.empty()) {
            listings.push_back({folder + "/" + name, Replay{}, std::move(parsed.error)});
            continue;
        }
        Replay& header = parsed.replay;
        // Up to 100 listings are held at once, so the recorded input and checks are dropped before
        // the rest is moved in.
        header.carried.clear();
        header.pumps.clear();
        header.checks.clear();
        listings.push_back({folder + "/" + name, std::move(header), {}});
    }
    return listings;
}

std::string DeleteListedReplay(const std::string& path) {
    const std::string folder = ReplayFolder();
    const fs::path file = persist::FilePath(path);
    std::error_code ec;
    // The folders are compared as places on disk, not as text, so another spelling of the path
    // still matches, while a file in a subfolder is refused.
    if (folder.empty() || !fs::equivalent(file.parent_path(), persist::FilePath(folder), ec) ||
        !persist::Utf8Path(file.filename()).ends_with(kExtension) || !fs::is_regular_file(file, ec)) {
        return "not a replay file in the replays folder";
    }
    // remove returns false without an error when the file vanished after the check above, hence
    // the separate text.
    if (!fs::remove(file, ec) || ec) {
        return ec ? ec.message() : "no such file";
    }
    return {};
}
