#pragma once

// The life of a stand-in service on a private D-Bus daemon: own the service's name with one object,
// print "ready" once calls can arrive, then answer them until killed. For the helper programs only.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>

namespace tolvane::helpers {

struct BusService {
    const char* program; ///< for the error messages
    bool systemBus;      ///< else the session bus
    const char* name;
    const char* objectPath;
    const char* interface;
    const sd_bus_vtable* table;
};

/** Serves `service` until killed; returns the process's exit status when it cannot. */
inline int serve(const BusService& service) {
    sd_bus* bus = nullptr;
    if ((service.systemBus ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus)) < 0) {
        std::fprintf(stderr, "%s: cannot reach the bus\n", service.program);
        return 1;
    }
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(bus, &slot, service.objectPath, service.interface, service.table, nullptr) <
            0 ||
        sd_bus_request_name(bus, service.name, 0) < 0) {
        std::fprintf(stderr, "%s: cannot serve the name %s\n", service.program, service.name);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return 1;
        if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
            return 1;
    }
}

} // namespace tolvane::helpers
