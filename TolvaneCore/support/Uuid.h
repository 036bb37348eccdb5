#pragma once

#include <string>

namespace tolvane {

/** Random (version 4) UUIDs from the system's cryptographic random source. */
namespace Uuid {

/** A new random UUID in its standard upper-case text form, "6F1C2A9E-0B7D-4C3A-9E2F-1A2B3C4D5E6F". */
std::string random();

} // namespace Uuid
} // namespace tolvane
