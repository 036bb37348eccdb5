/*
 * Reports whether a variable is set in the process environment, even to an empty value.
 */
#include "model/adapters/ProcessEnvironment.h"

#include <cstdlib>
#include <string>

namespace tolvane {

bool ProcessEnvironment::has(std::string_view name) const {
    return std::getenv(std::string(name).c_str()) != nullptr;
}

} // namespace tolvane
