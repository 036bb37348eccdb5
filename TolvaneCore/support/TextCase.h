#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    Letter case of UTF-8 text by the Unicode default rules, the same for every user: a name or an
    application identifier must match a word the same way whatever locale the process runs in.
    Any thread may call it.
*/
namespace TextCase {

/** The full lower-case mapping of the root locale ("STUDIO MIC" → "studio mic"); bad UTF-8 becomes U+FFFD. */
std::string lowercased(std::string_view utf8);
/**
    The first character (as people count them) in its full upper-case mapping of the root locale,
    the rest unchanged: "the server could not be reached" → "The server could not be reached",
    "ßig" → "SSig". Bad UTF-8 in the first character becomes U+FFFD.
*/
std::string uppercasedFirst(std::string_view utf8);

} // namespace TextCase
} // namespace tolvane
