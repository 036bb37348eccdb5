// A stand-in for systemd-logind on the bus that DBUS_SYSTEM_BUS_ADDRESS names: Inhibit and
// ListInhibitors, holding each inhibitor until the caller closes the descriptor it was given, as
// logind does. Prints "ready" once it owns its name; runs until it is killed.

#include "shared/BusService.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Inhibitor {
    std::string what, who, why, mode;
    std::uint32_t uid = 0, pid = 0;
    int fd = -1; // our end of the pipe: it hangs up when the holder's end closes
};

std::vector<Inhibitor> inhibitors;

void forgetReleased() {
    std::erase_if(inhibitors, [](const Inhibitor& inhibitor) {
        pollfd check{inhibitor.fd, POLLIN, 0};
        if (::poll(&check, 1, 0) > 0 && (check.revents & POLLHUP)) {
            ::close(inhibitor.fd);
            return true;
        }
        return false;
    });
}

int inhibit(sd_bus_message* call, void*, sd_bus_error* error) {
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    if (int r = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode); r < 0)
        return r;
    Inhibitor inhibitor{what, who, why, mode};
    sd_bus_creds* creds = nullptr;
    if (sd_bus_query_sender_creds(call, SD_BUS_CREDS_PID | SD_BUS_CREDS_EUID, &creds) >= 0) {
        pid_t pid = 0;
        uid_t uid = 0;
        if (sd_bus_creds_get_pid(creds, &pid) >= 0)
            inhibitor.pid = static_cast<std::uint32_t>(pid);
        if (sd_bus_creds_get_euid(creds, &uid) >= 0)
            inhibitor.uid = uid;
        sd_bus_creds_unref(creds);
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return sd_bus_error_set_errno(error, errno);
    inhibitor.fd = ends[0];
    inhibitors.push_back(inhibitor);
    const int r = sd_bus_reply_method_return(call, "h", ends[1]); // the message keeps its own copy
    ::close(ends[1]);
    return r;
}

int listInhibitors(sd_bus_message* call, void*, sd_bus_error*) {
    forgetReleased();
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r < 0)
        return r;
    sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(ssssuu)");
    for (const auto& i : inhibitors)
        sd_bus_message_append(reply, "(ssssuu)", i.what.c_str(), i.who.c_str(), i.why.c_str(), i.mode.c_str(),
                              i.uid, i.pid);
    sd_bus_message_close_container(reply);
    r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

const sd_bus_vtable managerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ListInhibitors", "", "a(ssssuu)", listInhibitors, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main() {
    return tolvane::helpers::serve({"fake-logind", true, "org.freedesktop.login1", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager", managerTable});
}
