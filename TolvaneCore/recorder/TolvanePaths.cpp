#include "recorder/TolvanePaths.h"

#include "support/FileIO.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace tolvane {
namespace {

std::filesystem::path home() {
    const char* value = std::getenv("HOME");
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path("/");
}

/** An XDG base folder variable; relative values are invalid and ignored, as the XDG rules say. */
std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    return fallback;
}

/** XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs, where only "$HOME/…" and absolute paths count. */
std::optional<std::filesystem::path> userDirsMusic() {
    const auto config = xdgFolder("XDG_CONFIG_HOME", home() / ".config");
    const auto text = FileIO::readAll(config / "user-dirs.dirs");
    if (!text)
        return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            return home() / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path TolvanePaths::support() {
    return xdgFolder("XDG_DATA_HOME", home() / ".local/share") / "Tolvane";
}

std::filesystem::path TolvanePaths::musicFolder() {
    return userDirsMusic().value_or(home() / "Music");
}

std::filesystem::path TolvanePaths::takes() {
    return musicFolder() / "Tolvane";
}

std::string TolvanePaths::takeFileName(TakeFormat format, SystemTime now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "mix-%d-%02d-%02d_%02d-%02d-%02d.", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp + std::string(toString(format));
}

std::filesystem::path TolvanePaths::newTakeURL(TakeFormat format, SystemTime now) {
    const auto folder = takes();
    const std::string name = takeFileName(format, now);
    auto candidate = folder / name;
    const auto stem = std::filesystem::path(name).stem().string();
    const auto extension = std::filesystem::path(name).extension().string();
    std::error_code error;
    for (int n = 2; std::filesystem::exists(candidate, error); ++n)
        candidate = folder / (stem + "-" + std::to_string(n) + extension);
    return candidate;
}

} // namespace tolvane
