/*
 * Turns the program's arguments into one Request and answers the requests that need no window.
 * parse() lets --snapshot and --write-sample-takes win wherever they stand. After that it walks
 * the arguments in order: help or version ends the walk, the first tolvane: link is kept, and
 * every other dash argument must be found in the application's or Qt's option table. Qt's options
 * are skipped over together with their values, and only -display and -platform are kept.
 * runHeadless() prints help, the version, an unknown-option error or the sample paths, and returns
 * the exit code.
 */
#include "ui/shell/CommandLine.h"

#include "support/TimeZone.h"
#include "takes/SampleTakes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tolvane {
namespace {

/** How an option takes its value: none, the next argument, or also after "=" in the same one. */
enum class Value { none, next, nextOrEquals };

// One accepted option and how it takes its value.
struct Option {
    std::string_view name; ///< with one dash, as Qt spells its own
    Value value;
};

// The snapshot's options run nothing by themselves: a run given one goes on as if it had not been.
constexpr std::array applicationOptions{
    Option{"--snapshot", Value::next}, Option{"--write-sample-takes", Value::next},
    Option{"--scene", Value::next},    Option{"--takes-folder", Value::next},
    Option{"--idle", Value::none},
};

// What QCoreApplication, QGuiApplication, QApplication and the X11 platform take out of the
// arguments; each reads "--name" as "-name".
constexpr std::array qtOptions{
    Option{"-platform", Value::next},
    Option{"-platformpluginpath", Value::next},
    Option{"-platformtheme", Value::next},
    Option{"-plugin", Value::next},
    Option{"-qwindowgeometry", Value::next},
    Option{"-geometry", Value::next},
    Option{"-qwindowicon", Value::next},
    Option{"-icon", Value::next},
    Option{"-qwindowtitle", Value::next},
    Option{"-title", Value::next},
    Option{"-session", Value::next},
    Option{"-display", Value::next},
    Option{"-name", Value::next},
    Option{"-visual", Value::next},
    Option{"-style", Value::nextOrEquals},
    Option{"-stylesheet", Value::nextOrEquals},
    Option{"-qmljsdebugger", Value::nextOrEquals},
    Option{"-reverse", Value::none},
    Option{"-testability", Value::none},
    Option{"-widgetcount", Value::none},
    Option{"-nograb", Value::none},
    Option{"-dograb", Value::none},
};

/** The argument after the first `option`, when there is one. */
std::optional<std::string> valueOf(const std::vector<std::string>& arguments, const std::string& option) {
    // Only the first occurrence counts, and the next argument is taken as it is, even when it
    // starts with a dash. "--snapshot" as the last argument yields nothing, so parse() goes on to
    // its loop.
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

/** The option that `argument` is, and whether it carries its value after "=". */
struct Known {
    const Option* option = nullptr;
    bool valueAttached = false;
};

// Application options match only as written with two dashes, so "-snapshot" is unknown. Qt options
// match with one dash or two: "--style=fusion" becomes "-style=fusion" and matches -style with the
// value attached. "-stylesheet=x" does not match -style because character 6 is 's', not '='.
Known known(std::string_view argument) {
    for (const auto& option : applicationOptions)
        if (argument == option.name)
            return {&option};
    if (argument.substr(0, 2) == "--")
        argument.remove_prefix(1);
    for (const auto& option : qtOptions) {
        if (argument == option.name)
            return {&option};
        if (option.value == Value::nextOrEquals && argument.size() > option.name.size() &&
            argument.substr(0, option.name.size()) == option.name && argument[option.name.size()] == '=')
            return {&option, true};
    }
    return {};
}

} // namespace

// Snapshot is checked first, then sample writing, both before help. So "--help --snapshot a.png"
// still draws the snapshot.
CommandLine::Request CommandLine::parse(const std::vector<std::string>& arguments) {
    if (const auto png = valueOf(arguments, "--snapshot"))
        return Snapshot{*png};
    if (const auto folder = valueOf(arguments, "--write-sample-takes"))
        return WriteSampleTakes{*folder};
    Run run;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return Help{};
        if (argument == "--version")
            return Version{};
        // A second link is ignored and never reported as unknown.
        if (isLink(argument)) {
            if (!run.link)
                run.link = argument;
            continue;
        }
        // Plain words and a lone "-" pass without comment.
        if (argument.size() < 2 || argument[0] != '-')
            continue;
        const auto option = known(argument);
        // The first unrecognised option ends parsing.
        if (!option.option)
            return Unknown{argument};
        // A value is never read as an option of its own: "-title --help" names the window.
        if (option.option->value != Value::none && !option.valueAttached && ++i < arguments.size()) {
            if (option.option->name == "-display")
                run.display = arguments[i];
            else if (option.option->name == "-platform")
                run.platform = arguments[i];
        }
    }
    return run;
}

std::string CommandLine::usage() {
    return R"(usage: Tolvane [LINK]
       Tolvane --snapshot FILE.png [--scene NAME[:VARIANT[:RIG]]] [--idle] [--takes-folder DIR]
       Tolvane --write-sample-takes DIR
       Tolvane --help | --version

Tolvane records DJ mixes. Started plainly it opens its window, or brings forward the one that
runs already; a take records in the recorder tool, which goes on when the window closes.

A tolvane: link is handed to the running Tolvane:
  tolvane://record           start a take
  tolvane://stop             stop the take
  tolvane://toggle           start a take, or stop the one that runs
  tolvane://play             play the newest take on the deck
  tolvane://stop-playback    stop playing it
  tolvane://takes            show the takes
  tolvane://deck             show the deck
  tolvane://simple           the simple layout
  tolvane://advanced         the advanced layout
  tolvane://guide            open the setup guide
All but tolvane://guide act only once "Let links control recording" is on in the settings.

--snapshot FILE.png draws one screen on made-up data into FILE.png, without a display and
without reading or writing the user's files, and ends with 0 once the file is written, else 1.
  --scene NAME         none: the deck (--idle: a ready deck); main, playback, advanced,
                       playback-advanced, settings, first, settings-full, takes (takes:playing),
                       setup (setup:2:club: stage and rig), report, nomail, postname,
                       microphone (:dark for the dark look), menu (the tray's panel), icon, dmg;
                       pick, plug or any other name for a rig's scenes (plug:turntables)
  --takes-folder DIR   the takes scene shows the takes in DIR instead of sample takes
--write-sample-takes DIR writes the three sample takes into DIR and prints their paths.

Qt's own options, such as -platform NAME or -display HOST:SCREEN, go to Qt.
)";
}

// Returns 0 for help, version and written samples, 2 for an unknown option, and 1 for a failed
// write or any other request. Each branch flushes before it returns.
int CommandLine::runHeadless(const Request& request, const std::string& version, std::ostream& out,
                             std::ostream& errors) {
    if (std::holds_alternative<Help>(request)) {
        out << usage();
        out.flush();
        return 0;
    }
    if (std::holds_alternative<Version>(request)) {
        out << "Tolvane " << version << "\n";
        out.flush();
        return 0;
    }
    if (const auto* unknown = std::get_if<Unknown>(&request)) {
        errors << "Tolvane: unknown option \"" << unknown->option
               << "\" (Tolvane --help lists the options)\n";
        errors.flush();
        return 2;
    }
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
