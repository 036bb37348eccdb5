#include "ui/shell/DisplayCheck.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>

namespace tolvane::DisplayCheck {
namespace {

constexpr const char* installedRecorder = "tolvane-record";

bool onSearchPath(const std::filesystem::path& folder, const char* searchPath) {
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

// Qt reads its options with one dash or two, the value as the next argument.
std::vector<std::string>::const_iterator valueOf(const std::vector<std::string>& arguments,
                                                 std::initializer_list<std::string_view> names) {
    const auto option = std::find_if(arguments.begin(), arguments.end(), [names](std::string_view argument) {
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        return argument.starts_with('-') &&
               std::find(names.begin(), names.end(), argument.substr(1)) != names.end();
    });
    return option != arguments.end() ? std::next(option) : arguments.end();
}

} // namespace

bool hasDisplay(const std::function<const char*(const char*)>& variable,
                const std::vector<std::string>& arguments) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    // A platform by name, or the X display to open.
    return valueOf(arguments, {"platform", "display"}) != arguments.end();
}

std::optional<std::string> displayForChildren(const std::function<const char*(const char*)>& variable,
                                              const std::vector<std::string>& arguments) {
    const char* display = variable("DISPLAY");
    if (display != nullptr && *display != '\0')
        return std::nullopt;
    const auto value = valueOf(arguments, {"display"});
    if (value == arguments.end())
        return std::nullopt;
    return *value;
}

std::string recorderCommand(const std::filesystem::path& programFolder, const char* searchPath) {
    const auto installed = programFolder / installedRecorder;
    if (::access(installed.c_str(), X_OK) != 0)
        return "scripts/record";
    return onSearchPath(programFolder, searchPath) ? std::string(installedRecorder) : installed.string();
}

std::string noDisplayLine(const std::string& recorderCommand) {
    return "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; " +
           recorderCommand + " records in the terminal.";
}

} // namespace tolvane::DisplayCheck
