#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

/** The file system facts the checks before a take need. Any thread. */
class VolumeInfo {
public:
    /** Bytes free on a volume; each figure may be missing. */
    struct Capacity {
        std::optional<std::int64_t> importantUsage; ///< what the system would free up for the user's own data
        std::optional<std::int64_t> available;
    };

    virtual ~VolumeInfo() = default;

    /** The free space of the volume holding the location; nothing when it cannot be read. */
    virtual std::optional<Capacity> capacity(const std::filesystem::path& location) = 0;
    /** Whether anything exists at the path. */
    virtual bool exists(const std::filesystem::path& path) = 0;
    /**
        The name of the removable drive that should hold the folder when that drive is not plugged
        in; nothing when it is, or when the folder lies on no removable drive.
    */
    virtual std::optional<std::string> missingVolume(const std::filesystem::path& folder) = 0;
};

} // namespace tolvane
