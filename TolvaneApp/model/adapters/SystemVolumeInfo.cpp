/*
 * Reports volume facts through the core's Volumes. Capacity leaves its first field empty and fills
 * only the available bytes.
 */
#include "model/adapters/SystemVolumeInfo.h"

#include "platform/files/Volumes.h"

namespace tolvane {

std::optional<VolumeInfo::Capacity> SystemVolumeInfo::capacity(const std::filesystem::path& location) {
    const auto available = Volumes::availableBytes(location);
    if (!available)
        return std::nullopt;
    return Capacity{std::nullopt, *available};
}

bool SystemVolumeInfo::exists(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports an unreadable path as absent rather than throwing.
    return std::filesystem::exists(path, error);
}

std::optional<std::string> SystemVolumeInfo::missingVolume(const std::filesystem::path& folder) {
    return Volumes::unmountedDrive(folder);
}

} // namespace tolvane
