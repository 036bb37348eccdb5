#include "model/adapters/SystemTraceSink.h"

#include "recorder/TolvanePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace tolvane {
namespace {

int openForAppending(const std::filesystem::path& file) {
    int fd;
    do
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void SystemTraceSink::systemLog(std::string_view text) {
    const std::string message(text);
    ::syslog(LOG_NOTICE, "%s", message.c_str());
}

void SystemTraceSink::append(std::string_view line) {
    const auto file = file_.empty() ? TolvanePaths::traceLog() : file_;
    int fd = openForAppending(file);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        fd = openForAppending(file);
    }
    if (fd < 0)
        return;
    ssize_t written;
    do
        written = ::write(fd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    ::close(fd);
}

} // namespace tolvane
