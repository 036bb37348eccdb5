#pragma once

#include <cstddef>
#include <string_view>

namespace tolvane {

/**
    Cutting UTF-8 text by characters as people count them (extended grapheme clusters), so an
    accent, a flag or a family emoji is never split. ICU's rules, the same in every locale. The
    results are slices of the argument. Any thread.
*/
namespace Graphemes {

/** The first `count` characters, or the whole text when it has no more. */
std::string_view first(std::string_view utf8, std::size_t count);

/** The last `count` characters, or the whole text when it has no more. */
std::string_view last(std::string_view utf8, std::size_t count);

} // namespace Graphemes
} // namespace tolvane
