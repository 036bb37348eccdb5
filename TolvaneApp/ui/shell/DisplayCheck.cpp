/*
 * Decides, before Qt starts, whether a window can open. It checks three environment variables,
 * then Qt's -platform or -display options as CommandLine::parse reads them. It also works out
 * which DISPLAY value child processes should get. The recorder command is chosen by testing
 * whether the installed tool beside the program is executable and, if so, whether that folder is
 * on PATH. hasDisplay and displayForChildren read the environment only through the `variable`
 * callback, and recorderCommand takes PATH as a plain string.
 */
#include "ui/shell/DisplayCheck.h"

#include "ui/shell/CommandLine.h"

#include <unistd.h>

#include <string_view>
#include <system_error>
#include <variant>

namespace tolvane::DisplayCheck {
namespace {

constexpr const char* installedRecorder = "tolvane-record";

// Walks the colon-separated list one entry at a time and skips empty entries such as the middle
// one of "a::b". equivalent compares the folders on disk, so "/usr/bin/" matches "/usr/bin". An
// entry that does not exist sets `error` and counts as no match instead of throwing. For "/a:/b",
// "/a" is checked first, then the rest "/b", which has no colon, ends the loop.
bool onSearchPath(const std::filesystem::path& folder, const char* searchPath) {
    // A null PATH is read as empty, so no folder matches.
    std::string_view rest = searchPath != nullptr ? searchPath : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto entry = rest.substr(0, colon);
        std::error_code error;
        if (!entry.empty() && std::filesystem::equivalent(entry, folder, error))
            return true;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

/** What Qt's own options name, as Qt reads them; nothing for arguments that are no run. */
CommandLine::Run qtOptionsOf(const std::vector<std::string>& arguments) {
    // Any request other than Run, such as help, a snapshot or an unknown option, gives an empty
    // Run with neither platform nor display set.
    const auto request = CommandLine::parse(arguments);
    const auto* run = std::get_if<CommandLine::Run>(&request);
    return run ? *run : CommandLine::Run{};
}

} // namespace

bool hasDisplay(const std::function<const char*(const char*)>& variable,
                const std::vector<std::string>& arguments) {
    // A variable that is set but empty counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    // A platform by name, or the X display to open.
    const CommandLine::Run run = qtOptionsOf(arguments);
    return run.platform || run.display;
}

std::optional<std::string> displayForChildren(const std::function<const char*(const char*)>& variable,
                                              const std::vector<std::string>& arguments) {
    // A non-empty DISPLAY is left as it is. Only when DISPLAY is unset or empty does the -display
    // value become the children's DISPLAY.
    const char* display = variable("DISPLAY");
    if (display != nullptr && *display != '\0')
        return std::nullopt;
    return qtOptionsOf(arguments).display;
}

std::string recorderCommand(const std::filesystem::path& programFolder, const char* searchPath) {
    const auto installed = programFolder / installedRecorder;
    // X_OK fails when the file is missing or not executable, which is taken as a build tree.
    if (::access(installed.c_str(), X_OK) != 0)
        return "scripts/record";
    return onSearchPath(programFolder, searchPath) ? std::string(installedRecorder) : installed.string();
}

std::string noDisplayLine(const std::string& recorderCommand) {
    return "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; " +
           recorderCommand + " records in the terminal.";
}

} // namespace tolvane::DisplayCheck
