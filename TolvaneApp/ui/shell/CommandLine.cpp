#include "ui/shell/CommandLine.h"

#include "support/TimeZone.h"
#include "takes/SampleTakes.h"

#include <algorithm>

namespace tolvane {
namespace {

/** The argument after the first `option`, when there is one. */
std::optional<std::string> valueOf(const std::vector<std::string>& arguments, const std::string& option) {
    const auto found = std::find(arguments.begin(), arguments.end(), option);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

bool isLink(const std::string& argument) {
    constexpr std::string_view scheme = "tolvane:";
    return argument.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), argument.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

CommandLine::Request CommandLine::parse(const std::vector<std::string>& arguments) {
    if (const auto png = valueOf(arguments, "--snapshot"))
        return Snapshot{*png};
    if (const auto folder = valueOf(arguments, "--write-sample-takes"))
        return WriteSampleTakes{*folder};
    const auto link = std::find_if(arguments.begin(), arguments.end(), isLink);
    return Run{link == arguments.end() ? std::nullopt : std::optional(*link)};
}

int CommandLine::runHeadless(const Request& request, std::ostream& out) {
    if (const auto* samples = std::get_if<WriteSampleTakes>(&request)) {
        try {
            const auto files =
                SampleTakes::write(SampleTakes::standard(), samples->folder, TimeZone::current());
            for (const auto& file : files)
                out << file.string() << "\n";
            out.flush();
            return 0;
        } catch (const std::exception& error) {
            out << "could not write the sample takes: " << error.what() << "\n";
            out.flush();
            return 1;
        }
    }
    return 1;
}

} // namespace tolvane
