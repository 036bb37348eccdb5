/*
 * Builds one private temporary tree per test process and points HOME, the XDG folders and TMPDIR
 * into it. It unsets the sound, display, bus and program variables, and hands out unique
 * subfolders of the tree's tmp folder. The shared root ties the calls together: isolateEnvironment
 * must run before freshFolder, and removeIsolatedEnvironment deletes the whole tree, doing nothing
 * if setup never ran.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>

namespace tolvane::test {
namespace {

std::filesystem::path root;

} // namespace

void isolateEnvironment() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern then holds the created folder's
    // path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create the test folder");
    root = pattern;
    const auto make = [](const char* variable, const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        // owner_all replaces all permission bits, leaving read, write and execute for the owner
        // only.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(variable, path.c_str(), 1);
    };
    make("HOME", root / "home");
    make("XDG_DATA_HOME", root / "home/.local/share");
    make("XDG_CONFIG_HOME", root / "home/.config");
    make("XDG_CACHE_HOME", root / "home/.cache");
    make("XDG_STATE_HOME", root / "home/.local/state");
    make("XDG_RUNTIME_DIR", root / "runtime");
    make("TMPDIR", root / "tmp");
    for (const char* variable :
         {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "TOLVANE_TRACE", "TOLVANE_DEMO", "TOLVANE_SIM_AUDIO",
          "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(variable);
}

void removeIsolatedEnvironment() {
    if (root.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path freshFolder(const std::string& hint) {
    std::string pattern = (root / "tmp" / (hint + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a test folder");
    return pattern;
}

std::filesystem::path sourceDir() {
    return TOLVANE_SOURCE_DIR;
}
std::filesystem::path binaryDir() {
    return TOLVANE_BINARY_DIR;
}

} // namespace tolvane::test
