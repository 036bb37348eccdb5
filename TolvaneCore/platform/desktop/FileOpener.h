#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

/**
    Opens a file with the application the user set for its type. Through `gio open` where GLib's
    tool is installed: it types the file by the shared MIME database, the takes' own definition
    included, as the desktops' file managers do. xdg-open outside a desktop it knows types a file
    with file(1) instead, which knows no CAF, so a take would find no player or a web browser; it
    opens the file only where gio is missing. Blocks: never on the GUI thread.
*/
namespace FileOpener {

struct Outcome {
    std::string tool;          ///< "gio open" or "xdg-open", for the words of a failure
    std::optional<int> status; ///< its exit status: 0 when an application took the file
};

/**
    Starts the tool with the file's address and waits up to `seconds` for its exit status; none
    when it still runs by then. Throws std::system_error when neither can start.
*/
Outcome openAndWait(const std::filesystem::path& file, double seconds);

} // namespace FileOpener
} // namespace tolvane
