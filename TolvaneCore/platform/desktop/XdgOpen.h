#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

namespace tolvane {

/**
    Opens an address with the desktop's default application through xdg-open: web pages in the
    browser, mail links in the mail program, folders in the file manager. Only http, https,
    mailto and file addresses go out, each as one argument of xdg-open's vector, so an address can
    neither start a program of its own scheme nor pass itself off as an option. Any thread.
*/
namespace XdgOpen {

/** An address that is not opened; what() says which and why. */
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** The scheme is http, https, mailto or file (in any letter case), and no control character follows. */
bool isOpenable(std::string_view url);

/** Starts xdg-open with `url` and returns once it runs. Throws Refused, or std::system_error when it cannot
 * start. */
void open(std::string_view url);

/**
    Opens `url` as open() does, then waits up to `seconds` for xdg-open's exit status, which says
    whether an application took the address: 0 when one did, 3 or 4 when none was found or it
    failed. Nothing when xdg-open still runs by then, as it does while it runs the application in
    its own place. Throws as open() does. Blocks: never on the GUI thread.
*/
std::optional<int> openAndWait(std::string_view url, double seconds);

} // namespace XdgOpen
} // namespace tolvane
