/*
 * Pins down where settings and data are stored outside Windows, by changing the process's
 * environment variables and asking for both folders. The variables and the storage root are global
 * to the process, so each test first creates an Environment, whose destructor undoes the changes
 * whatever the test found.
 */
#include "persist/paths.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

#if !defined(_WIN32)
// Sets the variables for one test and puts the old values back after.
class Environment {
public:
    Environment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copied into a string, since a later setenv or unsetenv may invalidate the pointer
            // getenv returned.
            saved_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~Environment() {
        // A variable that was unset is unset again, not left as an empty one.
        for (std::size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], saved_[i]);
        SetStorageRoot("");
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The 1 asks setenv to replace an existing value; with 0 it would keep the old one.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // saved_ holds one entry per name in this same order; the destructor pairs them by index.
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(StoragePaths, FollowTheXdgRules) {
    using V = std::optional<std::string>;
    struct Case {
        const char* name;
        V home, configHome, dataHome;
        std::string config, data;
    };
    const std::vector<Case> cases = {
        {"home only", "/home/p", {}, {}, "/home/p/.config/shooting3d", "/home/p/.local/share/shooting3d"},
        {"xdg absolute", "/home/p", "/cfg", "/dat", "/cfg/shooting3d", "/dat/shooting3d"},
        {"xdg relative is ignored", "/home/p", "cfg", "./dat", "/home/p/.config/shooting3d",
         "/home/p/.local/share/shooting3d"},
        {"xdg empty is ignored", "/home/p", "", "", "/home/p/.config/shooting3d", "/home/p/.local/share/shooting3d"},
        {"xdg without home", {}, "/cfg", "/dat", "/cfg/shooting3d", "/dat/shooting3d"},
        // Nowhere at all: the kit's folder, which SDL cannot place either.
        {"nothing", {}, {}, {}, "", ""},
    };
    // Must come before the first Set, or it would save the test's values as the old ones.
    const Environment restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::Set("HOME", c.home);
        Environment::Set("XDG_CONFIG_HOME", c.configHome);
        Environment::Set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(ConfigDir(), c.config);
        EXPECT_EQ(DataDir(), c.data);
    }
}

TEST(StoragePaths, TheRootOverridesBothUntilCleared) {
    const Environment restore;
    Environment::Set("HOME", "/home/p");
    Environment::Set("XDG_CONFIG_HOME", "/cfg");
    SetStorageRoot("/tmp/somewhere");
    EXPECT_EQ(ConfigDir(), "/tmp/somewhere");
    EXPECT_EQ(DataDir(), "/tmp/somewhere");
    SetStorageRoot("");
    EXPECT_EQ(ConfigDir(), "/cfg/shooting3d");
    EXPECT_EQ(DataDir(), "/home/p/.local/share/shooting3d");
}
#endif

}  // namespace
