// check_floors: fails when an #include under src/ runs up the house.
//   check_floors FLOORS_FILE SRC_DIR [--readme README]
// Prints one line per offending include and exits 1; with --readme, also
// fails when the README's picture of the floors differs from the plan.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/check_floors/floors.h"

namespace {

// `text` is replaced whole on success and left alone when the file can't be opened. Binary mode
// keeps any '\r', which the line splitter strips.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[3] is read only once argc is known to be 5.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--readme")) {
        std::cerr << "usage: check_floors FLOORS_FILE SRC_DIR [--readme README]\n";
        // Exit code 2 means the check could not be carried out, through bad usage, an unreadable
        // file or a faulty plan; 1 means it ran and found problems.
        return 2;
    }
    std::string text;
    if (!ReadFile(argv[1], text)) {
        std::cerr << "check_floors: cannot read " << argv[1] << "\n";
        return 2;
    }
    const FloorPlan plan = ParseFloorPlan(text);
    if (!plan.error.empty()) {
        std::cerr << argv[1] << ": " << plan.error << "\n";
        return 2;
    }

    const std::filesystem::path root = argv[2];
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
            sources.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified; sorting keeps the report the same from run to run.
    std::sort(sources.begin(), sources.end());

    int problems = 0;
    for (const auto& path : sources) {
        if (!ReadFile(path, text)) {
            std::cerr << "check_floors: cannot read " << path.string() << "\n";
            return 2;
        }
        // The folder must come first and be followed by '/': with root "src", "src/app/replays.h"
        // becomes "app/replays.h", and generic_string gives forward slashes on every platform.
        for (const std::string& problem : CheckIncludes(plan, path.lexically_relative(root).generic_string(), text)) {
            std::cout << problem << "\n";
            ++problems;
        }
    }

    if (argc == 5) {
        if (!ReadFile(argv[4], text)) {
            std::cerr << "check_floors: cannot read " << argv[4] << "\n";
            return 2;
        }
        std::vector<std::string> planned;
        // The plan is held bottom first but the picture is drawn top first, so the names are
        // gathered in reverse.
        for (auto it = plan.floors.rbegin(); it != plan.floors.rend(); ++it) {
            planned.push_back(it->folder);
        }
        // Names, order and number must all agree; a folder drawn twice also differs. However many
        // lines are off, it counts as one problem.
        if (PictureFolders(text) != planned) {
            std::cout << argv[4] << ": the picture of the floors differs from " << argv[1]
                      << " (it must list src/<folder>/ lines, top first, in the same order)\n";
            ++problems;
        }
    }

    if (problems > 0) {
        std::cout << problems << " problem(s); the floors, top first, are in " << argv[1] << "\n";
        return 1;
    }
    std::cout << sources.size() << " files, every include runs down\n";
    return 0;
}
