#include "support/ErrnoText.h"

#include <cstring>

namespace tolvane {

// Unknown error numbers have no description, so they read as "error" and the number.
std::string errnoText(int error) {
    const char* text = strerrordesc_np(error);
    return text ? text : "error " + std::to_string(error);
}

} // namespace tolvane
