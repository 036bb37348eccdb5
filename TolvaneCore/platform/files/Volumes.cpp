/*
 * Answers questions about the file systems under a takes folder, asking the system afresh on each
 * call: statvfs for free space, and for removable drives a purely lexical match of the folder's
 * path against /media, /run/media and /mnt. unmountedDrive chains these steps in order:
 * removableDrive, a check that the mount point exists as a folder under root, then mountPoints.
 * mountPoints splits the table into lines, takes each line's fifth field and undoes its octal
 * escapes.
 */
#include "platform/files/Volumes.h"

#include "support/FileIO.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace tolvane::Volumes {
namespace {

/** A mount point as the mount table writes it: space, tab, line feed and backslash as octal escapes. */
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // i + 3 < size makes sure three characters follow the backslash. A backslash without three
        // octal digits after it is kept as it is; for example "a\040b" gives 0*64 + 4*8 + 0 = 32,
        // a space, so "a b".
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

/** The fifth space-separated field of a mount table line; nothing for a line that has none. */
std::optional<std::string_view> mountPointField(std::string_view line) {
    std::size_t start = 0;
    // Skips four spaces. In /proc/self/mountinfo the fifth field is the mount point, after the
    // mount ID, the parent ID, major:minor and the root.
    for (int field = 0; field < 4; ++field) {
        const std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos)
            return std::nullopt;
        start = space + 1;
    }
    const std::size_t end = line.find(' ', start);
    const auto field = line.substr(start, end == std::string_view::npos ? line.size() - start : end - start);
    if (field.empty())
        return std::nullopt;
    return field;
}

} // namespace

std::filesystem::path mountTable() {
    return "/proc/self/mountinfo";
}

std::optional<std::int64_t> availableBytes(const std::filesystem::path& location) {
    struct statvfs info {};
    if (::statvfs(location.c_str(), &info) != 0)
        return std::nullopt;
    // The product is formed in unsigned long long. The division test caps it at the int64 maximum
    // instead of letting it overflow, and a zero fragment size gives 0.
    const auto blockSize = static_cast<unsigned long long>(info.f_frsize);
    const auto blocks = static_cast<unsigned long long>(info.f_bavail);
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > largest / blockSize)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * blockSize);
}

std::optional<Drive> removableDrive(const std::filesystem::path& folder) {
    std::vector<std::string> parts;
    // lexically_normal folds "." and ".." without touching the disk; a relative folder has no root
    // directory and gives nothing.
    const auto normal = folder.lexically_normal();
    if (!normal.has_root_directory())
        return std::nullopt;
    for (const auto& part : normal.relative_path())
        if (!part.empty())
            parts.push_back(part.string());
    // The leading folders of each place drives are mounted, then how many folders name the drive.
    struct Place {
        std::vector<std::string> prefix;
        std::size_t depth; ///< folders after the prefix up to the mount point: <user>/<name> or <name>
    };
    // For example, /media/user/USB/Takes gives the parts media, user, USB and Takes. The length is
    // 1 + 2 = 3, so the mount point is /media/user/USB and the name is USB.
    const std::array<Place, 3> places{{{{"media"}, 2}, {{"run", "media"}, 2}, {{"mnt"}, 1}}};
    for (const auto& place : places) {
        const std::size_t length = place.prefix.size() + place.depth;
        if (parts.size() < length || !std::equal(place.prefix.begin(), place.prefix.end(), parts.begin()))
            continue;
        std::filesystem::path mountPoint = "/";
        for (std::size_t i = 0; i < length; ++i)
            mountPoint /= parts[i];
        return Drive{mountPoint, parts[length - 1]};
    }
    return std::nullopt;
}

std::optional<std::vector<std::filesystem::path>> mountPoints(const std::filesystem::path& table) {
    const auto text = FileIO::readAll(table);
    if (!text)
        return std::nullopt;
    std::vector<std::filesystem::path> points;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line feed is still read; an empty or short line has no fifth field
        // and is dropped.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (const auto field = mountPointField(line))
            points.emplace_back(unescaped(*field));
    }
    return points;
}

std::optional<std::string> unmountedDrive(const std::filesystem::path& folder,
                                          const std::filesystem::path& table,
                                          const std::filesystem::path& root) {
    const auto drive = removableDrive(folder);
    if (!drive)
        return std::nullopt;
    std::error_code error;
    // A mount point that is missing on disk counts as unplugged without reading the table. The
    // error_code overload keeps is_directory from throwing, and joining the relative path onto
    // root lets tests use another tree.
    if (!std::filesystem::is_directory(root / drive->mountPoint.relative_path(), error))
        return drive->name;
    const auto points = mountPoints(table);
    // Without the table nothing says the drive is gone; blocking every take on a guess would be worse.
    if (!points)
        return std::nullopt;
    // Exact path equality, so the unescaped table entry must match the lexically built mount
    // point.
    if (std::find(points->begin(), points->end(), drive->mountPoint) != points->end())
        return std::nullopt;
    return drive->name;
}

} // namespace tolvane::Volumes
