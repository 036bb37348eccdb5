#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

namespace tolvane {

/** Owners of sd-bus's reference-counted objects, so every path out of a bus call lets them go. */
namespace SdBus {

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

/** The error a call fills in; sd_bus_error owns its texts, freed here on every path. */
struct CallError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    CallError() = default;
    ~CallError() { sd_bus_error_free(&error); }
    CallError(const CallError&) = delete;
    CallError& operator=(const CallError&) = delete;

    /** Why a call that gave `result` failed: the peer's message, else its error name, else errno's text. */
    std::string reason(int result) const;
};

} // namespace SdBus
} // namespace tolvane
