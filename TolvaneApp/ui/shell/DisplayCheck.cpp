#include "ui/shell/DisplayCheck.h"

#include <algorithm>

namespace tolvane::DisplayCheck {

bool hasDisplay(const std::function<const char*(const char*)>& variable,
                const std::vector<std::string>& arguments) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    // Qt reads its options with one dash or two, the platform's name as the next argument.
    const auto option = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "-platform" || argument == "--platform";
    });
    return option != arguments.end() && std::next(option) != arguments.end();
}

} // namespace tolvane::DisplayCheck
