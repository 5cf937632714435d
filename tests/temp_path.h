#pragma once

// A path in the system's temporary folder that no other test process uses:
// two suites may run at once on one machine (a plain and a sanitized tree,
// two checkouts), and a name of the test's alone would be shared.

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::filesystem::path TestTempPath(const std::string& name) {
#if defined(_WIN32)
    const int process = _getpid();
#else
    const int process = static_cast<int>(getpid());
#endif
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(process));
}
