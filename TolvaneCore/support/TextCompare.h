#pragma once

#include <string_view>

namespace tolvane {

/**
    Comparing UTF-8 texts the way people read them. Safe on any thread.
*/
namespace TextCompare {

/**
    The order of the process's current locale with letter case ignored (accents still count):
    negative, 0 or positive as `a` sorts before, with or after `b`. For lists that people scan,
    such as application names.
*/
int localizedCaseInsensitive(std::string_view a, std::string_view b);

/** Equal under Unicode case folding, independent of the locale: for identifiers. */
bool equalIgnoringCase(std::string_view a, std::string_view b);

} // namespace TextCompare
} // namespace tolvane
