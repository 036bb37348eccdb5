#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The file systems a takes folder lives on: the space left on one, and whether the removable
    drive a folder belongs to is plugged in. Removable drives are those the desktop mounts under
    /media/<user>/<name> or /run/media/<user>/<name>, or that the user mounts under /mnt/<name>;
    <name> is the drive's name. A drive counts as not plugged in when its mount point is missing
    or nothing is mounted there by /proc/self/mountinfo. Each call asks the system afresh; nothing
    throws. The mount table and the folder the mount points are looked for in are parameters so
    tests can point elsewhere. Any thread.
*/
namespace Volumes {

/** A removable drive's mount point and name, as a folder's path names them. */
struct Drive {
    std::filesystem::path mountPoint;
    std::string name;

    bool operator==(const Drive&) const = default;
};

/** The kernel's mount table of this process. */
std::filesystem::path mountTable();

/**
    Bytes an unprivileged user may still write on the file system holding `location` (statvfs:
    available blocks times the fragment size); nothing when it cannot be read.
*/
std::optional<std::int64_t> availableBytes(const std::filesystem::path& location);

/** The removable drive whose mount point holds `folder` (an absolute path); nothing for others. */
std::optional<Drive> removableDrive(const std::filesystem::path& folder);

/** Every mount point of a mount table in its order; nothing when the table cannot be read. */
std::optional<std::vector<std::filesystem::path>>
mountPoints(const std::filesystem::path& table = mountTable());

/**
    The name of the removable drive that holds `folder` when that drive is not plugged in; nothing
    for a plugged-in drive, a folder on no removable drive, or a mount table that cannot be read.
    The drive's mount point is looked for on disk inside `root`.
*/
std::optional<std::string> unmountedDrive(const std::filesystem::path& folder,
                                          const std::filesystem::path& table = mountTable(),
                                          const std::filesystem::path& root = "/");

} // namespace Volumes
} // namespace tolvane
