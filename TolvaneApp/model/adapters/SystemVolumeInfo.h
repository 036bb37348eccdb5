#pragma once

#include "model/ports/VolumeInfo.h"

namespace tolvane {

/**
    The machine's file systems through the core's Volumes: the space an unprivileged user may
    still write (Linux has no purgeable space, so only `available` is given), and the removable
    drives under /media, /run/media and /mnt that are not plugged in.
*/
class SystemVolumeInfo final : public VolumeInfo {
public:
    std::optional<Capacity> capacity(const std::filesystem::path& location) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<std::string> missingVolume(const std::filesystem::path& folder) override;
};

} // namespace tolvane
