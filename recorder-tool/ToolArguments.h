#pragma once

#include "platform/files/TakeFormat.h"
#include "sources/SourceRef.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

/**
    The recorder tool's command line: the source ("--app" with an application identifier,
    "--device" with a device UID, or the system's default input device without either or with
    "--default-input"),
    optional "--channels" (1-based numbers joined by ","; an empty argument is an empty list),
    "--format" ("caf" by default, or "wav") and "--out" with the take's path (by default a new
    take in the default takes folder). "--help" and "--version" ask for nothing else: the arguments
    after them are not read.
*/
struct ToolArguments {
    /** A bad or missing argument; what() is the one line the tool prints. */
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    std::optional<SourceRef> source; ///< none: the default input device
    std::optional<std::vector<int>> channels;
    TakeFormat format = TakeFormat::caf;
    std::optional<std::filesystem::path> out;
    bool help = false;    ///< "--help" or "-h": print the usage and do nothing else
    bool version = false; ///< "--version": print the version and do nothing else

    /** Throws Error. */
    static ToolArguments parse(const std::vector<std::string>& arguments);

    /** The usage, naming the tool by `command`, the name it was started by. */
    static std::string usage(const std::string& command);
};

} // namespace tolvane
