#include "platform/desktop/AppImageMove.h"

#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/TakeMimeType.h"
#include "platform/desktop/Trash.h"
#include "platform/files/PngImage.h"
#include "platform/files/XdgFolders.h"
#include "support/ErrnoText.h"
#include "support/FileIO.h"
#include "support/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tolvane::AppImageMove {
namespace {

/** Failure in words for the user: "cannot write PATH: No space left on device", from errno. */
[[noreturn]] void fail(std::string_view doing, const std::filesystem::path& path) {
    const int error = errno;
    throw Failure(std::string(doing) + " " + path.string() + ": " + errnoText(error),
                  std::error_code(error, std::generic_category()), path);
}

void copyAll(int from, int to, const std::filesystem::path& source,
             const std::filesystem::path& destination) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read", source);
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail("cannot write", destination);
            done += put;
        }
    }
}

/** What a file that is not a regular file is, in the user's words. */
std::string_view kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

/**
    The running image, opened for reading. Only a regular file is copied: a pipe would block the
    open (hence O_NONBLOCK) and yield whatever some writer sends, a device endless or empty bytes.
*/
UniqueFd openImage(const std::filesystem::path& source, struct stat& info) {
    UniqueFd from(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const int openError = errno;
    // A socket cannot be opened at all, so what is there is asked by name.
    const bool read = from ? ::fstat(from.get(), &info) == 0 : ::stat(source.c_str(), &info) == 0;
    if (read && !S_ISREG(info.st_mode)) {
        const auto kind = kindOf(info.st_mode);
        throw Failure("Tolvane runs from " + source.string() + ", which is " + std::string(kind) +
                      (kind.starts_with("a ") ? ", not a file," : ",") + " so it cannot be copied.");
    }
    if (!from || !read) {
        // Why the open failed, not what asking by name said after it.
        if (!from)
            errno = openError;
        fail("cannot read", source);
    }
    return from;
}

/**
    A complete copy of `source` under a new name beside `destination`, which it returns. The name
    is random and the file created exclusively, so nothing planted there (a link to a file of the
    user's) is ever opened; the mode is set on the descriptor, never through the name.
*/
std::filesystem::path copyBeside(const UniqueFd& from, const struct stat& info,
                                 const std::filesystem::path& source,
                                 const std::filesystem::path& destination) {
    std::string name =
        (destination.parent_path() / ("." + destination.filename().string() + ".moving-XXXXXX")).string();
    UniqueFd to(::mkostemp(name.data(), O_CLOEXEC));
    if (!to)
        fail("cannot create a file in", destination.parent_path());
    try {
        // The image's own permissions, and its owner may always run and replace it.
        if (::fchmod(to.get(), (info.st_mode & 0777) | S_IRWXU) != 0)
            fail("cannot set the permissions of", destination);
        copyAll(from.get(), to.get(), source, destination);
        // Complete on disk before the rename lets it replace an older copy.
        if (::fsync(to.get()) != 0 || ::close(to.release()) != 0)
            fail("cannot write", destination);
    } catch (...) {
        ::unlink(name.c_str());
        throw;
    }
    return name;
}

std::string applicationEntry(const std::filesystem::path& program) {
    return DesktopEntry::application(program, "%u",
                                     {{"Name", "Tolvane"},
                                      {"GenericName", "DJ Mix Recorder"},
                                      {"Comment", "Record a whole DJ set as one take"},
                                      {"Icon", "tolvane"},
                                      {"Terminal", "false"},
                                      {"Categories", "AudioVideo;Audio;Recorder;"},
                                      {"MimeType", "x-scheme-handler/tolvane;"},
                                      {"StartupWMClass", "Tolvane"}});
}

/**
    The icon the entry names, in the user's own hicolor theme at its size: nothing installs one
    for an AppImage, and without it the menu shows a blank.
*/
void writeIcon(const std::vector<std::uint8_t>& png) {
    const auto pixels = PngImage::decode(png);
    if (!pixels || pixels->width != pixels->height)
        throw std::invalid_argument("the application icon is no square PNG image");
    const auto size = std::to_string(pixels->width);
    const auto icon =
        XdgFolders::dataHome() / "icons" / "hicolor" / (size + "x" + size) / "apps" / "tolvane.png";
    std::filesystem::create_directories(icon.parent_path());
    FileIO::writeAtomically(icon, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

} // namespace

std::filesystem::path install(const std::filesystem::path& source, const std::filesystem::path& destination,
                              const std::function<bool()>& recorderRunning) {
    std::error_code error;
    const bool replacing = std::filesystem::exists(std::filesystem::symlink_status(destination, error));
    if (replacing && recorderRunning && recorderRunning())
        throw Failure(recordingMessage);

    struct stat info {};
    const UniqueFd image = openImage(source, info);
    std::optional<std::filesystem::path> temporary;
    try {
        std::filesystem::create_directories(destination.parent_path());
        temporary = copyBeside(image, info, source, destination);
        if (replacing)
            Trash::move(destination);
        std::filesystem::rename(*temporary, destination);
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& failure) {
        if (temporary)
            std::filesystem::remove(*temporary, error);
        if (const auto* files = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
            throw Failure(failure.what(), files->code(), files->path1());
        throw Failure(failure.what());
    }
    FileIO::syncFolderOf(destination);
    return destination;
}

void updateDesktopEntries(const std::filesystem::path& program, const std::vector<std::uint8_t>& iconPng) {
    try {
        const auto entry = XdgFolders::dataHome() / "applications" / "tolvane.desktop";
        std::filesystem::create_directories(entry.parent_path());
        FileIO::writeAtomically(entry, applicationEntry(program));
        writeIcon(iconPng);
        TakeMimeType::installForUser();
    } catch (const std::exception& failure) {
        throw Failure(failure.what());
    }
    const AutostartEntry login;
    if (login.status() == AutostartEntry::Status::notRegistered)
        return;
    try {
        login.install(program);
    } catch (const std::exception& failure) {
        throw Failure(failure.what());
    }
}

std::vector<std::string> relaunchArguments(pid_t waitFor, const std::filesystem::path& program) {
    const std::string script =
        "while kill -0 " + std::to_string(waitFor) + " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"";
    return {"-c", script, "sh", program.string()};
}

void relaunch(pid_t waitFor, const std::filesystem::path& program) {
    DetachedProcess::start("/bin/sh", relaunchArguments(waitFor, program));
}

} // namespace tolvane::AppImageMove
