/*
 * Sets only the modification time of a file with utimensat, following symbolic links and keeping
 * the nanoseconds.
 */
#include "platform/files/FileDates.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace tolvane::FileDates {

void setModified(const std::filesystem::path& path, SystemTime date) {
    // floor keeps the nanosecond part non-negative, as timespec requires: -1.5 s becomes -2 s plus
    // 500,000,000 ns.
    const auto whole = std::chrono::floor<std::chrono::seconds>(date);
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(whole.time_since_epoch().count()),
         static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(date - whole).count())},
    };
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot date " + path.string());
}

} // namespace tolvane::FileDates
