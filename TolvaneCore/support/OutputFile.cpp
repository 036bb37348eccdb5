#include "support/OutputFile.h"

#include "support/ErrnoText.h"
#include "support/SystemRandom.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

/** Why nothing may be written at `place`; none when nothing, a file or a link is there. */
std::optional<std::string> refusal(const std::filesystem::path& place) {
    struct stat facts {};
    if (::lstat(place.c_str(), &facts) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(errnoText(errno));
    if (S_ISREG(facts.st_mode) || S_ISLNK(facts.st_mode))
        return std::nullopt;
    return S_ISDIR(facts.st_mode) ? errnoText(EISDIR) : "it is not a regular file";
}

/** A hidden name beside `place` that nobody can guess ahead. */
std::filesystem::path beside(const std::filesystem::path& place, SystemRandom& random) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const auto folder = place.has_parent_path() ? place.parent_path() : std::filesystem::path(".");
    return folder / ("." + place.filename().string() + "." + suffix);
}

} // namespace

OutputFile::OutputFile(std::filesystem::path place) : place_(std::move(place)) {
    if (const auto why = refusal(place_))
        throw Error(*why);
    SystemRandom random;
    int error = EEXIST;
    // Made exclusively and never through a link, so the new file is this process's alone.
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        auto candidate = beside(place_, random);
        fd_.reset(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd_) {
            temporary_ = std::move(candidate);
            return;
        }
        error = errno;
    }
    throw Error(errnoText(error));
}

OutputFile::~OutputFile() {
    fd_.reset();
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void OutputFile::commit() {
    // A close that fails can mean lost data (NFS reports write errors there).
    if (fd_ && ::close(fd_.release()) != 0)
        throw Error(errnoText(errno));
    if (::rename(temporary_.c_str(), place_.c_str()) != 0)
        throw Error(errnoText(errno));
    committed_ = true;
}

void OutputFile::write(const std::filesystem::path& place, std::string_view contents) {
    OutputFile file(place);
    while (!contents.empty()) {
        const ssize_t n = ::write(file.descriptor(), contents.data(), contents.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(errnoText(errno));
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    file.commit();
}

} // namespace tolvane
