#pragma once

#include <stdexcept>

namespace tolvane {

/** An export stopped because its caller asked it to; no copy was made and an older one is unchanged. */
class ExportCancelled : public std::runtime_error {
public:
    ExportCancelled() : std::runtime_error("the export was cancelled") {}
};

} // namespace tolvane
