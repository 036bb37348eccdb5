#pragma once

#include <string>

namespace tolvane {

/** An errno value's English description ("Permission denied"); strerror() would follow the process locale. */
std::string errnoText(int error);

} // namespace tolvane
