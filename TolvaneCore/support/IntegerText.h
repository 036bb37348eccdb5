#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane {

/** Reading whole numbers from texts that people or other programs wrote. Pure. */
namespace IntegerText {

/**
    The value of an optional "+" or "-" followed by one or more ASCII digits (leading zeros
    allowed), when it fits a signed 64-bit integer; nothing for any other text, blanks included.
*/
std::optional<std::int64_t> parse(std::string_view text);

} // namespace IntegerText
} // namespace tolvane
