#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    The plain text order of names and keys: Unicode scalar values compared after canonical (NFC)
    normalization, so "é" typed either way sorts in one place and capitals come before small letters
    ("Zed" before "alpha"). Not a collation for readers; the same on every machine and locale.
    Any thread may call it.
*/
namespace CanonicalOrder {

/** The NFC form of UTF-8 text; bad UTF-8 becomes U+FFFD. */
std::string normalized(std::string_view utf8);

/** True when `a` sorts before `b`: the byte order of their normalized forms, so callers sorting many
    texts may normalize each once and compare those. */
bool less(std::string_view a, std::string_view b);

} // namespace CanonicalOrder
} // namespace tolvane
