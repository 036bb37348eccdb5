#pragma once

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

} // namespace XdgOpen
} // namespace tolvane
