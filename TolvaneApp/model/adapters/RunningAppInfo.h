#pragma once

#include "model/ports/AppInfo.h"

#include <string>

namespace tolvane {

/**
    The running application as the build and the process know it: the version and build number
    the build system stamped in ("dev" for a build that was given none), the AppImage the program
    runs from ($APPIMAGE) or else its own executable, the executable's name as the sound server
    lists the process, and the built-in icon. Any thread.
*/
class RunningAppInfo final : public AppInfo {
public:
    std::string version() override;
    std::string build() override;
    std::filesystem::path bundlePath() override;
    std::string bundleID() override;
    std::optional<std::vector<std::uint8_t>> iconPNG() override;

    /** The stamped text, or "dev" when it is empty. */
    static std::string stamped(const char* text);
};

} // namespace tolvane
