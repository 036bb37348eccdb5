/*
 * Answers the app's identity from compile-time stamps, the process's executable link and the
 * built-in icon.
 */
#include "model/adapters/RunningAppInfo.h"

#include "model/ApplicationIcon.h"

#include <cstdlib>
#include <system_error>

#ifndef TOLVANE_VERSION
// An unstamped build gets empty text here, which stamped turns into "dev".
#define TOLVANE_VERSION ""
#endif
#ifndef TOLVANE_BUILD
#define TOLVANE_BUILD ""
#endif

namespace tolvane {
namespace {

// Reads the /proc/self/exe link; on any error it gives an empty path instead of throwing.
std::filesystem::path executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

} // namespace

std::string RunningAppInfo::stamped(const char* text) {
    return text != nullptr && *text != 0 ? std::string(text) : std::string("dev");
}

std::string RunningAppInfo::version() {
    return stamped(TOLVANE_VERSION);
}

std::string RunningAppInfo::build() {
    return stamped(TOLVANE_BUILD);
}

std::filesystem::path RunningAppInfo::bundlePath() {
    // Only an absolute $APPIMAGE is taken; an empty or relative one falls back to the executable.
    if (const char* image = std::getenv("APPIMAGE"); image != nullptr && *image == '/')
        return image;
    return executable();
}

// Empty when the executable link cannot be read.
std::string RunningAppInfo::bundleID() {
    return executable().filename().string();
}

// An empty built-in icon becomes nullopt rather than empty bytes.
std::optional<std::vector<std::uint8_t>> RunningAppInfo::iconPNG() {
    const auto& png = ApplicationIcon::png();
    if (png.empty())
        return std::nullopt;
    return png;
}

} // namespace tolvane
