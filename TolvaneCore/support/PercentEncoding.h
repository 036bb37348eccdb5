#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/** Percent-encoding of bytes for the addresses and paths handed to other programs (RFC 3986). */
namespace PercentEncoding {

/**
    `text` with every byte written as "%XX" (upper-case hex) except the unreserved characters
    "A-Za-z0-9-._~" and those in `alsoKept` (a path keeps its "/").
*/
std::string encode(std::string_view text, std::string_view alsoKept = {});

} // namespace PercentEncoding
} // namespace tolvane
