#pragma once

#include <stdexcept>

namespace tolvane {

/** A take scan stopped because its caller asked it to; nothing was returned or cached. */
class ScanCancelled : public std::runtime_error {
public:
    ScanCancelled() : std::runtime_error("the take scan was cancelled") {}
};

} // namespace tolvane
