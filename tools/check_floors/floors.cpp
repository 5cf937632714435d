/*
 * Parses a floor plan into a bottom-first list, then judges each quoted include by comparing the
 * floor index of its folder with that of the including file. The parsed plan is what ties the
 * steps together: a caller parses once, stops if the error is set, and passes the same plan for
 * every source file. Reading a README's picture needs no plan and leaves the comparison to the
 * caller. No function here opens a file.
 */
#include <cctype>
#include <regex>
#include <string>

#include "tools/check_floors/floors.h"

namespace {

// The views point into `text`, so its storage must outlive them. A final newline adds no empty
// line: "a\n\nb\n" gives "a", "", "b", and empty text gives none.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would never end.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view TrimLeft(std::string_view s) {
    // isspace is undefined for negative values, which a plain char can hold for bytes past ASCII,
    // hence the cast.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) {
        s.remove_prefix(1);
    }
    return s;
}

// The index of `folder` in the plan, bottom = 0; -1 when it is on no floor.
int FloorOf(const FloorPlan& plan, std::string_view folder) {
    for (std::size_t i = 0; i < plan.floors.size(); ++i) {
        if (plan.floors[i].folder == folder) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// "player/a/b.h" gives "player". A path without a slash gives an empty name, which matches no
// parsed floor because the plan's pattern requires at least one character.
std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

}  // namespace

FloorPlan ParseFloorPlan(std::string_view text) {
    FloorPlan plan;
    // After the slash must come whitespace or the end of the line: "kit/" alone passes with an
    // empty description, "kit/x" is refused.
    static const std::regex kLine(R"(^([a-z_][a-z0-9_]*)/(\s.*)?$)");
    static const std::regex kOnlySeen(R"(see only ([a-z0-9_]+)/([A-Za-z0-9_.]+))");
    int number = 0;
    for (const std::string_view raw : Lines(text)) {
        // Counted before blank and comment lines are skipped, so errors give the line's real
        // position in the file.
        ++number;
        const std::string line(TrimLeft(raw));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::smatch m;
        if (!std::regex_match(line, m, kLine)) {
            // An early return leaves the floors read so far, still top first, so the plan is
            // usable only when `error` is empty.
            plan.error = "line " + std::to_string(number) + ": expected '<folder>/  <description>'";
            return plan;
        }
        Floor floor{m[1].str(), {}};
        if (FloorOf(plan, floor.folder) != -1) {
            plan.error = "line " + std::to_string(number) + ": " + floor.folder + "/ is on two floors";
            return plan;
        }
        const std::string description = m[2].str();
        std::smatch only;
        if (std::regex_search(description, only, kOnlySeen)) {
            if (only[1].str() != floor.folder) {
                plan.error = "line " + std::to_string(number) + ": 'see only' must name a header of " +
                             floor.folder + "/";
                return plan;
            }
            floor.onlySeen = only[2].str();
        }
        plan.floors.push_back(floor);
    }
    if (plan.floors.empty()) {
        plan.error = "no floors";
    }
    // Written top first, kept bottom first.
    std::vector<Floor> bottomFirst(plan.floors.rbegin(), plan.floors.rend());
    // The index now rises with height: lines "app/" then "kit/" give kit 0 and app 1, the order
    // CheckIncludes relies on.
    plan.floors = bottomFirst;
    return plan;
}

std::vector<std::string> CheckIncludes(const FloorPlan& plan, std::string_view path, std::string_view text) {
    std::vector<std::string> problems;
    const std::string where = "src/" + std::string(path);
    const std::string_view ownFolder = FolderOf(path);
    const int own = FloorOf(plan, ownFolder);
    // Without an index of its own the file has nothing to compare with, so it gets one problem and
    // its includes are not examined.
    if (own == -1) {
        problems.push_back(where + ": folder '" + std::string(ownFolder) + "/' is on no floor");
        return problems;
    }
    // Only the quoted form matches; includes in angle brackets are passed over.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]*)")re");
    int number = 0;
    for (const std::string_view raw : Lines(text)) {
        ++number;
        const std::string line(raw);
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) {
            continue;
        }
        const std::string header = m[1].str();
        const std::string at = where + ":" + std::to_string(number) + ": includes \"" + header + "\": ";
        const std::string_view folder = FolderOf(header);
        const int target = FloorOf(plan, folder);
        // A bare "mesh.h" lands here too, even if it sits beside the including file, since it
        // names no folder.
        if (target == -1) {
            problems.push_back(at + "not a header of any floor (name it from src/, as \"<folder>/<file>\")");
        } else if (target > own) {
            problems.push_back(at + std::string(ownFolder) + "/ may not include from " + std::string(folder) +
                               "/, a floor above it");
        } else if (target < own && !plan.floors[target].onlySeen.empty() &&
                   header != std::string(folder) + "/" + plan.floors[target].onlySeen) {
            // Files of the same floor never get here, as target equals own. If kit/ exposes only
            // kit.h, "kit/mesh.h" is reported from app/ but not from within kit/.
            problems.push_back(at + std::string(ownFolder) + "/ sees only " + std::string(folder) + "/" +
                               plan.floors[target].onlySeen + " of the floor below");
        }
    }
    return problems;
}

std::vector<std::string> PictureFolders(std::string_view readme) {
    std::vector<std::string> folders;
    for (const std::string_view raw : Lines(readme)) {
        std::string_view line = TrimLeft(raw);
        if (line.substr(0, 4) != "src/") {
            continue;
        }
        line.remove_prefix(4);
        const std::size_t slash = line.find('/');
        // "src/main.cpp" has no second slash and "src//" no name, so both are skipped.
        if (slash != std::string_view::npos && slash > 0) {
            folders.emplace_back(line.substr(0, slash));
        }
    }
    return folders;
}
