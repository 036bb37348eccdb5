/*
 * Reads size, modification time and birth time with one statx call that follows links, and clamps
 * each time to SystemTime. A field that the kernel leaves out of stx_mask stays absent, and a
 * failed call gives facts with both fields absent.
 */
#include "platform/files/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace tolvane {
namespace {

/** Saturates at the clock's range, which ends in 2262 with nanosecond ticks: a file may claim any date. */
SystemTime timeOf(const struct statx_timestamp& t) {
    using Ticks = SystemTime::duration;
    // One second below the clock's largest whole second, so that seconds plus up to 999,999,999 ns
    // still fit the tick type without overflow.
    constexpr auto most = std::chrono::duration_cast<std::chrono::seconds>(Ticks::max()).count() - 1;
    if (t.tv_sec > most)
        return SystemTime::max();
    if (t.tv_sec < -most)
        return SystemTime::min();
    return SystemTime(std::chrono::duration_cast<Ticks>(std::chrono::seconds(t.tv_sec) +
                                                        std::chrono::nanoseconds(t.tv_nsec)));
}

} // namespace

FileFacts FileFacts::of(const std::filesystem::path& path) noexcept {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME | STATX_SIZE,
                &info) != 0)
        return {};
    FileFacts facts;
    if (info.stx_mask & STATX_SIZE)
        facts.bytes = static_cast<std::int64_t>(info.stx_size);
    if (info.stx_mask & STATX_MTIME)
        facts.created = timeOf(info.stx_mtime);
    if (info.stx_mask & STATX_BTIME) {
        const auto born = timeOf(info.stx_btime);
        // The birth time alone fills created when no modification time came back; otherwise the
        // earlier of the two wins.
        facts.created = facts.created ? std::min(*facts.created, born) : born;
    }
    return facts;
}

} // namespace tolvane
