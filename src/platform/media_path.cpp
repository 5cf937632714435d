#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

// What is at a path, as media. Only a regular file is media: opening a
// FIFO would block the game for good, and a folder is nothing to read.
struct Entry {
    bool present = false;
    // Why it cannot be read as media; null for media.
    const char* problem = nullptr;
};

// KitTestHideMedia.
bool mediaHidden = false;

Entry Look(const std::string& path) {
    if (mediaHidden) {
        return Entry{};
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(FilePath(path), error);
    if (error || !std::filesystem::exists(status)) {
        return Entry{};
    }
    if (std::filesystem::is_directory(status)) {
        return Entry{true, "a folder, not a file"};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Entry{true, "not a regular file"};
    }
    if (std::ifstream(FilePath(path), std::ios::binary)) {
        return Entry{true, nullptr};
    }
    return Entry{true, "cannot be opened"};
}

// The game names media as "media\\x"; the backslash is a separator.
std::string WithSlashes(std::string_view path) {
    std::string relative(path);
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    return relative;
}

// The places a media file is looked for, in order: beside the executable,
// in the working directory and, for an installed game (the program in
// <prefix>/bin, its media in <prefix>/share/shooting3d/media), in the share
// folder relative to the program, so a prefix moved as a whole still works.
std::vector<std::string> MediaCandidates(std::string_view baseDir, std::string_view path) {
    const std::string relative = WithSlashes(path);
    if (baseDir.empty()) {
        return {relative};
    }
    const std::string base(baseDir);
    return {base + relative, relative, base + "../share/shooting3d/" + relative};
}

std::string BasePath() {
    std::string base;
    // With a separator at the end, or null when SDL cannot tell.
    if (char* sdlBase = SDL_GetBasePath()) {
        base = sdlBase;
        SDL_free(sdlBase);
    }
    return base;
}

// A path as the player can find it again: the working directory's files
// are named from the root too.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(FilePath(path), error);
    return error ? path : Utf8Path(absolute);
}

}  // namespace

std::string ResolveMediaPathFrom(std::string_view baseDir, std::string_view path) {
    for (std::string& candidate : MediaCandidates(baseDir, path)) {
        const Entry entry = Look(candidate);
        if (entry.present && entry.problem == nullptr) {
            return std::move(candidate);
        }
    }
    return std::string();
}

std::optional<UnusableMedia> FindUnusableMedia(std::string_view path) {
    std::optional<UnusableMedia> first;
    for (std::string& candidate : MediaCandidates(BasePath(), path)) {
        const Entry entry = Look(candidate);
        if (entry.present && entry.problem == nullptr) {
            return std::nullopt;
        }
        if (entry.present && !first) {
            first = UnusableMedia{std::move(candidate), entry.problem};
        }
    }
    return first;
}

std::string ResolveMediaPath(std::string_view path) { return ResolveMediaPathFrom(BasePath(), path); }

namespace {

// The media files found missing or broken since KitInit, each once, as the
// game named them, in the order found; and where they were looked for, for
// the title screen.
std::vector<std::string> missingMedia;
std::string places;

bool AlreadyMissing(const char* path) {
    return std::find(missingMedia.begin(), missingMedia.end(), path) != missingMedia.end();
}

}  // namespace

// The line names the file the program opened, or for one it could not
// open, what stands in its place (a folder, say), or for one found nowhere,
// every folder it tried, each once (run from its own folder, the program's
// folder is the working directory): the game's own names ("media\\x.bmp")
// are no path on most systems. A file already said to be missing or broken
// is not said again.
int ReportMediaFailure(const char* path, const char* reason) {
    if (AlreadyMissing(path)) {
        return -1;
    }
    const std::vector<std::string> tried = MediaCandidates(BasePath(), path);
    std::string line = "shooting3d: ";
    const bool notFound = std::strcmp(reason, kMediaNotFound) == 0;
    const std::optional<UnusableMedia> inTheWay = notFound ? FindUnusableMedia(path) : std::nullopt;
    if (inTheWay) {
        line += Absolute(inTheWay->path) + ": " + inTheWay->reason;
    } else if (notFound) {
        line += WithSlashes(path) + ": not found; looked for";
        std::vector<std::string> said;
        for (const std::string& candidate : tried) {
            const std::string absolute = Absolute(candidate);
            if (std::find(said.begin(), said.end(), absolute) == said.end()) {
                line += (said.empty() ? " " : ", ") + absolute;
                said.push_back(absolute);
            }
        }
    } else {
        const std::string opened = ResolveMediaPath(path);
        line += Absolute(opened.empty() ? tried.front() : opened) + ": " + reason;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    NoteMissingMedia(path);
    return -1;
}

void NoteMissingMedia(const char* path) {
    if (path == nullptr || AlreadyMissing(path)) {
        return;
    }
    missingMedia.emplace_back(path);
    if (!places.empty()) {
        return;
    }
    const std::string base = BasePath();
    // Run from the program's own folder, "./" is that folder again.
    std::error_code error;
    const std::filesystem::path workingDir = std::filesystem::current_path(error);
    const bool runFromBase = !base.empty() && !error && std::filesystem::equivalent(FilePath(base), workingDir, error);
    if (base.empty()) {
        places = "./";
    } else {
        places = base + (runFromBase ? ", " : ", ./, ") + base + "../share/shooting3d/";
    }
}

void ForgetMissingMedia() {
    missingMedia.clear();
    places.clear();
}

}  // namespace kit

int KitCheckMedia(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    if (kit::ResolveMediaPath(path).empty()) {
        kit::ReportMediaFailure(path, kit::kMediaNotFound);
        return 0;
    }
    return 1;
}

const std::vector<std::string>& KitMissingMedia() { return kit::missingMedia; }

const char* KitMediaPlaces() { return kit::places.c_str(); }

void KitTestHideMedia(bool hide) { kit::mediaHidden = hide; }
