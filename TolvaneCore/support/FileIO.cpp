#include "support/FileIO.h"

#include "support/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolvane::FileIO {
namespace {

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

/** Removes the temporary file unless the rename has claimed it; its descriptor closes with it. */
struct TemporaryFile {
    std::string path;
    UniqueFd fd;
    bool claimed = false;

    ~TemporaryFile() {
        fd.reset();
        if (!claimed && !path.empty())
            ::unlink(path.c_str());
    }
};

void writeAll(int fd, std::string_view contents, const std::string& path) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno, "cannot write " + path);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

/** Reads `fd` to its end; nothing when reading fails or yields more than `maxBytes`. */
std::optional<std::string> readOpened(const UniqueFd& fd, std::size_t maxBytes) {
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || static_cast<std::size_t>(n) > maxBytes - contents.size())
            return std::nullopt;
        if (n == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

} // namespace

void writeAtomically(const std::filesystem::path& path, std::string_view contents, Durability durability) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();

    TemporaryFile temp;
    temp.fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!temp.fd)
        throwErrno(errno, "cannot create a temporary file beside " + path.string());
    temp.path = pattern;

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    if (::fchmod(temp.fd.get(), mode) != 0)
        throwErrno(errno, "cannot set the permissions of " + temp.path);

    writeAll(temp.fd.get(), contents, temp.path);
    const bool flushed = durability == Durability::flushed;
    if (flushed && ::fsync(temp.fd.get()) != 0)
        throwErrno(errno, "cannot flush " + temp.path);
    // A close that fails can mean lost data (NFS reports write errors there): check it, once.
    if (::close(temp.fd.release()) != 0)
        throwErrno(errno, "cannot close " + temp.path);

    if (!flushed && exists && S_ISREG(existing.st_mode) &&
        ::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        // The temporary name now holds the old file, which the destructor removes. Unlike a rename
        // over it, the exchange does not make ext4 write the new file out at once: a state file
        // rewritten all through a take would cost a disk write each time.
        return;
    }
    // No file to exchange with yet, or a file system that cannot exchange.
    if (::rename(temp.path.c_str(), path.c_str()) != 0)
        throwErrno(errno, "cannot replace " + path.string());
    temp.claimed = true;

    if (flushed)
        syncFolderOf(path);
}

void syncFolderOf(const std::filesystem::path& path) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
}

std::optional<std::string> readAll(const std::filesystem::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    return readOpened(fd, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a pipe that nobody writes to would wait for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return std::nullopt;
    return readOpened(fd, maxBytes);
}

std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view suffix) {
    const std::string base = path.string() + std::string(suffix);
    for (int n = 1;; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        try {
            moveWithoutReplacing(path, target);
            return target;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists)
                throw;
        }
    }
}

void moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL)
        throwErrno(errno, "cannot move " + from.string() + " to " + to.string());
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0)
        throwErrno(EEXIST, "cannot move " + from.string() + " to " + to.string());
    if (::rename(from.c_str(), to.c_str()) != 0)
        throwErrno(errno, "cannot move " + from.string() + " to " + to.string());
}

} // namespace tolvane::FileIO
