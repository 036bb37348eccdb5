/*
 * Tests how CommandLine turns arguments into one Request and how runHeadless answers each Request.
 * The helper describe flattens a Request into a short string, so a single table of argument lists
 * can state the expected mode. The runHeadless tests pass the version "1.2.3" and two string
 * streams, then check the returned status and what each stream received.
 */
#include "ui/shell/CommandLine.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tolvane {
namespace {

// Checks the alternatives in a fixed order and treats whatever remains as Run; std::get throws
// std::bad_variant_access if the Request holds some other alternative.
std::string describe(const CommandLine::Request& request) {
    if (const auto* snapshot = std::get_if<CommandLine::Snapshot>(&request))
        return "snapshot " + snapshot->png.string();
    if (const auto* samples = std::get_if<CommandLine::WriteSampleTakes>(&request))
        return "samples " + samples->folder.string();
    if (std::holds_alternative<CommandLine::Help>(request))
        return "help";
    if (std::holds_alternative<CommandLine::Version>(request))
        return "version";
    if (const auto* unknown = std::get_if<CommandLine::Unknown>(&request))
        return "unknown " + unknown->option;
    const auto& run = std::get<CommandLine::Run>(request);
    return run.link ? "run " + *run.link : "run";
}

// The table fixes several precedence rules. Snapshot beats write-sample-takes in either order. An
// option with nothing after it selects nothing, so a bare "--snapshot" runs. An option takes the
// next token as its value even if that token looks like an option, so "--snapshot
// --write-sample-takes" snapshots to a file of that name. The first snapshot and the first link
// win. An http link is dropped. Version beats help, and an unknown option beats both. Qt's options
// consume a value too, so in the "-qwindowtitle --help" case "--help" is a title and the result is
// run.
TEST(CommandLine, ChoosesTheFirstModeWhoseOptionHasAValue) {
    const struct {
        std::vector<std::string> arguments;
        std::string request;
    } cases[] = {
        {{}, "run"},
        {{"--snapshot", "a.png", "--write-sample-takes", "dir"}, "snapshot a.png"},
        {{"--write-sample-takes", "dir", "--snapshot", "a.png"}, "snapshot a.png"},
        {{"--write-sample-takes", "dir"}, "samples dir"},
        {{"--write-sample-takes", "dir", "--snapshot"}, "samples dir"},
        {{"--snapshot"}, "run"},
        {{"--write-sample-takes"}, "run"},
        {{"--snapshot", "--write-sample-takes"}, "snapshot --write-sample-takes"},
        {{"--snapshot", "x.png", "--snapshot", "y.png"}, "snapshot x.png"},
        {{"tolvane://record"}, "run tolvane://record"},
        {{"Tolvane:guide", "tolvane://stop"}, "run Tolvane:guide"},
        {{"https://example.com"}, "run"},
        {{"--snapshot", "a.png", "--help"}, "snapshot a.png"},
        {{"--write-sample-takes", "--version"}, "samples --version"},
        {{"--help"}, "help"},
        {{"-h", "tolvane://record"}, "help"},
        {{"tolvane://record", "--version"}, "version"},
        {{"--version", "--help"}, "version"},
        {{"--flag", "Tolvane:guide"}, "unknown --flag"},
        {{"--bogus", "--help"}, "unknown --bogus"},
        {{"-x"}, "unknown -x"},
        {{"--idle", "--scene", "main", "--takes-folder", "dir"}, "run"},
        // Qt's own, with one dash or two, and their values read as values.
        {{"-platform", "offscreen", "tolvane://stop"}, "run tolvane://stop"},
        {{"--platform", "xcb", "-display", ":3", "-reverse", "-session", "1a2b", "-name", "dj"}, "run"},
        {{"-style=Fusion", "--stylesheet", "a.qss", "-qwindowtitle", "--help"}, "run"},
        {{"-platform=offscreen"}, "unknown -platform=offscreen"},
        {{"-platformx"}, "unknown -platformx"},
        {{"-", "mix.caf"}, "run"},
    };
    // Printing the arguments lets a failure name the row it came from.
    for (const auto& [arguments, request] : cases)
        EXPECT_EQ(describe(CommandLine::parse(arguments)), request) << ::testing::PrintToString(arguments);
}

// Writes into a fresh folder and expects status 0 and exactly three lines on the output. Each line
// must name a regular file that now exists.
TEST(CommandLine, WritesTheSampleTakesAndPrintsEachPath) {
    const auto folder = test::freshFolder("samples");
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(CommandLine::runHeadless(CommandLine::WriteSampleTakes{folder}, "1.2.3", out, errors), 0);
    std::istringstream lines(out.str());
    std::size_t printed = 0;
    // Counting happens in the loop step, so lines that fail the check are still counted.
    for (std::string line; std::getline(lines, line); ++printed)
        EXPECT_TRUE(std::filesystem::is_regular_file(line)) << line;
    EXPECT_EQ(printed, 3u);
}

// A plain file stands where a folder is needed, so nothing can be created under it. The run must
// return 1 and print exactly one line.
TEST(CommandLine, SampleTakesThatCannotBeWrittenSayWhyAndFail) {
    const auto blocker = test::fileWith("not a folder");
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(
        CommandLine::runHeadless(CommandLine::WriteSampleTakes{blocker / "inside"}, "1.2.3", out, errors), 1);
    const auto text = out.str();
    // rfind from position 0 is a prefix test. The reason goes to the output stream, not the error
    // stream.
    EXPECT_EQ(text.rfind("could not write the sample takes: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// runHeadless returns 1 for a Snapshot; the test checks only that status.
TEST(CommandLine, SnapshotsAreLeftToTheirRenderer) {
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(
        CommandLine::runHeadless(CommandLine::Snapshot{test::freshFolder() / "a.png"}, "1.2.3", out, errors),
        1);
}

// Help and Version return 0 and write only to the output. Unknown returns 2 and writes one line,
// quoting the option, only to the errors.
TEST(CommandLine, HelpAndVersionAnswerOnTheOutputAndAnUnknownOptionInOneLineOnTheErrors) {
    const struct {
        CommandLine::Request request;
        int status;
        std::string out;
        std::string errors;
    } cases[] = {
        {CommandLine::Help{}, 0, CommandLine::usage(), ""},
        {CommandLine::Version{}, 0, "Tolvane 1.2.3\n", ""},
        {CommandLine::Unknown{"--recrod"}, 2, "",
         "Tolvane: unknown option \"--recrod\" (Tolvane --help lists the options)\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream errors;
        EXPECT_EQ(CommandLine::runHeadless(c.request, "1.2.3", out, errors), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(errors.str(), c.errors);
    }
    // The usage text must begin with its synopsis line and mention each listed option or link.
    const auto usage = CommandLine::usage();
    EXPECT_EQ(usage.rfind("usage: Tolvane [LINK]\n", 0), 0u) << usage;
    for (const char* named : {"tolvane://record", "tolvane://guide", "--snapshot FILE.png", "--scene NAME",
                              "settings-full", "setup:2:club", "--takes-folder DIR",
                              "--write-sample-takes DIR", "--help | --version", "-platform NAME"})
        EXPECT_NE(usage.find(named), std::string::npos) << named;
}

} // namespace
} // namespace tolvane
