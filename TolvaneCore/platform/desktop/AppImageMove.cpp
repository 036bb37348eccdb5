#include "platform/desktop/AppImageMove.h"

#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/desktop/Trash.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <unistd.h>

#include <system_error>

namespace tolvane::AppImageMove {
namespace {

std::filesystem::path temporaryBeside(const std::filesystem::path& destination) {
    return destination.parent_path() /
           ("." + destination.filename().string() + ".moving-" + std::to_string(::getpid()));
}

void copyComplete(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    FileIO::syncFolderOf(target);
}

std::string applicationEntry(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tolvane\n"
           "GenericName=DJ Mix Recorder\n"
           "Comment=Record a whole DJ set as one take\n"
           "Exec=" +
           DesktopEntry::escaped(DesktopEntry::quoted(program.string()) + " %u") +
           "\n"
           "Icon=tolvane\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;Recorder;\n"
           "MimeType=x-scheme-handler/tolvane;\n"
           "StartupWMClass=Tolvane\n";
}

} // namespace

std::filesystem::path install(const std::filesystem::path& source, const std::filesystem::path& destination,
                              const std::function<bool()>& recorderRunning) {
    std::error_code error;
    const bool replacing = std::filesystem::exists(std::filesystem::symlink_status(destination, error));
    if (replacing && recorderRunning && recorderRunning())
        throw Failure(recordingMessage);

    const auto temporary = temporaryBeside(destination);
    try {
        std::filesystem::create_directories(destination.parent_path());
        copyComplete(source, temporary);
        if (replacing)
            Trash::move(destination);
        std::filesystem::rename(temporary, destination);
    } catch (const std::exception& failure) {
        std::filesystem::remove(temporary, error);
        throw Failure(failure.what());
    }
    return destination;
}

void updateDesktopEntries(const std::filesystem::path& program) {
    try {
        const auto entry = XdgFolders::dataHome() / "applications" / "tolvane.desktop";
        std::filesystem::create_directories(entry.parent_path());
        FileIO::writeAtomically(entry, applicationEntry(program));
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
