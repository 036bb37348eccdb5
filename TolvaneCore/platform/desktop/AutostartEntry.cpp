/*
 * Reads, writes and removes the one autostart file file_, building its text with DesktopEntry and
 * turning every failure into AutostartEntry::Failure in words for the user. status() parses the
 * file afresh on each call, install() creates the folder and then replaces the file atomically,
 * and remove() unlinks it.
 */
#include "platform/desktop/AutostartEntry.h"

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/files/XdgFolders.h"
#include "support/ErrnoText.h"
#include "support/FileIO.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

// An entry is a few hundred bytes; anything far larger is not one of ours.
constexpr std::size_t largestEntry = 64 * 1024;

// Empty field codes give an Exec with no arguments; Unstartable becomes Failure, so callers catch
// one type.
std::string entryFor(const std::filesystem::path& program) {
    try {
        return DesktopEntry::application(
            program, "", {{"Name", "Tolvane"}, {"Terminal", "false"}, {"X-GNOME-Autostart-enabled", "true"}});
    } catch (const DesktopEntry::Unstartable& refusal) {
        throw AutostartEntry::Failure(refusal.what());
    }
}

// A missing key counts as unset, so only an explicit value disables the entry.
bool isSet(const std::map<std::string, std::string>& keys, const char* key, std::string_view value) {
    const auto found = keys.find(key);
    return found != keys.end() && found->second == value;
}

} // namespace

AutostartEntry::AutostartEntry() : file_(XdgFolders::configHome() / "autostart" / "tolvane.desktop") {}

AutostartEntry::Status AutostartEntry::status() const {
    const auto text = FileIO::readSmallFile(file_, largestEntry);
    // An unreadable file, or one with no [Desktop Entry] group, reaches notRegistered.
    const auto keys = text ? DesktopEntry::read(*text) : std::nullopt;
    // GNOME's switch writes the first, KDE's and the desktop entry rules the second.
    if (!keys || isSet(*keys, "X-GNOME-Autostart-enabled", "false") || isSet(*keys, "Hidden", "true"))
        return Status::notRegistered;
    // The program comes from TryExec or else the first Exec argument.
    const auto program = DesktopEntry::program(*keys);
    if (!program || !DetachedProcess::find(*program))
        return Status::notFound;
    return Status::enabled;
}

void AutostartEntry::install(const std::filesystem::path& program) const {
    // Built first, so a path no desktop would start throws before anything on disk changes.
    const std::string entry = entryFor(program);
    const auto folder = file_.parent_path();
    std::error_code error;
    // The error_code form lets the failure carry errno's words instead of a filesystem_error.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Failure("cannot create " + folder.native() + ": " + errnoText(error.value()));
    try {
        FileIO::writeAtomically(file_, entry);
    } catch (const std::system_error& failure) {
        throw Failure("cannot write " + file_.native() + ": " + errnoText(failure.code().value()));
    }
}

void AutostartEntry::remove() const {
    // ENOENT counts as success, so removing twice is not an error.
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT)
        throw Failure("cannot remove " + file_.native() + ": " + errnoText(errno));
}

} // namespace tolvane
