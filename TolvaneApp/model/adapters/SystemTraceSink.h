#pragma once

#include "model/ports/TraceSink.h"

#include <filesystem>

namespace tolvane {

/**
    The trace's real destinations: syslog(3), and a file that is only ever appended to ("trace.log"
    in the support folder by default). The file is opened for each line with O_APPEND and never
    truncated, so an open that fails for any reason loses that one line and never the lines before
    it; when the folder is missing it is created first. A link, a pipe or anything else but a plain
    file at that name gets no line. Failures are ignored. Any thread.
*/
class SystemTraceSink final : public TraceSink {
public:
    /** Appends to TolvanePaths::traceLog(), read afresh for each line. */
    SystemTraceSink() = default;
    explicit SystemTraceSink(std::filesystem::path file) : file_(std::move(file)) {}

    void systemLog(std::string_view text) override;
    void append(std::string_view line) override;

private:
    std::filesystem::path file_;
};

} // namespace tolvane
