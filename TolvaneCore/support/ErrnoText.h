#pragma once

#include <string>

namespace tolvane {

/** The system's English text for an error number; strerror() would follow the process locale. */
std::string errnoText(int error);

} // namespace tolvane
