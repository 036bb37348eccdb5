#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

/** Number texts for users that never depend on the process locale. */
namespace NumberFormat {

/** A whole number grouped as in en_US: 44100 → "44,100", -1234567 → "-1,234,567". */
std::string grouped(std::int64_t value);

} // namespace NumberFormat
} // namespace tolvane
