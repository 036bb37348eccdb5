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
    without its value, is ignored. Otherwise the arguments are read in their order: "--help" (or
    "-h") and "--version" answer at once, an option that neither the application nor Qt takes is
    refused, and the windowed application runs with the first `tolvane:` link among them (the
    desktop passes links that way). Qt's own options, with one dash or two, are left to Qt. Pure.
*/
struct CommandLine {
    struct Snapshot {
        std::filesystem::path png;
    };
    struct WriteSampleTakes {
        std::filesystem::path folder;
    };
    struct Help {};
    struct Version {};
    /** An option nobody takes, as it was given. */
    struct Unknown {
        std::string option;
    };
    struct Run {
        std::optional<std::string> link;
        std::optional<std::string> display;  ///< the X display Qt's -display option names
        std::optional<std::string> platform; ///< the platform Qt's -platform option names
    };
    using Request = std::variant<Snapshot, WriteSampleTakes, Help, Version, Unknown, Run>;

    /** `arguments` without the program's path. */
    static Request parse(const std::vector<std::string>& arguments);

    /** What "--help" prints: the modes, the links, the snapshot's scenes and the sample takes. */
    static std::string usage();

    /**
        Runs a headless request and gives the process's exit status: the sample takes' paths a line
        each on `out` and 0, or "could not write the sample takes: " and the reason and 1; the usage
        or "Tolvane " and `version` on `out` and 0; for an unknown option one line on `errors` that
        names it, and 2. A snapshot request answers 1 here: the program hands it to runSnapshot()
        instead.
    */
    static int runHeadless(const Request& request, const std::string& version, std::ostream& out,
                           std::ostream& errors);
};

} // namespace tolvane
