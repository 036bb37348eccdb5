/*
 * Calls logind's manager over a fresh system-bus connection for each call, with a bounded wait for
 * the answer. A failure to connect, an error reply or an unreadable answer becomes
 * Logind::Unavailable through refused or malformed. The Bus, Message and CallError owners release
 * sd-bus objects on every path, including the ones that throw.
 */
#include "platform/power/Logind.h"

#include "platform/system/SdBus.h"
#include "support/ErrnoText.h"

#include <cerrno>
#include <fcntl.h>

namespace tolvane {
namespace {

constexpr const char* service = "org.freedesktop.login1";
constexpr const char* path = "/org/freedesktop/login1";
constexpr const char* manager = "org.freedesktop.login1.Manager";
// A logind that does not answer within this is as good as none; the recorder must not hang on it.
constexpr std::uint64_t callTimeoutMicroseconds = 5'000'000;

using SdBus::Bus;
using SdBus::CallError;
using SdBus::Message;

Bus systemBus() {
    sd_bus* raw = nullptr;
    if (const int result = sd_bus_open_system(&raw); result < 0)
        throw Logind::Unavailable("cannot reach the system bus: " + errnoText(-result));
    Bus bus(raw);
    // The timeout holds for every call on this bus, so neither method waits longer than five
    // seconds for logind.
    sd_bus_set_method_call_timeout(bus.get(), callTimeoutMicroseconds);
    return bus;
}

[[noreturn]] void refused(const char* method, const CallError& call, int result) {
    throw Logind::Unavailable(std::string("logind did not answer ") + method + ": " + call.reason(result));
}

[[noreturn]] void malformed(const char* method) {
    throw Logind::Unavailable(std::string("logind's answer to ") + method + " cannot be read");
}

} // namespace

UniqueFd Logind::inhibit(const std::string& what, const std::string& who, const std::string& why,
                         const std::string& mode) {
    const Bus bus = systemBus();
    CallError call;
    sd_bus_message* raw = nullptr;
    // The four strings go in the order the "ssss" signature names: what, who, why, mode.
    const int result = sd_bus_call_method(bus.get(), service, path, manager, "Inhibit", &call.error, &raw,
                                          "ssss", what.c_str(), who.c_str(), why.c_str(), mode.c_str());
    if (result < 0)
        refused("Inhibit", call, result);
    const Message reply(raw);
    int fd = -1;
    if (sd_bus_message_read(reply.get(), "h", &fd) < 0)
        malformed("Inhibit");
    // The message owns its descriptor and closes it with the message: keep a copy of our own.
    UniqueFd held(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    // F_DUPFD_CLOEXEC takes the lowest free descriptor of 3 or more and marks it close-on-exec, so
    // the copy never lands on standard input, output or error and does not pass to programs this
    // process runs.
    if (!held)
        throw Unavailable("cannot keep logind's inhibitor: " + errnoText(errno));
    return held;
}

std::vector<Logind::Inhibitor> Logind::inhibitors() {
    const Bus bus = systemBus();
    CallError call;
    sd_bus_message* raw = nullptr;
    const int result =
        sd_bus_call_method(bus.get(), service, path, manager, "ListInhibitors", &call.error, &raw, "");
    if (result < 0)
        refused("ListInhibitors", call, result);
    const Message reply(raw);
    // The reply is one array of (ssssuu) structures; entering it lets each read below take one
    // element.
    if (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_ARRAY, "(ssssuu)") < 0)
        malformed("ListInhibitors");
    std::vector<Inhibitor> list;
    for (;;) {
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t uid = 0, pid = 0;
        const int read = sd_bus_message_read(reply.get(), "(ssssuu)", &what, &who, &why, &mode, &uid, &pid);
        if (read < 0)
            malformed("ListInhibitors");
        // A read of 0 means the array has no more elements.
        if (read == 0)
            break;
        // The strings point into the reply, so they are copied into std::string here, before reply
        // is released.
        list.push_back({what, who, why, mode, static_cast<uid_t>(uid), static_cast<pid_t>(pid)});
    }
    return list;
}

} // namespace tolvane
