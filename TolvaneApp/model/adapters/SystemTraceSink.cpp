#include "model/adapters/SystemTraceSink.h"

#include "recorder/TolvanePaths.h"
#include "support/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace tolvane {
namespace {

/**
    As the other support files are opened: never through a link, and never waiting on a pipe, which
    would hold up the main thread until something read it.
*/
UniqueFd openForAppending(const std::filesystem::path& file) {
    int fd;
    do
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

bool isPlainFile(const UniqueFd& fd) {
    struct stat info {};
    return ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void SystemTraceSink::systemLog(std::string_view text) {
    const std::string message(text);
    ::syslog(LOG_NOTICE, "%s", message.c_str());
}

void SystemTraceSink::append(std::string_view line) {
    const auto file = file_.empty() ? TolvanePaths::traceLog() : file_;
    UniqueFd fd = openForAppending(file);
    if (!fd && errno == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        fd = openForAppending(file);
    }
    // A pipe with a reader opens all the same; the trace goes only into a file.
    if (!fd || !isPlainFile(fd))
        return;
    ssize_t written;
    do
        written = ::write(fd.get(), line.data(), line.size());
    while (written < 0 && errno == EINTR);
}

} // namespace tolvane
