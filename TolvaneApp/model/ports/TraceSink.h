#pragma once

#include <string_view>

namespace tolvane {

/** Where the trace goes: the system log and the trace file. Neither call reports a failure. */
class TraceSink {
public:
    virtual ~TraceSink() = default;

    /** One entry of the system log holding the text alone; the log adds its own time. */
    virtual void systemLog(std::string_view text) = 0;
    /** Appends one whole line, line feed included, to the trace file in one write. */
    virtual void append(std::string_view line) = 0;
};

} // namespace tolvane
