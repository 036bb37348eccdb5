#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The freedesktop.org Desktop Entry format: the key file that tells the desktop how to start a
    program, and the quoting of its Exec key. Writing takes two steps, in this order: quote each
    argument, then escape the joined line as a string value of the file; reading undoes them in
    reverse. Pure text functions, any thread.
*/
namespace DesktopEntry {

/**
    The keys of the "[Desktop Entry]" group with their values unescaped; nothing when the text has
    no such group. A value with a broken escape is left out, as the desktops' own readers drop it.
*/
std::optional<std::map<std::string, std::string>> read(std::string_view text);

/** A string value as the file holds it: backslash, line feed, tab, carriage return and a leading space
 * escaped. */
std::string escaped(std::string_view value);

/**
    One argument of an Exec key, quoted in whole so that no character in it is taken for a
    separator, a field code or something a shell would expand: `"`, "`", "$" and "\" get a
    backslash and "%" is doubled.
*/
std::string quoted(std::string_view argument);

/**
    The arguments an unescaped Exec value starts: quotes undone, "%%" read as "%" and other field
    codes dropped, as when the desktop starts the program without files. Nothing when a quote is
    left open.
*/
std::optional<std::vector<std::string>> arguments(std::string_view exec);

} // namespace DesktopEntry
} // namespace tolvane
