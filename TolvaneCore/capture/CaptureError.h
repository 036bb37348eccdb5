#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    The core library's general error: one short phrase, built where the failure is understood and
    naming the device, file or process concerned, shown to the user unchanged.
*/
class CaptureError : public std::runtime_error {
public:
    explicit CaptureError(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }
};

} // namespace tolvane
