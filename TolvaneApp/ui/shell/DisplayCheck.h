#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    Whether the windowed application has somewhere to open its window, decided before Qt starts:
    Qt aborts the process, core dump and all, when it finds no display. An X11 or Wayland display
    in the environment counts, and so does a platform named explicitly (QT_QPA_PLATFORM or Qt's
    own -platform option, as the tests' offscreen runs do) or Qt's -display option. Without one, the
    program says so in one line that names the command that records in the terminal instead, and ends
    with 1.
*/
namespace DisplayCheck {

/** `variable` gives an environment variable's value, or null when it is not set. Pure. */
bool hasDisplay(const std::function<const char*(const char*)>& variable,
                const std::vector<std::string>& arguments);

/**
    The X display that Qt's -display option names (one dash or two), when DISPLAY names none: the
    value for DISPLAY, so that what the application starts (a browser, the file manager) opens on
    the display its window is on. Pure.
*/
std::optional<std::string> displayForChildren(const std::function<const char*(const char*)>& variable,
                                              const std::vector<std::string>& arguments);

/**
    The command that records in the terminal: the installed "tolvane-record" beside the program,
    by its name where its folder is on `searchPath` (the value of PATH, may be null) and by its
    whole path where not; in a build tree, which has none, the checkout's scripts/record.
*/
std::string recorderCommand(const std::filesystem::path& programFolder, const char* searchPath);

/** The one line said, on standard error, when there is no display. Pure. */
std::string noDisplayLine(const std::string& recorderCommand);

} // namespace DisplayCheck
} // namespace tolvane
