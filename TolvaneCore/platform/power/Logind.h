#pragma once

#include "support/UniqueFd.h"

#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvane {

/**
    The parts of systemd-logind's manager that keep the computer awake, over the system bus
    ($DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket). Each call opens its own short
    connection, so any thread may call; each waits at most a few seconds for an answer.
*/
namespace Logind {

/** Why logind could not be asked, or why it refused; what() is the reason in English. */
class Unavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** One inhibitor as logind lists it. */
struct Inhibitor {
    std::string what; ///< e.g. "sleep:idle"
    std::string who;
    std::string why;
    std::string mode; ///< "block" or "delay"
    uid_t uid = 0;
    pid_t pid = 0;
};

/**
    Takes an inhibitor: logind holds it while the returned descriptor stays open, and drops it when
    the descriptor closes, also when this process dies. Throws Unavailable.
*/
UniqueFd inhibit(const std::string& what, const std::string& who, const std::string& why,
                 const std::string& mode);

/** Every inhibitor logind holds. Throws Unavailable. */
std::vector<Inhibitor> inhibitors();

} // namespace Logind
} // namespace tolvane
