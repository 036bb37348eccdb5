#include "platform/files/XdgFolders.h"

#include "support/FileIO.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace tolvane {
namespace {

// xdg-user-dirs-update writes a few hundred bytes; anything far larger is not that file.
constexpr std::size_t largestUserDirs = 64 * 1024;

std::optional<std::filesystem::path> absoluteVariable(const char* variable) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return std::filesystem::path(value);
    return std::nullopt;
}

/**
    XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs, where only "$HOME/…" and absolute paths count.
    Read at every start, before the window: a pipe or a device there must not hold it up.
*/
std::optional<std::filesystem::path> userDirsMusic() {
    const auto text = FileIO::readSmallFile(XdgFolders::configHome() / "user-dirs.dirs", largestUserDirs);
    if (!text)
        return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    const std::string key = "XDG_MUSIC_DIR=\"";
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            return XdgFolders::home() / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path XdgFolders::home() {
    const char* value = std::getenv("HOME");
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path("/");
}

std::filesystem::path XdgFolders::dataHome() {
    return absoluteVariable("XDG_DATA_HOME").value_or(home() / ".local/share");
}

std::filesystem::path XdgFolders::configHome() {
    return absoluteVariable("XDG_CONFIG_HOME").value_or(home() / ".config");
}

std::filesystem::path XdgFolders::cacheHome() {
    return absoluteVariable("XDG_CACHE_HOME").value_or(home() / ".cache");
}

std::filesystem::path XdgFolders::music() {
    return userDirsMusic().value_or(home() / "Music");
}

std::filesystem::path XdgFolders::applicationSupport() {
    return dataHome() / "Tolvane";
}

} // namespace tolvane
