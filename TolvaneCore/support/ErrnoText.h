#pragma once

#include <cstring>
#include <string>

namespace tolvane {

/** The system's English text for an errno value; strerror() would follow the process locale. */
inline std::string errnoText(int error) {
    const char* text = strerrordesc_np(error);
    return text ? text : "error " + std::to_string(error);
}

} // namespace tolvane
