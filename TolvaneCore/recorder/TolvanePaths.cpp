/*
 * Resolves the shared folders from the XDG locations and builds take file names from the local
 * wall-clock time. When a name is taken, a counter is added before the extension.
 */
#include "recorder/TolvanePaths.h"

#include "platform/files/XdgFolders.h"
#include "support/LocalTime.h"

#include <cstdio>

namespace tolvane {

std::filesystem::path TolvanePaths::support() {
    return XdgFolders::applicationSupport();
}

std::filesystem::path TolvanePaths::musicFolder() {
    return XdgFolders::music();
}

std::filesystem::path TolvanePaths::takes() {
    return musicFolder() / "Tolvane";
}

std::string TolvanePaths::takeFileName(TakeFormat format, SystemTime now) {
    return takeFileName(format, LocalTime::components(now));
}

std::string TolvanePaths::takeFileName(TakeFormat format, const DateComponents& start) {
    char stamp[96];
    // Every field but the year is padded to two digits, so names of one year sort by time; the dot
    // ends the stem and the format's text follows.
    std::snprintf(stamp, sizeof stamp, "mix-%d-%02d-%02d_%02d-%02d-%02d.", start.year, start.month, start.day,
                  start.hour, start.minute, start.second);
    return stamp + std::string(toString(format));
}

std::filesystem::path TolvanePaths::newTakeURL(TakeFormat format, SystemTime now,
                                               const std::filesystem::path& folder) {
    const std::string name = takeFileName(format, now);
    auto candidate = folder / name;
    const auto stem = std::filesystem::path(name).stem().string();
    const auto extension = std::filesystem::path(name).extension().string();
    std::error_code error;
    // Any entry counts, a dangling link too: the take file is created only where nothing is.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, error)); ++n)
        candidate = folder / (stem + "-" + std::to_string(n) + extension);
    return candidate;
}

} // namespace tolvane
