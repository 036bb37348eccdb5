#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace tolvane {

/**
    What the program's arguments ask for. The headless modes come first: "--snapshot" with a
    following path, else "--write-sample-takes" with a following folder; an option given last,
    without its value, is ignored. Otherwise the windowed application runs, with the first
    `tolvane:` link among the arguments (the desktop passes links that way). Pure.
*/
struct CommandLine {
    struct Snapshot {
        std::filesystem::path png;
    };
    struct WriteSampleTakes {
        std::filesystem::path folder;
    };
    struct Run {
        std::optional<std::string> link;
    };
    using Request = std::variant<Snapshot, WriteSampleTakes, Run>;

    /** `arguments` without the program's path. */
    static Request parse(const std::vector<std::string>& arguments);

    /**
        Runs a headless request and gives the process's exit status: the sample takes' paths a line
        each on `out` and 0, or "could not write the sample takes: " and the reason and 1. The
        snapshot renderer is not part of the application yet: its request answers 1.
    */
    static int runHeadless(const Request& request, std::ostream& out);
};

} // namespace tolvane
