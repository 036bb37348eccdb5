// The recorder tool: records one source into one take file, apart from the application, so the
// take survives the window closing and the application quitting or crashing.

#include "RecorderTool.h"
#include "StopSignals.h"
#include "ToolArguments.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace tolvane;
    try {
        // First of all, before any thread exists, so that every thread leaves the signals to it.
        StopSignals signals;
        // recorder.log shows each line as it is printed.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const ToolArguments arguments = ToolArguments::parse({argv + 1, argv + argc});
        if (arguments.help) {
            std::fputs(ToolArguments::usage(), stdout);
            return 0;
        }
        RecorderTool tool(arguments, RecorderTool::Limits::fromEnvironment());
        return tool.run(signals);
    } catch (const ToolArguments::Error& error) {
        // One line only: the application shows the log's text as the reason the take did not start.
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
