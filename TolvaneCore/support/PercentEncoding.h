#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

/** Percent-encoding of bytes for the addresses and paths handed to other programs (RFC 3986). */
namespace PercentEncoding {

/**
    `text` with every byte written as "%XX" (upper-case hex) except the unreserved characters
    "A-Za-z0-9-._~" and those in `alsoKept` (a path keeps its "/").
*/
std::string encode(std::string_view text, std::string_view alsoKept = {});

/**
    Letters, marks and digits of any script kept as they are, every other character written as
    the "%XX" of its UTF-8 bytes: how the Mixcloud API takes a token in its query. Text that is not
    UTF-8 comes back unchanged.
*/
std::string encodeKeepingLettersAndDigits(std::string_view text);

/** "name=value&name=value" in the given order, names and values through encode(). */
std::string query(const std::vector<std::pair<std::string, std::string>>& items);

} // namespace PercentEncoding
} // namespace tolvane
