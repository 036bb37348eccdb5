#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/** Base64 of byte strings (RFC 4648) by libsodium: the standard alphabet with padding unless said so. */
namespace Base64 {

std::string encoded(std::string_view bytes);

/** base64url: "-" and "_" in place of "+" and "/", and no padding. */
std::string encodedURLSafe(std::string_view bytes);

/**
    The bytes of `text`, or nothing unless it is padded base64 of the standard alphabet: a
    length that is a multiple of 4, no white space, "=" only at the end. Bits left over in the
    last character are ignored, as the platforms' decoders do.
*/
std::optional<std::string> decoded(std::string_view text);

/** The bytes of base64url text without padding, or nothing when it holds any other character. */
std::optional<std::string> decodedURLSafe(std::string_view text);

} // namespace Base64
} // namespace tolvane
