#pragma once

// The floors of src/: which folder may include which. Each folder is one
// floor; a file may include from its own folder and from the floors below,
// and a floor may expose only one header to the floors above it.

#include <string>
#include <string_view>
#include <vector>

struct Floor {
    std::string folder;  // "player", without the slash
    // The one header the floors above may include ("kit.h"); empty: any.
    std::string onlySeen;
};

struct FloorPlan {
    std::vector<Floor> floors;  // bottom first
    // Empty when the text parsed; else one line naming the problem.
    std::string error;
};

// Lines of `<folder>/  <description>`, top floor first; "#" starts a
// comment line. A description containing "see only <folder>/<header>"
// limits what the floors above may include from that floor.
FloorPlan ParseFloorPlan(std::string_view text);

// Every include of one source file that breaks the plan, one line each:
// "src/<path>:<line>: ...", naming both floors. `path` is relative to src/.
std::vector<std::string> CheckIncludes(const FloorPlan& plan, std::string_view path, std::string_view text);

// The folders of the README's picture, in the order drawn: every line that
// begins, after indentation, with "src/<folder>/".
std::vector<std::string> PictureFolders(std::string_view readme);
