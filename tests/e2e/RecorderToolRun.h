#pragma once

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tolvane::test {

/** What a run of the recorder tool that ends by itself printed, and how it ended. */
struct RecorderToolRun {
    int exitCode = -1; ///< -1 when it did not exit by itself
    std::string out;
    std::string err;
};

/** Runs the recorder tool as a user at a terminal would, until it ends by itself. */
inline RecorderToolRun runRecorderTool(const std::vector<std::string>& arguments,
                                       const std::map<std::string, std::string>& environment = {}) {
    const auto errors = freshFolder("errors") / "stderr.txt";
    ChildProcess tool(binaryDir() / "bin" / "tolvane", arguments, {environment, errors});
    RecorderToolRun run;
    while (const auto line = tool.readLine())
        run.out += *line + "\n";
    const auto status = tool.wait();
    run.exitCode = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    run.err = FileIO::readAll(errors).value_or("");
    return run;
}

} // namespace tolvane::test
