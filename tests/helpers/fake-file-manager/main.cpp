// A stand-in for the desktop's file manager on the bus that DBUS_SESSION_BUS_ADDRESS names:
// org.freedesktop.FileManager1.ShowItems and ShowFolders print the method's name and the startup id,
// then each address on a line of its own, then "end". With "--refuse" it answers every call with an error
// instead. Prints "ready" once it owns its name; runs until it is killed.

#include "shared/BusService.h"

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool refuse = false;

int show(sd_bus_message* call, void*, sd_bus_error* error) {
    char** uris = nullptr;
    const char* startupID = nullptr;
    if (int r = sd_bus_message_read_strv(call, &uris); r < 0)
        return r;
    if (int r = sd_bus_message_read(call, "s", &startupID); r < 0)
        return r;
    std::printf("%s %s\n", sd_bus_message_get_member(call), startupID);
    for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
        std::printf("%s\n", *uri);
        std::free(*uri);
    }
    std::free(uris);
    std::printf("end\n");
    std::fflush(stdout);
    if (refuse)
        return sd_bus_error_set(error, "org.freedesktop.DBus.Error.Failed", "the folder cannot be shown");
    return sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable fileManagerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ShowItems", "ass", "", show, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ShowFolders", "ass", "", show, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv) {
    refuse = argc > 1 && std::strcmp(argv[1], "--refuse") == 0;
    return tolvane::helpers::serve({"fake-file-manager", false, "org.freedesktop.FileManager1",
                                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                                    fileManagerTable});
}
