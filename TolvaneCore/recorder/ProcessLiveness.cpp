#include "recorder/ProcessLiveness.h"

#include "capture/CaptureError.h"
#include "support/ErrnoText.h"
#include "support/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tolvane {
namespace {

/**
    The state letter and start time in clock ticks of /proc/<pid>/stat. The command name in the
    second field is in parentheses and may itself hold blanks and parentheses, so the fields are
    counted from the last closing parenthesis.
*/
struct ProcStat {
    char state = '?';
    std::uint64_t startTicks = 0;
};

std::optional<ProcStat> procStat(std::int32_t pid) {
    const auto text = FileIO::readAll("/proc/" + std::to_string(pid) + "/stat");
    if (!text)
        return std::nullopt;
    const auto close = text->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // After ") " come field 3 (the state) onwards; the start time is field 22.
    std::string_view rest(*text);
    rest.remove_prefix(close + 1);
    ProcStat result;
    for (int field = 3; field <= 22; ++field) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(begin);
        const auto end = std::min(rest.find(' '), rest.size());
        const std::string_view value = rest.substr(0, end);
        if (field == 3)
            result.state = value.front();
        if (field == 22 &&
            std::from_chars(value.data(), value.data() + value.size(), result.startTicks).ec != std::errc())
            return std::nullopt;
        rest.remove_prefix(end);
    }
    return result;
}

} // namespace

bool ProcessLiveness::exists(std::int32_t pid) {
    if (pid < 1)
        return false;
    const int result = ::kill(pid, 0);
    return exists(result, result == 0 ? 0 : errno);
}

bool ProcessLiveness::exists(int killResult, int error) {
    return killResult == 0 || error != ESRCH;
}

std::optional<std::int64_t> ProcessLiveness::bootTime() {
    const auto stat = FileIO::readAll("/proc/stat");
    if (!stat)
        return std::nullopt;
    constexpr std::string_view key = "btime ";
    std::string_view text = *stat;
    while (!text.starts_with(key)) {
        const auto next = text.find('\n');
        if (next == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(next + 1);
    }
    text.remove_prefix(key.size());
    std::int64_t seconds = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), seconds).ec != std::errc())
        return std::nullopt;
    return seconds;
}

std::optional<double> ProcessLiveness::startTime(std::int32_t pid) {
    const auto boot = bootTime();
    return boot ? startTime(pid, *boot) : std::nullopt;
}

std::optional<double> ProcessLiveness::startTime(std::int32_t pid, std::int64_t bootTime) {
    if (pid < 1)
        return std::nullopt;
    const auto stat = procStat(pid);
    // A zombie has ended; a pid in state X is on its way out of the table.
    if (!stat || stat->state == 'Z' || stat->state == 'X')
        return std::nullopt;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return std::nullopt;
    return static_cast<double>(bootTime) +
           static_cast<double>(stat->startTicks) / static_cast<double>(ticksPerSecond);
}

void ProcessLiveness::signal(std::int32_t pid, int signal) {
    if (pid < 2)
        throw CaptureError("refusing to signal pid " + std::to_string(pid));
    if (::kill(pid, signal) != 0) {
        const int error = errno;
        throw CaptureError("cannot signal the recorder (pid " + std::to_string(pid) +
                           "): " + errnoText(error));
    }
}

} // namespace tolvane
