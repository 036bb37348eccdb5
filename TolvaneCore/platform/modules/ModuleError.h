#pragma once

#include <stdexcept>

namespace tolvane {

/** A module of the program could not be loaded: what() says which file, why, and what the user can do. */
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolvane
