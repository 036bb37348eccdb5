#include "platform/desktop/AutostartEntry.h"

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/files/XdgFolders.h"
#include "support/ErrnoText.h"
#include "support/FileIO.h"
#include "support/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

// An entry is a few hundred bytes; anything far larger is not one of ours.
constexpr std::size_t largestEntry = 64 * 1024;

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

/** Refuses a path that an entry cannot name so that the desktop starts exactly that file. */
void checkNameable(const std::filesystem::path& program) {
    const std::string& path = program.native();
    if (!program.is_absolute())
        throw AutostartEntry::Failure("the login item needs the full path of Tolvane, not " + path);
    if (hasControlCharacter(path))
        throw AutostartEntry::Failure("the path of Tolvane holds a line break or another control character");
    if (!Utf8::isValid(path))
        throw AutostartEntry::Failure("the path of Tolvane is not UTF-8 text: " + Utf8::repaired(path));
    // The desktop entry rules write it "%%", but GLib and KDE look for the program before they
    // read that, find none, and skip the entry without a word.
    if (path.find('%') != std::string::npos)
        throw AutostartEntry::Failure("the desktop does not start a program whose path holds \"%\" (" + path +
                                      "): move Tolvane to a folder without one");
}

std::string entryFor(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tolvane\n"
           "Exec=" +
           DesktopEntry::escaped(DesktopEntry::quoted(program.native())) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool isSet(const std::map<std::string, std::string>& keys, const char* key, std::string_view value) {
    const auto found = keys.find(key);
    return found != keys.end() && found->second == value;
}

} // namespace

AutostartEntry::AutostartEntry() : file_(XdgFolders::configHome() / "autostart" / "tolvane.desktop") {}

AutostartEntry::Status AutostartEntry::status() const {
    const auto text = FileIO::readSmallFile(file_, largestEntry);
    const auto keys = text ? DesktopEntry::read(*text) : std::nullopt;
    // GNOME's switch writes the first, KDE's and the desktop entry rules the second.
    if (!keys || isSet(*keys, "X-GNOME-Autostart-enabled", "false") || isSet(*keys, "Hidden", "true"))
        return Status::notRegistered;
    const auto exec = keys->find("Exec");
    const auto arguments = exec != keys->end() ? DesktopEntry::arguments(exec->second) : std::nullopt;
    if (!arguments || arguments->empty() || !DetachedProcess::find(arguments->front()))
        return Status::notFound;
    return Status::enabled;
}

void AutostartEntry::install(const std::filesystem::path& program) const {
    checkNameable(program);
    const auto folder = file_.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Failure("cannot create " + folder.native() + ": " + errnoText(error.value()));
    try {
        FileIO::writeAtomically(file_, entryFor(program));
    } catch (const std::system_error& failure) {
        throw Failure("cannot write " + file_.native() + ": " + errnoText(failure.code().value()));
    }
}

void AutostartEntry::remove() const {
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT)
        throw Failure("cannot remove " + file_.native() + ": " + errnoText(errno));
}

} // namespace tolvane
