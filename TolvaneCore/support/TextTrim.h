#pragma once

#include <string>
#include <string_view>

namespace tolvane {

/**
    White space around names that people type: every Unicode white space character, line breaks
    and separators included (spaces, tabs, no-break and ideographic spaces, U+2028). Any thread may
    call it.
*/
namespace TextTrim {

/** `utf8` without white space at either end; bad UTF-8 inside is kept as it is. */
std::string trimmed(std::string_view utf8);
/** True when nothing but white space is left. */
bool isBlank(std::string_view utf8);

} // namespace TextTrim
} // namespace tolvane
