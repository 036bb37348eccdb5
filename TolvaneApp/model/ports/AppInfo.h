#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/** Facts about the running application itself. */
class AppInfo {
public:
    virtual ~AppInfo() = default;

    /** The version text ("1.4.2"); "dev" when the build carries none. */
    virtual std::string version() = 0;
    /** The build number text; "dev" when the build carries none. */
    virtual std::string build() = 0;
    /** Where the application runs from: its AppImage or its executable. */
    virtual std::filesystem::path bundlePath() = 0;
    /** The application's own identifier, as the audio system names it. */
    virtual std::string bundleID() = 0;
    /** The application icon as PNG; nothing when it cannot be made. */
    virtual std::optional<std::vector<std::uint8_t>> iconPNG() = 0;
};

} // namespace tolvane
