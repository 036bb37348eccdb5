#pragma once

#include "sources/SourceRef.h"

#include <optional>
#include <stdexcept>

namespace tolvane {

/**
    Finds the source a run of the recorder tool records, before the run makes anything: the one its
    command line names, or the system's default input device. A user who cannot name a source reads
    in the error what went wrong (no sound server answered; the name is an output's monitor, which
    is no input) and what can be recorded instead: every input device connected and every
    application playing now, one line each, led by the option that records it.

    Only a source that is there passes; one that goes before it opens is the capture's to report.
*/
namespace SourceLookup {

/** No such source; what() is the whole message, its first line the reason. */
class NotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** `asked`, or the default input device when none; throws NotFound. */
SourceRef find(const std::optional<SourceRef>& asked);

} // namespace SourceLookup
} // namespace tolvane
