#pragma once

#include <stdexcept>

namespace tolvane {

/** The media module could not be loaded: what() says which file, why, and what the user can do. */
class MediaModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolvane
