#pragma once

#include <cstdint>
#include <string_view>

namespace tolvane {

/**
    The version of the running system as three numbers. On Linux the system whose version
    decides what a build runs on is the kernel: its release "6.1.0-18-amd64" is 6.1.0. A plain
    value.
*/
struct SystemVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    /** The running kernel's version; 0.0.0 when it cannot be read. */
    static SystemVersion running();

    /** The leading dot-separated numbers of a kernel release; a number missing or unreadable is 0. */
    static SystemVersion ofKernelRelease(std::string_view release);

    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

} // namespace tolvane
