#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

/**
    The freedesktop.org Desktop Entry format: the key file that tells the desktop how to start a
    program, and the quoting of its Exec key. Writing takes two steps, in this order: quote each
    argument, then escape the joined line as a string value of the file; reading undoes them in
    reverse. Tolvane's own entries, the menu's and the login item, are all written by
    application(). Pure text functions, any thread.
*/
namespace DesktopEntry {

/** A program that no entry can start as it is; what() says why, in words for the user. */
class Unstartable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/**
    The text of an entry of type Application: the "[Desktop Entry]" group with `keys` in their
    order, values escaped, then the TryExec and Exec keys that start exactly `program` (an absolute
    path) followed by `fieldCodes` ("%u", or "" for nothing). Whatever the path holds, quotes,
    "$", "\" and "%" among them, the desktop starts that file and nothing else. Throws
    Unstartable for a relative path, a control character or bytes that are not UTF-8.
*/
std::string application(const std::filesystem::path& program, std::string_view fieldCodes,
                        const std::vector<std::pair<std::string_view, std::string_view>>& keys);

/**
    The program an entry starts: its TryExec, which the desktops look for before they offer or
    start the entry, else the first argument of its Exec; nothing when neither names one.
*/
std::optional<std::string> program(const std::map<std::string, std::string>& keys);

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
