#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tolvane {

/** Checks on UTF-8 text from outside (sockets, files), with ICU's strict reading. */
namespace Utf8 {

/** False for malformed or overlong sequences, surrogates and code points above U+10FFFF. */
bool isValid(std::string_view bytes);

/**
    The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed
    subpart as Unicode recommends; valid text comes back unchanged.
*/
std::string repaired(std::string_view bytes);

/**
    Calls `each` with every code point of `bytes` in order and the bytes that spell it; a maximal
    ill-formed subpart comes as one negative code point with its bytes.
*/
void forEachCodePoint(std::string_view bytes,
                      const std::function<void(std::int32_t code, std::string_view spelled)>& each);

} // namespace Utf8
} // namespace tolvane
