// The recorder tool: records one source into one take file, apart from the application, so the
// take survives the window closing and the application quitting or crashing.

#include "RecorderTool.h"
#include "StopSignals.h"
#include "ToolArguments.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#ifndef TOLVANE_VERSION
#define TOLVANE_VERSION "dev"
#endif

int main(int argc, char** argv) {
    using namespace tolvane;
    try {
        const ToolArguments arguments = ToolArguments::parse({argv + 1, argv + argc});
        // Named as it was started: tolvane-record on PATH, tolvane itself beside the application.
        const std::string command =
            argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("tolvane");
        if (arguments.help || arguments.version) {
            const std::string text =
                arguments.help ? ToolArguments::usage(command) : command + " " + TOLVANE_VERSION + "\n";
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        // Before any thread exists, so that every thread leaves the signals to it.
        StopSignals signals;
        // recorder.log shows each line as it is printed.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
