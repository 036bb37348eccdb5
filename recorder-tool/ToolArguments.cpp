/*
 * Turns the tool's argument list into ToolArguments and builds the usage text. Anything unknown,
 * repeated or missing throws an Error whose text is a single user-facing line. Options are read
 * left to right, and --help or --version returns at once, so later arguments, even bad ones, are
 * never checked. The three source options share one "given" flag, so any two of --app, --device
 * and --default-input clash, while --channels, --format and --out each reject only their own
 * repetition.
 */
#include "ToolArguments.h"

#include <charconv>

namespace tolvane {
namespace {

using Error = ToolArguments::Error;

// Splits on commas and parses each piece as a whole int: "1,3" gives [1, 3] and an empty string
// gives an empty list. Numbers are not range-checked here, so 0 and negatives pass through.
std::vector<int> channelList(const std::string& text) {
    std::vector<int> channels;
    if (text.empty())
        return channels;
    std::string_view rest = text;
    for (;;) {
        const auto comma = rest.find(',');
        const std::string_view number = rest.substr(0, comma);
        int channel = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), channel);
        // from_chars stops at the first non-digit, so the end check rejects "2a". An empty piece,
        // from "1,,2" or a trailing comma, is rejected explicitly.
        if (number.empty() || error != std::errc() || end != number.data() + number.size())
            throw Error("--channels takes channel numbers joined by commas, not \"" + text + "\"");
        channels.push_back(channel);
        if (comma == std::string_view::npos)
            return channels;
        // Drops the parsed number and its comma, so the next pass reads the following piece.
        rest.remove_prefix(comma + 1);
    }
}

} // namespace

std::string ToolArguments::usage(const std::string& command) {
    // Continuation lines are indented by the command's length, so their options sit under those of
    // the first line.
    const std::string indent(command.size(), ' ');
    return "usage: " + command +
           " [--app ID | --device UID | --default-input] [--channels N,N] [--format caf|wav]\n"
           "       " +
           indent +
           " [--out PATH]\n"
           "       " +
           command +
           " --help | --version\n"
           "Records one source into a take file until SIGINT, SIGTERM or SIGHUP, or until the take cannot go "
           "on.\n"
           "The source is one application's sound (--app with its identifier: application.id, else the\n"
           "program's file name), an input device (--device with its UID: the sound server's name for the\n"
           "source, as `pactl list short sources` lists it), or without either the default input device.\n"
           "An identifier that is not found is answered with what is connected and playing now.\n"
           "Without --out the take goes into the default takes folder. While it records it holds\n"
           "recorder.lock and keeps recorder.json current in the support folder; when it ends it\n"
           "writes last-take.json there and prints the take's statistics.\n"
           "\n"
           "Settings for tests only, which can only make a take end sooner:\n"
           "  TOLVANE_TEST_WAV_LIMIT_BYTES=N          a WAV take's sample data holds at most N bytes\n"
           "  TOLVANE_TEST_FREE_SPACE_FLOOR_BYTES=N   the take ends with \"disk-full\" below N free bytes\n";
}

ToolArguments ToolArguments::parse(const std::vector<std::string>& arguments) {
    ToolArguments result;
    bool sourceGiven = false;
    bool formatGiven = false;
    bool channelsGiven = false;
    // Marks an option as seen and throws the second time it appears.
    const auto once = [](bool& given, const std::string& option) {
        if (given)
            throw Error(option + " is given twice");
        given = true;
    };
    // --default-input calls this with no source. That leaves result.source empty but still counts
    // as the one source given.
    const auto giveSource = [&](std::optional<SourceRef> source) {
        if (sourceGiven)
            throw Error("give one source: --app, --device or --default-input");
        sourceGiven = true;
        result.source = std::move(source);
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            result.help = true;
            return result;
        }
        if (option == "--version") {
            result.version = true;
            return result;
        }
        if (option == "--default-input") {
            giveSource(std::nullopt);
            continue;
        }
        // Takes the next argument as the option's value, whatever it is, even another option, and
        // advances i so the loop skips it. An option that comes last throws.
        const auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= arguments.size())
                throw Error(option + " needs " + what);
            return arguments[++i];
        };
        if (option == "--app" || option == "--device") {
            const bool app = option == "--app";
            const char* what = app ? "an application identifier" : "a device UID";
            const std::string& id = value(what);
            // An empty identifier or UID is rejected with the same message as a missing one.
            if (id.empty())
                throw Error(option + " needs " + what);
            giveSource(app ? SourceRef::app(id) : SourceRef::device(id));
        } else if (option == "--channels") {
            once(channelsGiven, option);
            result.channels = channelList(value("channel numbers"));
        } else if (option == "--format") {
            once(formatGiven, option);
            const std::string& text = value("caf or wav");
            // An unrecognised format text throws, quoting the text as given.
            const auto format = takeFormatFromString(text);
            if (!format)
                throw Error("--format takes caf or wav, not \"" + text + "\"");
            result.format = *format;
        } else if (option == "--out") {
            // --out keeps no separate flag: a path that was accepted is never empty, so result.out
            // being set means it was already given.
            if (result.out)
                throw Error("--out is given twice");
            const std::string& path = value("a path");
            if (path.empty())
                throw Error("--out needs a path");
            result.out = path;
        } else {
            throw Error("unknown argument \"" + option + "\"");
        }
    }
    return result;
}

} // namespace tolvane
