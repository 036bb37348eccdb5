#include "ui/shell/CommandLine.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tolvane {
namespace {

std::string describe(const CommandLine::Request& request) {
    if (const auto* snapshot = std::get_if<CommandLine::Snapshot>(&request))
        return "snapshot " + snapshot->png.string();
    if (const auto* samples = std::get_if<CommandLine::WriteSampleTakes>(&request))
        return "samples " + samples->folder.string();
    const auto& run = std::get<CommandLine::Run>(request);
    return run.link ? "run " + *run.link : "run";
}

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
        {{"--flag", "Tolvane:guide", "tolvane://stop"}, "run Tolvane:guide"},
        {{"https://example.com"}, "run"},
    };
    for (const auto& [arguments, request] : cases)
        EXPECT_EQ(describe(CommandLine::parse(arguments)), request) << ::testing::PrintToString(arguments);
}

TEST(CommandLine, WritesTheSampleTakesAndPrintsEachPath) {
    const auto folder = test::freshFolder("samples");
    std::ostringstream out;
    EXPECT_EQ(CommandLine::runHeadless(CommandLine::WriteSampleTakes{folder}, out), 0);
    std::istringstream lines(out.str());
    std::size_t printed = 0;
    for (std::string line; std::getline(lines, line); ++printed)
        EXPECT_TRUE(std::filesystem::is_regular_file(line)) << line;
    EXPECT_EQ(printed, 3u);
}

TEST(CommandLine, SampleTakesThatCannotBeWrittenSayWhyAndFail) {
    const auto blocker = test::fileWith("not a folder");
    std::ostringstream out;
    EXPECT_EQ(CommandLine::runHeadless(CommandLine::WriteSampleTakes{blocker / "inside"}, out), 1);
    const auto text = out.str();
    EXPECT_EQ(text.rfind("could not write the sample takes: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(CommandLine, SnapshotsAreNotRenderedYet) {
    std::ostringstream out;
    EXPECT_EQ(CommandLine::runHeadless(CommandLine::Snapshot{test::freshFolder() / "a.png"}, out), 1);
}

} // namespace
} // namespace tolvane
