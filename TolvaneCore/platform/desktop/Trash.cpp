#include "platform/desktop/Trash.h"

#include "platform/files/XdgFolders.h"
#include "support/ErrnoText.h"
#include "support/FileIO.h"
#include "support/LocalTime.h"
#include "support/PercentEncoding.h"
#include "support/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

/** A trash folder, and the folder that the paths in its records are relative to (none: absolute). */
struct TrashFolder {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> pathsFrom;
};

/** Why a step failed, carried to the one place that words the message. */
struct StepFailed {
    std::string reason;
};

[[noreturn]] void failWith(int error) {
    throw StepFailed{errnoText(error)};
}

std::optional<struct stat> linkStatus(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

/** A folder of ours, made private when it is new; a link or another user's folder will not do. */
bool ensurePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const auto info = linkStatus(folder);
    return info && S_ISDIR(info->st_mode) && info->st_uid == ::getuid();
}

bool ensureTrashFolder(const std::filesystem::path& folder) {
    return ensurePrivateFolder(folder) && ensurePrivateFolder(folder / "files") &&
           ensurePrivateFolder(folder / "info");
}

std::optional<TrashFolder> homeTrash(dev_t device) {
    const auto data = XdgFolders::dataHome();
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    const auto folder = data / "Trash";
    if (!ensureTrashFolder(folder))
        return std::nullopt;
    const auto info = linkStatus(folder);
    if (!info || info->st_dev != device)
        return std::nullopt;
    return TrashFolder{folder, std::nullopt};
}

/** The top folder of the volume that holds `folder`: the highest one on the same device. */
std::filesystem::path volumeTop(std::filesystem::path folder, dev_t device) {
    while (folder.has_relative_path()) {
        const auto parent = folder.parent_path();
        const auto info = linkStatus(parent);
        if (!info || info->st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

std::optional<TrashFolder> volumeTrash(const std::filesystem::path& path, dev_t device) {
    const auto top = volumeTop(path.parent_path(), device);
    const std::string uid = std::to_string(::getuid());
    // The administrator's shared ".Trash" counts only as the rules describe it: a real folder with
    // the sticky bit, so that no user can take another's folder in it.
    const auto shared = linkStatus(top / ".Trash");
    if (shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX) &&
        ensureTrashFolder(top / ".Trash" / uid))
        return TrashFolder{top / ".Trash" / uid, top};
    if (ensureTrashFolder(top / (".Trash-" + uid)))
        return TrashFolder{top / (".Trash-" + uid), top};
    return std::nullopt;
}

std::string nameInTrash(const std::filesystem::path& name, int number) {
    if (number == 1)
        return name.native();
    return name.stem().native() + "-" + std::to_string(number) + name.extension().native();
}

std::string deletionDate() {
    const auto local = LocalTime::components(std::chrono::system_clock::now());
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.year, local.month, local.day,
                  local.hour, local.minute, local.second);
    return text;
}

std::string record(const std::filesystem::path& path, const TrashFolder& trash) {
    const auto recorded = trash.pathsFrom ? path.lexically_relative(*trash.pathsFrom) : path;
    return "[Trash Info]\nPath=" + PercentEncoding::encode(recorded.native(), "/") +
           "\nDeletionDate=" + deletionDate() + "\n";
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWith(errno);
        done += static_cast<std::size_t>(n);
    }
}

/**
    The record is made first and exclusively, as the rules ask: it claims the name against another
    program trashing a file of the same name at the same moment.
*/
void moveInto(const std::filesystem::path& path, const TrashFolder& trash) {
    const std::string contents = record(path, trash);
    for (int number = 1;; ++number) {
        const std::string name = nameInTrash(path.filename(), number);
        const auto info = trash.folder / "info" / (name + ".trashinfo");
        const auto target = trash.folder / "files" / name;
        UniqueFd fd(::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd && errno == EEXIST)
            continue;
        if (!fd)
            failWith(errno);
        try {
            writeAll(fd.get(), contents);
        } catch (const StepFailed&) {
            ::unlink(info.c_str());
            throw;
        }
        fd.reset();
        try {
            FileIO::moveWithoutReplacing(path, target);
            return;
        } catch (const std::system_error& error) {
            ::unlink(info.c_str());
            if (error.code() != std::errc::file_exists)
                failWith(error.code().value());
        }
    }
}

} // namespace

void Trash::move(const std::filesystem::path& given) {
    auto path = std::filesystem::absolute(given).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    const std::string name = path.filename().native();
    try {
        const auto info = linkStatus(path);
        if (!info)
            failWith(errno);
        auto trash = homeTrash(info->st_dev);
        if (!trash)
            trash = volumeTrash(path, info->st_dev);
        if (!trash)
            throw StepFailed{"its volume has no trash"};
        moveInto(path, *trash);
    } catch (const StepFailed& failed) {
        throw Failure(name + " could not be moved to the trash: " + failed.reason + ".");
    }
}

} // namespace tolvane
