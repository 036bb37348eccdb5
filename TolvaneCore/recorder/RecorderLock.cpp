#include "recorder/RecorderLock.h"

#include "support/FileIO.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>

namespace tolvane {
namespace {

// A table of a few thousand locks is some hundred kilobytes; the cap only guards the read.
constexpr std::size_t largestLockTable = 16 << 20;

/** The open lock file and whether another descriptor holds its lock. */
struct Probe {
    UniqueFd descriptor;
    bool heldElsewhere = false;
};

Probe probe(const std::filesystem::path& file) {
    std::error_code ignored; // the open below decides
    std::filesystem::create_directories(file.parent_path(), ignored);
    Probe result;
    result.descriptor.reset(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!result.descriptor)
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    struct stat info {};
    if (::fstat(result.descriptor.get(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("cannot use " + file.string() + " as the recorder's lock: it is not a file");
    if (::flock(result.descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            throw std::system_error(errno, std::generic_category(), "cannot lock " + file.string());
        result.heldElsewhere = true;
    }
    return result;
}

std::string_view nextField(std::string_view& line) {
    const auto begin = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(begin);
    const auto end = std::min(line.find(' '), line.size());
    const auto field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

/**
    Whether /proc/locks lists a whole-file lock by `pid` on the inode `inode`. Its lines read
    "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1093 0 EOF"; a waiter's have "->" after the number. The
    device is not compared: on btrfs a file's stat() names its subvolume, the table the file system.
*/
bool lockTableNames(std::int32_t pid, ino_t inode) {
    const auto table = FileIO::readSmallFile("/proc/locks", largestLockTable);
    if (!table)
        return false;
    std::string_view rest = *table;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        nextField(line); // the entry's number
        if (nextField(line) != "FLOCK")
            continue;
        nextField(line); // ADVISORY
        nextField(line); // READ or WRITE
        const auto holder = nextField(line);
        const auto where = nextField(line);
        std::int32_t holderPid = 0;
        if (std::from_chars(holder.data(), holder.data() + holder.size(), holderPid).ec != std::errc() ||
            holderPid != pid)
            continue;
        const auto colon = where.rfind(':');
        std::uint64_t number = 0;
        if (colon != std::string_view::npos &&
            std::from_chars(where.data() + colon + 1, where.data() + where.size(), number).ec ==
                std::errc() &&
            number == inode)
            return true;
    }
    return false;
}

} // namespace

std::optional<RecorderLock> RecorderLock::take(const std::filesystem::path& file) {
    Probe result = probe(file);
    if (result.heldElsewhere)
        return std::nullopt;
    return RecorderLock(std::move(result.descriptor));
}

bool RecorderLock::isHeld(const std::filesystem::path& file) {
    return probe(file).heldElsewhere;
}

bool RecorderLock::isHeldBy(const std::filesystem::path& file, std::int32_t pid) noexcept {
    try {
        const Probe result = probe(file);
        struct stat info {};
        return result.heldElsewhere && pid > 0 && ::fstat(result.descriptor.get(), &info) == 0 &&
               lockTableNames(pid, info.st_ino);
    } catch (const std::exception&) {
        return false;
    }
}

RecorderLock::~RecorderLock() {
    unlock();
}

RecorderLock& RecorderLock::operator=(RecorderLock&& other) noexcept {
    if (this != &other) {
        unlock();
        descriptor_ = std::move(other.descriptor_);
    }
    return *this;
}

void RecorderLock::unlock() noexcept {
    if (descriptor_)
        ::flock(descriptor_.get(), LOCK_UN);
    descriptor_.reset();
}

} // namespace tolvane
