#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

/** Percent-encoding for the addresses the online services build. Pure; any thread. */
namespace UrlEncoding {

/** Every byte but "A-Za-z0-9-._~" as "%XX" (upper-case hexadecimal): safe in any part of an address. */
std::string unreserved(std::string_view text);

/**
    Letters, marks and digits of any script kept, every other character as the "%XX" of its UTF-8
    bytes: how the Mixcloud API wants a token in its query. Text that is not UTF-8 comes back
    unchanged.
*/
std::string keepingLettersAndDigits(std::string_view text);

/** "name=value&name=value" in the given order, names and values through unreserved(). */
std::string query(const std::vector<std::pair<std::string, std::string>>& items);

} // namespace UrlEncoding
} // namespace tolvane
