#pragma once

#include <stdexcept>
#include <string>

namespace tolvane {

/**
    The one-message error of the Mixcloud client and the Music-library code: its description is
    the whole message, with no code and no underlying error. ErrorWords words it for traces and
    users.
*/
class LibraryError : public std::runtime_error {
public:
    explicit LibraryError(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }
};

} // namespace tolvane
