#include "model/TraceLog.h"

#include "online/Secrets.h"
#include "support/Iso8601.h"

namespace tolvane {

std::string TraceLog::line(SystemTime time, std::string_view text) {
    std::string line = Iso8601::format(time);
    line += ' ';
    line += text;
    line += '\n';
    return line;
}

void TraceLog::write(std::string_view message) const {
    const std::string masked = Secrets::redacted(message);
    // The system log first: its copy survives when the file cannot be written.
    sink_.systemLog(masked);
    sink_.append(line(clock_.now(), masked));
}

} // namespace tolvane
