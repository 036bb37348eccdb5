#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

/**
    Whether the windowed application has somewhere to open its window, decided before Qt starts:
    Qt aborts the process, core dump and all, when it finds no display. An X11 or Wayland display
    in the environment counts, and so does a platform named explicitly (QT_QPA_PLATFORM or Qt's
    own -platform option, as the tests' offscreen runs do). Pure.
*/
namespace DisplayCheck {

/** The one line said, on standard error, when there is none; the program then ends with 1. */
inline constexpr const char* noDisplay = "Tolvane needs a graphical display, and neither DISPLAY nor "
                                         "WAYLAND_DISPLAY is set; scripts/record records in the terminal.";

/** `variable` gives an environment variable's value, or null when it is not set. */
bool hasDisplay(const std::function<const char*(const char*)>& variable,
                const std::vector<std::string>& arguments);

} // namespace DisplayCheck
} // namespace tolvane
